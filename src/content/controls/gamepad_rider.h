// The gamepad's riding binding: a connected pad works the rider controls' handlers as the
// on-screen controls would, so the rules stay those of the controls.
//
//   left stick / d-pad   steer (button and wheel steer modes; with the keyboard on, the
//                        stick is part of the "Horizontal" axis already; in tilt steering
//                        the right stick tilts the emulated accelerometer instead)
//   right trigger, A     throttle          left trigger, X   brake
//   Y, right shoulder    wheelie           left shoulder     horn
//
// It acts while the on-screen controls are shown, or always with the keyboard on (like the
// keys), and lets go of everything it holds when that ends or the pad goes away.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class InputSystem;

class GamepadRider : public Component {
  public:
    OT_COMPONENT(GamepadRider)

    Ref<InputSystem> controls;
    float stickDeadZone = 0.2f;     // stick travel that still counts as straight
    float triggerThreshold = 0.5f;  // trigger travel that counts as pressed

    void update() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    bool steering_ = false;
    bool throttle_ = false;
    bool brake_ = false;
    bool wheelie_ = false;
    bool horn_ = false;
};

}  // namespace ot
