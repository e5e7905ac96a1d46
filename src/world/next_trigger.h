// The trigger at the start of a road piece: when the bike enters it, the next road template
// (by name, cycling through `roadPrefabs` with the level's shared index) is created directly
// after the current piece's main mesh. Every entry adds a piece, a second one included; old
// pieces go through DestroyByDistance.
//
// When the piece starts, its `vehicles` group is removed at once and, after `startDelay`, the
// traffic cars left inside the piece are set going.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/component.h"

namespace ot {

class RoadManager;

class NextTrigger final : public Component {
  public:
    OT_COMPONENT(NextTrigger)

    std::vector<std::string> roadPrefabs;  // road templates by name, in the order they are used
    Ref<SceneObject> root;                 // the piece's main mesh: the next piece goes after it
    float startDelay = 1;                  // seconds before the piece's own cars drive
    Ref<SceneObject> vehicles;             // group inside the piece, removed when it starts

    void start() override;
    void onTriggerEnter(Collider& other) override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    Routine startRoutineBody();

    Ref<RoadManager> roadManager;  // the scene's road manager, found at start
};

}  // namespace ot
