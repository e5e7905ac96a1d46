/*
 * Converts the pointer's direction from the wheel's centre into a turn in degrees and steers with
 * it. The first held frame fixes a reference angle and later frames measure from it; once
 * released, the turn runs back to zero and just the knob still follows it.
 */
#include "content/controls/steering_wheel_control.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "bike/input_system.h"
#include "platform/input/input.h"
#include "platform/scene/engine.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/ui_rect.h"

namespace ot {

void SteeringWheelControl::awake() {
    panel = getComponent<PointerHandler>();
}

// Clockwise from straight up, on the canvas (y down): the way a wheel turns to the right.
bool SteeringWheelControl::pointerAngle(float& degrees) const {
    const Rect r = uiRectOf(sceneObject());
    const Vec2 centre{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    const Vec2 d = Input::current().pointerPosition() - centre;
    if (glm::length(d) < 8.0f) return false;  // too near the centre to tell a direction
    degrees = std::atan2(d.x, -d.y) * kRad2Deg;
    return true;
}

void SteeringWheelControl::update() {
    const PointerHandler* p = panel.get();
    const bool held = p && p->held();
    float angle = 0;
    if (held) {
        if (!holding_) {
            holding_ = true;
            // Subtracting the present turn lets a wheel caught on its way back carry on without a
            // jump: gripped at 50 degrees with a turn of 20, the reference is 30, and a pointer at
            // 70 then gives a turn of 40.
            grabAngle_ = pointerAngle(angle) ? angle - turn_ : 0;
        } else if (Input::current().pointerHeld() && pointerAngle(angle)) {
            turn_ = clamp(deltaAngle(grabAngle_, angle), -maxTurn, maxTurn);
        }
        if (InputSystem* c = controls.get()) c->Steer(turn_ / maxTurn);
    } else {
        holding_ = false;
        turn_ = moveTowards(turn_, 0, returnSpeed * Time::unscaledDeltaTime());
    }
    if (SceneObject* k = knob.get()) {
        const float a = turn_ * kDeg2Rad;
        // Sine on x and cosine on y put the knob straight up at turn 0 and at the far right at 90.
        k->transform().setLocalPosition({std::sin(a) * knobRadius, std::cos(a) * knobRadius, 0});
    }
}

void SteeringWheelControl::dumpFields(nlohmann::json& f) const {
    f["whileHeld"] = "InputSystem.Steer";
    f["maxTurn"] = maxTurn;
    f["turn"] = turn_;
}

}  // namespace ot
