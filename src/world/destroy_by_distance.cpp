#include "world/destroy_by_distance.h"

#include <nlohmann/json.hpp>

#include "platform/scene/engine.h"

namespace ot {

void DestroyByDistance::start() {
    startRoutine(checkRoutine());
}

Routine DestroyByDistance::checkRoutine() {
    target = engine().findWithTag("Player");
    for (;;) {
        // Both in their parents' space (world z for objects without a parent), as the road's
        // pieces and cars are.
        if (SceneObject* bike = target.get())
            distance = bike->transform().localPosition().z - transform().localPosition().z;
        const float measured = distance;
        co_await waitSeconds(updateInterval);
        if (measured >= distanceToDestroy) {
            engine().destroy(&sceneObject());
            co_return;
        }
    }
}

void DestroyByDistance::dumpFields(nlohmann::json& f) const {
    f["updateInterval"] = updateInterval;
    f["distanceToDestroy"] = distanceToDestroy;
    f["distance"] = distance;
    const SceneObject* bike = target.get();
    f["target"] = bike ? nlohmann::json(engine().pathOf(*bike)) : nlohmann::json(nullptr);
}

}  // namespace ot
