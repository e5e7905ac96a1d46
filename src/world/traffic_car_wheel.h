// An alternative drive for traffic cars built with wheels: a constant push along the car's
// forward plus motor torque on the two driven wheels (2 and 3) from the "Vertical" axis.
#pragma once

#include <vector>

#include "platform/scene/component.h"

namespace ot {

class Rigidbody;
class WheelCollider;

class TrafficCar_Wheel : public Component {
  public:
    OT_COMPONENT(TrafficCar_Wheel)

    float moveSpeed = 0;                              // push and torque limit
    Ref<SceneObject> COM;                             // its local position: the centre of mass
    std::vector<Ref<WheelCollider>> wheel_Colliders;  // at least four; 2 and 3 are driven

    void start() override;
    void update() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    Ref<Rigidbody> car;
};

}  // namespace ot
