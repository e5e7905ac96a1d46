/*
 * Converts motor torque into a push on the parent body at each fixedUpdate.
 */
#include "platform/physics/wheel_collider.h"

#include <nlohmann/json.hpp>

#include "platform/physics/rigidbody.h"

namespace ot {

void WheelCollider::fixedUpdate() {
    if (motorTorque == 0 || radius <= 0) return;
    Rigidbody* body = sceneObject().getComponentInParent<Rigidbody>();
    if (!body) return;
    const Vec3 rolling = transform().rotation() * (angleAxis(steerAngle, vec3::up) * vec3::forward);
    // A torque of 350 at radius 0.5 gives 700 newtons; the early return keeps the divisor
    // positive.
    body->addForce(rolling * (motorTorque / radius));
}

void WheelCollider::dumpFields(nlohmann::json& f) const {
    f["radius"] = radius;
    f["steerAngle"] = steerAngle;
    f["motorTorque"] = motorTorque;
}

}  // namespace ot
