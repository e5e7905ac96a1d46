// The traffic spawner: travels 500 units ahead of the bike along the road and, each time it has
// advanced by the schedule's spacing, creates one traffic car from a random template at a
// random lane point, avoiding the previous car's lane. Some cars are made lane-changers, at the
// schedule's chance. In the drive types without traffic (2 and 3) it removes itself.
//
// Design decisions:
// - The lane points are scene objects that travel with the spawner (its children): the spawner
//   moves only itself. A car takes its lane point's world position and rotation, so a lane
//   point turned round makes oncoming traffic.
// - A ride opens with a burst: the next-spawn mark starts at 0 while the spawner is already
//   500 units down the road, so one car per frame appears until the mark has passed it.
// - The draws come from a generator of the spawner's own, seeded from the run's generator when
//   the spawner starts, so a run's seed replays its traffic.
// - The game manager stops and resumes spawning through `isActive`; the mark stays where it
//   was, so a revive carries on from the same place.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/random.h"
#include "platform/scene/component.h"
#include "world/spawnable_object.h"

namespace ot {

class BikeController;

class VehicleSpawner final : public Component {
  public:
    OT_COMPONENT(VehicleSpawner)

    std::vector<Ref<SceneObject>> Lines;  // the lane points, one per lane
    std::vector<std::string> vehicles;    // traffic car templates, drawn with equal chance
    bool isActive = true;  // spawning allowed; cleared at a traffic freeze, set at a revive

    // Creates one car at a random lane point; null when there is nothing to create.
    SceneObject* SpawnObject();
    // The mark the spawner must pass for the next car (null before the start).
    const SpawnableObject* spawnable() const { return spawnableObject.get(); }

    void start() override;
    void update() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    Routine startRoutineBody();

    int lastLineNumber = 0;          // lane of the previous spawn
    Ref<SceneObject> player;         // the bike, found at the end of the first frame
    float DistanceFromPlayer = 500;  // how far ahead of the bike the spawner keeps itself
    Ref<BikeController> bikeController;
    std::unique_ptr<SpawnableObject> spawnableObject;
    Random random_;  // lane, template and lane-changer draws
};

}  // namespace ot
