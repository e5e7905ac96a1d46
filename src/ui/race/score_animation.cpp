/*
 * Records the local position in awake, restores it at each enable and raises the object in world
 * space each frame. awake must come before onEnable, which would otherwise restore zero.
 */
#include "ui/race/score_animation.h"

#include <nlohmann/json.hpp>

#include "platform/scene/engine.h"

namespace ot {

void ScoreAnimation::awake() {
    placed = transform().localPosition();
}

void ScoreAnimation::onEnable() {
    transform().setLocalPosition(placed);
}

void ScoreAnimation::update() {
    Vec3 p = transform().position();
    p.y += value * Time::deltaTime();
    transform().setPosition(p);
}

void ScoreAnimation::dumpFields(nlohmann::json& fields) const {
    fields["value"] = value;
}

}  // namespace ot
