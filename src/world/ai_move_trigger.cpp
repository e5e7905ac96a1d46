/*
 * Trigger events write one flag of the car that start looked up, canRight or canLeft as isRight
 * chooses; enter and exit share one tag test, so a collider that could not take the side cannot
 * free it either.
 */
#include "world/ai_move_trigger.h"

#include <nlohmann/json.hpp>

#include "platform/physics/collider.h"
#include "platform/scene/engine.h"
#include "world/traffic_car.h"

namespace ot {

namespace {
bool watched(const Collider& other) {
    return other.tag() == "Traffic Car" || other.tag() == "Road";
}
}  // namespace

void AIMoveTrigger::start() {
    tCar = sceneObject().getComponentInParent<TrafficCar>();
}

void AIMoveTrigger::setSide(bool free) {
    TrafficCar* car = tCar.get();
    // With no car found there is no flag to write, so the event is dropped.
    if (!car) return;
    (isRight ? car->canRight : car->canLeft) = free;
}

void AIMoveTrigger::onTriggerEnter(Collider& other) {
    if (watched(other)) setSide(false);
}

void AIMoveTrigger::onTriggerExit(Collider& other) {
    if (watched(other)) setSide(true);
}

void AIMoveTrigger::dumpFields(nlohmann::json& f) const {
    f["isRight"] = isRight;
    const TrafficCar* car = tCar.get();
    f["tCar"] = car ? nlohmann::json(engine().pathOf(car->sceneObject())) : nlohmann::json(nullptr);
}

}  // namespace ot
