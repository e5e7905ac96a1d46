// Handlebar turn: turns the handlebar model about its own y axis with the steering and eases it
// back to its rest orientation, faster when the steering speed setting is higher.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class BikeController;

class SteeringWheelLean : public Component {
  public:
    OT_COMPONENT(SteeringWheelLean)

    float leanValue = 0.14f;  // degrees of turn added per 1/60 s while steering
    Ref<SceneObject> target;  // the handlebar model

    void start() override;
    void update() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    float leanSpeed = 0;  // rate of the return (the bike's steerSpeed / 5): leanSpeed / 60 a 1/60 s
    float steerInput = 0;
    Ref<BikeController> racer;         // among this object's ancestors
    Quat orginalRotation{1, 0, 0, 0};  // the target's local rotation at start
    float accelInput = 1;
    bool isAccel = false;
};

}  // namespace ot
