#include "content/rider_controls.h"

#include "bike/input_system.h"
#include "content/controls/gamepad_rider.h"
#include "content/controls/steer_hold.h"
#include "content/controls/steering_wheel_control.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_builder.h"

namespace ot::content {

namespace {

// Layout on the 1280 x 720 canvas, thumbs at the lower corners of a phone held sideways.
constexpr float kButtonMargin = 36;  // from the screen's edges
constexpr float kSteerSize = 150;  // steering buttons
constexpr float kPedalSize = 140;  // throttle and brake
constexpr float kSmallSize = 112;  // wheelie and horn
constexpr float kWheelSize = 270;  // the steering wheel
constexpr float kKnobSize = 44;

// Press on down, let go on up: the shape of the throttle, brake and horn handlers.
void bindHold(PointerHandler& h, Ref<InputSystem> controls, const char* method,
              void (InputSystem::*handler)(bool)) {
    const std::string label = std::string("InputSystem.") + method;
    h.onPointerDown.addListener(label, [controls, handler] {
        if (InputSystem* c = controls.get()) (c->*handler)(true);
    });
    h.onPointerUp.addListener(label, [controls, handler] {
        if (InputSystem* c = controls.get()) (c->*handler)(false);
    });
}

void bindSteerUp(PointerHandler& h, Ref<InputSystem> controls) {
    h.onPointerUp.addListener("InputSystem.SteerUp", [controls] {
        if (InputSystem* c = controls.get()) c->SteerUp();
    });
}

PointerHandler& steerButton(SceneObject& group, const char* name, Vec2 anchor, Vec2 position,
                            Icon icon, Key key, float value, InputSystem& controls) {
    PointerHandler& h = uiHoldButton(
        group, name, UiPlace::at(anchor, position, {kSteerSize, kSteerSize}), icon, key);
    auto& hold = h.sceneObject().addComponent<SteerHold>();
    hold.controls = &controls;
    hold.value = value;
    bindSteerUp(h, &controls);
    return h;
}

void pedals(SceneObject& group, Vec2 brakeAnchor, Vec2 brakePosition, Key brakeKey, Key throttleKey,
            InputSystem& controls) {
    PointerHandler& brake = uiHoldButton(
        group, "Brake", UiPlace::at(brakeAnchor, brakePosition, {kPedalSize, kPedalSize}),
        Icon::ArrowDown, brakeKey);
    bindHold(brake, &controls, "Brake", &InputSystem::Brake);
    PointerHandler& throttle = uiHoldButton(
        group, "Throttle",
        UiPlace::at({1, 1}, {-kButtonMargin, -kButtonMargin}, {kPedalSize, kPedalSize * 1.3f}),
        Icon::ArrowUp, throttleKey);
    bindHold(throttle, &controls, "Throttle", &InputSystem::Throttle);
}

}  // namespace

InputSystem& buildRiderControls(Transform& parent) {
    SceneObject& root = uiObject(parent.sceneObject(), "RiderControls", UiPlace::fill());
    InputSystem& controls = root.addComponent<InputSystem>();
    // The bike and the camera effects read the mode once when they start, before the saved
    // one is loaded: give them the first-run mode.
    controls.steerMode = SteerMode::Buttons;
    controls.throttleMode = ThrottleMode::Auto;
    root.addComponent<GamepadRider>().controls = &controls;

    SceneObject& all = uiObject(root, "Controls", UiPlace::fill());
    controls.controlsParent = &all;

    // Steering buttons, bottom left; the arrow keys hold them like a finger.
    SceneObject& buttons = uiObject(all, "SteerButtons", UiPlace::fill());
    steerButton(buttons, "SteerLeft", {0, 1}, {kButtonMargin, -kButtonMargin}, Icon::ArrowLeft,
                Key::LeftArrow, -1, controls);
    steerButton(buttons, "SteerRight", {0, 1}, {kButtonMargin + kSteerSize + 28, -kButtonMargin},
                Icon::ArrowRight, Key::RightArrow, 1, controls);
    controls.steerButtons = &buttons;

    // The steering wheel, bottom left.
    SceneObject& wheelGroup = uiObject(all, "SteeringWheel", UiPlace::fill());
    PointerHandler& wheel =
        uiHoldButton(wheelGroup, "Wheel",
                     UiPlace::at({0, 1}, {kButtonMargin, -kButtonMargin}, {kWheelSize, kWheelSize}),
                     Icon::Wheel);
    Image& knob =
        uiImage(wheel.sceneObject(), "Knob",
                UiPlace::at({0.5f, 0.5f}, {0, 0}, {kKnobSize, kKnobSize}), ui_style::kAccent);
    knob.cornerRadius = kKnobSize / 2;
    knob.raycastTarget = false;
    auto& turn = wheel.sceneObject().addComponent<SteeringWheelControl>();
    turn.controls = &controls;
    turn.knob = &knob.sceneObject();
    turn.knobRadius = kWheelSize * 0.5f - kKnobSize * 0.5f - 6;
    bindSteerUp(wheel, &controls);
    controls.steeringWheel = &wheelGroup;

    // Throttle and brake beside each other on the right (button and wheel steering), or one
    // under each thumb (tilt steering).
    SceneObject& right = uiObject(all, "ThrottleRight", UiPlace::fill());
    pedals(right, {1, 1}, {-kButtonMargin - kPedalSize - 24, -kButtonMargin}, Key::DownArrow,
           Key::UpArrow, controls);
    controls.throttleRight = &right;
    SceneObject& side = uiObject(all, "ThrottleSide", UiPlace::fill());
    pedals(side, {0, 1}, {kButtonMargin, -kButtonMargin}, Key::None, Key::None, controls);
    controls.throttleSide = &side;

    // Wheelie above the throttle, horn beside it.
    PointerHandler& wheelie = uiHoldButton(
        all, "Wheelie",
        UiPlace::at({1, 1}, {-kButtonMargin - 14, -kButtonMargin - kPedalSize * 1.3f - 30},
                    {kSmallSize, kSmallSize}),
        Icon::Bike);
    wheelie.onPointerDown.addListener("InputSystem.StartWheelie",
                                      [ref = Ref<InputSystem>(&controls)] {
                                          if (InputSystem* c = ref.get()) c->StartWheelie();
                                      });
    wheelie.onPointerUp.addListener("InputSystem.EndWheelie", [ref = Ref<InputSystem>(&controls)] {
        if (InputSystem* c = ref.get()) c->EndWheelie();
    });
    controls.btnWheelie = &wheelie;

    PointerHandler& horn = uiHoldButton(
        all, "Horn",
        UiPlace::at({1, 1},
                    {-kButtonMargin - kSmallSize - 44, -kButtonMargin - kPedalSize * 1.3f - 30},
                    {kSmallSize * 0.85f, kSmallSize * 0.85f}),
        Icon::Horn);
    bindHold(horn, &controls, "Horn", &InputSystem::Horn);

    return controls;
}

}  // namespace ot::content
