// A wheel on a rigid body: its motor torque drives the body along the wheel's rolling
// direction (its forward turned by the steering angle about its up axis).
//
// Design decisions:
// - The wheel is a drive, not a suspension: it holds no contact of its own and pushes the body
//   it belongs to (the nearest on its object or an ancestor) with motorTorque / radius newtons
//   at the body's centre every fixed step. Bodies that need to stand on the road keep their
//   box colliders for that.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class Rigidbody;

class WheelCollider : public Component {
  public:
    OT_COMPONENT(WheelCollider)

    float radius = 0.35f;   // metres
    float steerAngle = 0;   // degrees about the wheel's up axis, positive to the right
    float motorTorque = 0;  // newton metres; positive drives forward

    void fixedUpdate() override;
    void dumpFields(nlohmann::json& fields) const override;
};

}  // namespace ot
