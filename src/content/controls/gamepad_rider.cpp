/*
 * Turns the polled state of a gamepad into calls on the rider controls. Each frame it works out
 * whether the pad may act, takes its inputs as off when it may not, and compares them with the
 * private held flags. Throttle, brake and wheelie go out only on a change, while steering and the
 * horn repeat as long as they are held.
 */
#include "content/controls/gamepad_rider.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "bike/input_system.h"
#include "platform/input/input.h"

namespace ot {

void GamepadRider::update() {
    InputSystem* c = controls.get();
    if (!c) return;
    const Input& in = Input::current();
    const SceneObject* shown = c->controlsParent.get();
    const bool usable =
        in.gamepadConnected() && (c->useKeyboard || (shown && shown->activeInHierarchy()));

    // Steering in the button and wheel modes; tilt steering reads the (emulated) accelerometer.
    float x = 0;
    if (usable && !c->useKeyboard && c->steerMode != SteerMode::Accelerometer) {
        x = in.gamepadAxis(GamepadAxis::LeftX);
        // The d-pad overrides the stick at full lock; with both directions down, the later test
        // wins and x is 1.
        if (in.getButton(GamepadButton::DpadLeft)) x = -1;
        if (in.getButton(GamepadButton::DpadRight)) x = 1;
    }
    // SteerUp goes out once, on the return into the dead zone, so a resting stick does not keep
    // cancelling other steering. The value is not rescaled: with a zone of 0.2, a stick at 0.5
    // steers by 0.5.
    if (std::fabs(x) > stickDeadZone) {
        c->Steer(x);
        steering_ = true;
    } else if (steering_) {
        c->SteerUp();
        steering_ = false;
    }

    const bool throttle = usable && (in.gamepadAxis(GamepadAxis::RightTrigger) > triggerThreshold ||
                                     in.getButton(GamepadButton::South));
    // The assignment inside the argument stores the new state and passes it on in one step.
    if (throttle != throttle_) c->Throttle(throttle_ = throttle);

    const bool brake = usable && (in.gamepadAxis(GamepadAxis::LeftTrigger) > triggerThreshold ||
                                  in.getButton(GamepadButton::West));
    if (brake != brake_) c->Brake(brake_ = brake);

    const bool wheelie = usable && (in.getButton(GamepadButton::North) ||
                                    in.getButton(GamepadButton::RightShoulder));
    if (wheelie != wheelie_) {
        wheelie_ = wheelie;
        if (wheelie) {
            c->StartWheelie();
        } else {
            c->EndWheelie();
        }
    }

    // Held, the horn sounds on (like Space); let go, it stops.
    const bool horn = usable && in.getButton(GamepadButton::LeftShoulder);
    // horn_ still holds the previous frame's state here, which is what sends the one Horn(false)
    // on release; update it only afterwards.
    if (horn || horn_) c->Horn(horn);
    horn_ = horn;
}

void GamepadRider::dumpFields(nlohmann::json& f) const {
    f["steering"] = steering_;
    f["throttle"] = throttle_;
    f["brake"] = brake_;
    f["wheelie"] = wheelie_;
    f["horn"] = horn_;
}

}  // namespace ot
