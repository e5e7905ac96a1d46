#include "ui/garage/mouse_orbit.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/frame_rate.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "ui/garage/garage_util.h"

namespace ot {

namespace {
// The drag factor: a constant step per unit of pointer motion, not the frame time.
constexpr float kDragStep = 0.02f;
}  // namespace

void MouseOrbit::start() {
    const Vec3 angles = transform().eulerAngles();
    x = angles.y;
    // Euler angles come back in 0..360; a camera looking up a little reads as 350, which the
    // pitch limits would turn into a look straight down. Read it as -10 instead.
    y = angles.x > 180.0f ? angles.x - 360.0f : angles.x;
    if (auto* body = getComponent<Rigidbody>()) body->constraints = FreezeRotation;
}

void MouseOrbit::lateUpdate() {
    if (SceneObject* t = target.get()) {
        if (!AutoRotate && canDrag && Input::exists()) {
            x += Input::current().getAxis("Mouse X") * xSpeed * kDragStep;
            y -= Input::current().getAxis("Mouse Y") * ySpeed * kDragStep;
        }
        y = ClampAngle(y, yMinLimit, yMaxLimit);
        const Quat rotation = eulerToQuat({y, x, 0});
        const Vec3 position = rotation * Vec3(0, 0, -distance) + t->transform().position();
        transform().setPositionAndRotation(position, rotation);
    }
    if (!canDrag || AutoRotate) x += rotatespeed * tunedFrames(Time::deltaTime());
    // The same yaw a full turn on: keeps the float precise in a garage left open for hours.
    if (x >= 360.0f || x <= -360.0f) x = std::fmod(x, 360.0f);
}

float MouseOrbit::ClampAngle(float angle, float min, float max) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return std::clamp(angle, min, max);
}

void MouseOrbit::dumpFields(nlohmann::json& f) const {
    f["target"] = garage::refPath(target);
    f["distance"] = distance;
    f["xSpeed"] = xSpeed;
    f["ySpeed"] = ySpeed;
    f["yMinLimit"] = yMinLimit;
    f["yMaxLimit"] = yMaxLimit;
    f["rotatespeed"] = rotatespeed;
    f["x"] = x;
    f["y"] = y;
    f["AutoRotate"] = AutoRotate;
    f["canDrag"] = canDrag;
}

}  // namespace ot
