/*
 * Prepares a road piece when it starts and lengthens the road when the player enters its trigger.
 * The start routine finds the RoadManager whose index the trigger handler advances; without one,
 * entries do nothing. The handler uses that index to pick a template name and places the new piece
 * further along z.
 */
#include "world/next_trigger.h"

#include <nlohmann/json.hpp>

#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/engine.h"
#include "world/road_manager.h"
#include "world/traffic_car.h"

namespace ot {

void NextTrigger::start() {
    startRoutine(startRoutineBody());
}

Routine NextTrigger::startRoutineBody() {
    Engine& e = engine();
    if (SceneObject* group = vehicles.get()) e.destroyImmediate(group);
    roadManager = e.findObjectOfType<RoadManager>();
    co_await waitSeconds(startDelay);
    for (TrafficCar* car : sceneObject().getComponentsInChildren<TrafficCar>())
        car->isActive = true;
}

void NextTrigger::onTriggerEnter(Collider& other) {
    if (other.tag() != "Player") return;
    RoadManager* manager = roadManager.get();
    if (!manager) return;
    const int n = static_cast<int>(roadPrefabs.size());
    int& index = manager->roadIndex;
    // The index moves before it is used: with 3 names, 0 leads to 1, and 2 becomes 3 and wraps to
    // 0. A starting value of 0 therefore picks the second name first.
    if (index < n) ++index;
    if (index >= n) index = 0;
    // An empty list would index past its end: the road simply ends here.
    if (n == 0) return;

    Engine& e = engine();
    const std::string& name = roadPrefabs[index];
    if (!e.hasTemplate(name)) return;  // the road ends at this piece; the index has moved on
    SceneObject* mesh = root.get();
    MeshRenderer* renderer = mesh ? mesh->getComponent<MeshRenderer>() : nullptr;
    if (!renderer) return;
    const Vec3 at = mesh->transform().position();
    // A mesh at z 100 with a z size of 50 puts the next piece at z 150, whatever the rotation.
    const float length = renderer->bounds().size().z;
    e.instantiate(name, {at.x, at.y, at.z + length}, mesh->transform().rotation());
}

void NextTrigger::dumpFields(nlohmann::json& f) const {
    auto path = [this](const SceneObject* o) -> nlohmann::json {
        return o ? nlohmann::json(engine().pathOf(*o)) : nlohmann::json(nullptr);
    };
    f["roadPrefabs"] = roadPrefabs;
    f["root"] = path(root.get());
    f["startDelay"] = startDelay;
    f["vehicles"] = path(vehicles.get());
    const RoadManager* manager = roadManager.get();
    f["roadManager"] = path(manager ? &manager->sceneObject() : nullptr);
}

}  // namespace ot
