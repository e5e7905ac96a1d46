/*
 * While the bike steers, each frame adds a small turn to the target, then eases it toward the
 * local rotation stored at start, so a held turn levels off and a released one fades.
 */
#include "bike/steering_wheel_lean.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "bike/bike_controller.h"
#include "bike/input_system.h"
#include "core/frame_rate.h"
#include "platform/input/input.h"
#include "platform/scene/engine.h"

namespace ot {

namespace {
constexpr float kReturnPerSteerSpeed = 1.0f / 5;  // return rate per unit of steering speed
}

void SteeringWheelLean::start() {
    racer = sceneObject().getComponentInParent<BikeController>();
    const InputSystem* controls = engine().findObjectOfType<InputSystem>();
    isAccel = controls && controls->steerMode == SteerMode::Accelerometer;
    if (!isAccel) accelInput = 1;
    // Taken before any update turns the target, because the return aims at this pose.
    if (SceneObject* t = target.get()) orginalRotation = t->transform().localRotation();
}

void SteeringWheelLean::update() {
    const BikeController* bike = racer.get();
    SceneObject* t = target.get();
    if (!bike || !t) return;
    if (isAccel) accelInput = Input::current().acceleration().x;
    steerInput = bike->steerInput;
    // Read anew each frame, so a changed steerSpeed acts at once: 30 gives 6, a tenth of the way
    // back per 1/60 s.
    leanSpeed = bike->steerSpeed * kReturnPerSteerSpeed;

    Transform& tt = t->transform();
    const float dt = Time::deltaTime();
    const float turn = leanValue * std::fabs(accelInput) * tunedFrames(dt);
    if (steerInput > 0) {
        tt.rotate(Vec3(0, turn, 0), Space::Self);
    } else if (steerInput < 0) {
        tt.rotate(Vec3(0, -turn, 0), Space::Self);
    }
    // Working in local rotation keeps the parent's motion out of the return. With steerSpeed 30
    // and scale 1, a held turn levels off near 1.26 degrees.
    tt.setLocalRotation(
        nlerp(tt.localRotation(), orginalRotation, easeOver(leanSpeed * kTunedFrameTime, dt)));
}

void SteeringWheelLean::dumpFields(nlohmann::json& f) const {
    f["leanValue"] = leanValue;
    f["leanSpeed"] = leanSpeed;
    f["target"] = target ? nlohmann::json(engine().pathOf(*target)) : nullptr;
    f["steerInput"] = steerInput;
    f["accelInput"] = accelInput;
    f["isAccel"] = isAccel;
}

}  // namespace ot
