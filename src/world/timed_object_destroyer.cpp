/*
 * Starts a one-shot routine that sleeps for the lifetime, then destroys the whole object rather
 * than just this component.
 */
#include "world/timed_object_destroyer.h"

#include <nlohmann/json.hpp>

#include "platform/scene/engine.h"

namespace ot {

void TimedObjectDestroyer::start() {
    startRoutine(lifeRoutine());
}

Routine TimedObjectDestroyer::lifeRoutine() {
    co_await waitSeconds(lifeTime);
    engine().destroy(&sceneObject());
}

void TimedObjectDestroyer::dumpFields(nlohmann::json& f) const {
    f["lifeTime"] = lifeTime;
}

}  // namespace ot
