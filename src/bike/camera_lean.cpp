/*
 * While the bike steers, each frame adds a small roll to the target, then eases it toward its
 * parent's world rotation. The two steps balance, so a held turn settles at a steady tilt and a
 * released one fades out.
 */
#include "bike/camera_lean.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "bike/bike_controller.h"
#include "bike/input_system.h"
#include "core/frame_rate.h"
#include "platform/input/input.h"
#include "platform/scene/engine.h"

namespace ot {

void CameraLean::start() {
    racer = sceneObject().getComponentInParent<BikeController>();
    // The steer mode is sampled once: the scene's value, before the saved one is loaded.
    const InputSystem* controls = engine().findObjectOfType<InputSystem>();
    isAccel = controls && controls->steerMode == SteerMode::Accelerometer;
    if (!isAccel) accelInput = 1;
}

void CameraLean::update() {
    const BikeController* bike = racer.get();
    SceneObject* t = target.get();
    if (!bike || !t) return;
    if (isAccel) accelInput = Input::current().acceleration().x;
    steerInput = bike->steerInput;

    Transform& tt = t->transform();
    const float dt = Time::deltaTime();
    // The absolute value leaves the direction to the sign of steerInput alone.
    const float tilt = leanValue * std::fabs(accelInput) * tunedFrames(dt);
    if (steerInput > 0) {
        tt.rotate(Vec3(0, 0, -tilt), Space::Self);
    } else if (steerInput < 0) {
        tt.rotate(Vec3(0, 0, tilt), Space::Self);
    }
    Quat rest = tt.parent() ? tt.parent()->rotation() : identityQuat();
    // Runs while steering too, which bounds the tilt: at scale 1, adding 0.3 degrees and taking
    // back 3 / 60 = 5% per 1/60 s levels off near 5.7 degrees.
    tt.setRotation(nlerp(tt.rotation(), rest, easeOver(leanSpeed * kTunedFrameTime, dt)));
}

void CameraLean::dumpFields(nlohmann::json& f) const {
    f["leanValue"] = leanValue;
    f["leanSpeed"] = leanSpeed;
    f["target"] = target ? nlohmann::json(engine().pathOf(*target)) : nullptr;
    f["steerInput"] = steerInput;
    f["accelInput"] = accelInput;
    f["isAccel"] = isAccel;
}

}  // namespace ot
