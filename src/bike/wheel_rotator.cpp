/*
 * Spins the listed wheels each frame at a rate set by its own fields, not read from the bike.
 */
#include "bike/wheel_rotator.h"

#include <nlohmann/json.hpp>

#include "core/frame_rate.h"
#include "platform/scene/engine.h"

namespace ot {

void WheelRotator::update() {
    // With speed 14 about x, a 1/30 s frame turns 28 degrees.
    Vec3 step = direction * speed * tunedFrames(Time::deltaTime());
    for (const Ref<SceneObject>& wheel : wheels)
        if (SceneObject* w = wheel.get()) w->transform().rotate(step, Space::Self);
}

void WheelRotator::dumpFields(nlohmann::json& f) const {
    f["wheels"] = wheels.size();
    f["speed"] = speed;
    f["direction"] = {direction.x, direction.y, direction.z};
}

}  // namespace ot
