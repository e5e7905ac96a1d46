// The on-screen steering wheel: grab it and turn it like a wheel. While held, the turn of the
// finger around the wheel's centre since it took hold, up to maxTurn either way, goes to the
// rider controls' Steer as -1 .. 1 every frame; letting go calls SteerUp (bound by the builder
// on the panel's onPointerUp) and the wheel springs back to centre.
//
// The wheel's icon does not rotate; a knob on its rim (the child "Knob") shows the turn.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class InputSystem;
class PointerHandler;

class SteeringWheelControl : public Component {
  public:
    OT_COMPONENT(SteeringWheelControl)

    Ref<InputSystem> controls;
    Ref<SceneObject> knob;    // marker on the rim, moved by its local position (pixels, y up)
    float maxTurn = 90;       // degrees of turn for full lock
    float knobRadius = 100;   // pixels from the centre to the knob
    float returnSpeed = 540;  // degrees per second of the spring back

    // Turn of the wheel now, degrees, positive clockwise (to the right).
    float turn() const { return turn_; }

    void awake() override;
    void update() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    bool pointerAngle(float& degrees) const;  // the pointer's angle about the centre

    Ref<PointerHandler> panel;
    bool holding_ = false;
    float grabAngle_ = 0;  // pointer angle when it took hold, minus the turn then
    float turn_ = 0;
};

}  // namespace ot
