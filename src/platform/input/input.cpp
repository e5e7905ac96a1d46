#include "platform/input/input.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace ot {
namespace {

Input* g_current = nullptr;

constexpr std::string_view kKeyNames[] = {
    "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q",
    "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Space", "Escape", "Return", "Backspace", "Tab", "LeftShift", "RightShift", "LeftControl",
    "RightControl", "LeftAlt", "RightAlt", "LeftArrow", "RightArrow", "UpArrow", "DownArrow",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
static_assert(std::size(kKeyNames) == static_cast<size_t>(Key::Count));

// Keyboard axes move toward their target at this rate (units per second) and back to rest
// at the same rate; reversing snaps through zero first.
constexpr float kAxisSensitivity = 3.0f;
constexpr float kStickDeadZone = 0.19f;

float easeAxis(float current, float target, float dt) {
    if (target != 0 && current != 0 && (target > 0) != (current > 0)) current = 0;
    return moveTowards(current, target, kAxisSensitivity * dt);
}

float stick(float v) { return std::fabs(v) < kStickDeadZone ? 0.0f : v; }

}  // namespace

std::optional<Key> keyFromName(std::string_view name) {
    for (size_t i = 1; i < std::size(kKeyNames); ++i)
        if (kKeyNames[i] == name) return static_cast<Key>(i);
    return std::nullopt;
}

std::string_view keyName(Key key) {
    size_t i = static_cast<size_t>(key);
    return i < std::size(kKeyNames) ? kKeyNames[i] : "None";
}

Input::Input(Engine& engine) : engine_(engine) { g_current = this; }
Input::~Input() {
    if (g_current == this) g_current = nullptr;
}

Input& Input::current() {
    assert(g_current && "no input");
    return *g_current;
}
bool Input::exists() { return g_current != nullptr; }

void Input::beginFrame() {
    keysPrev_ = keys_;
    for (size_t i = 0; i < kKeys; ++i) {
        // A key pressed and released since the last frame is down for this one frame.
        keys_[i] = keysFed_[i] || pressedDuringFrame_[i];
        pressedDuringFrame_[i] = false;
    }
    buttonsPrev_ = buttons_;
    buttons_ = buttonsFed_;
    pointerHeldPrev_ = pointerHeld_;
    pointerHeld_ = pointerHeldFed_;
    pointerDelta_ = pointerDeltaFed_;
    pointerDeltaFed_ = {0, 0};

    float dt = engine_.time().unscaledDeltaTime;
    auto target = [&](Key neg1, Key neg2, Key pos1, Key pos2) {
        float t = 0;
        if (keys_[size_t(neg1)] || keys_[size_t(neg2)]) t -= 1;
        if (keys_[size_t(pos1)] || keys_[size_t(pos2)]) t += 1;
        return t;
    };
    horizontal_ = easeAxis(horizontal_, target(Key::A, Key::LeftArrow, Key::D, Key::RightArrow), dt);
    vertical_ = easeAxis(vertical_, target(Key::S, Key::DownArrow, Key::W, Key::UpArrow), dt);
}

bool Input::getKey(Key k) const { return keys_[size_t(k)]; }
bool Input::getKeyDown(Key k) const { return keys_[size_t(k)] && !keysPrev_[size_t(k)]; }
bool Input::getKeyUp(Key k) const { return !keys_[size_t(k)] && keysPrev_[size_t(k)]; }

float Input::getAxis(std::string_view name) const {
    if (name == "Horizontal") {
        if (overrideHorizontal_) return *overrideHorizontal_;
        float s = stick(gamepadAxis(GamepadAxis::LeftX));
        return s != 0 ? s : horizontal_;
    }
    if (name == "Vertical") {
        if (overrideVertical_) return *overrideVertical_;
        float s = stick(gamepadAxis(GamepadAxis::LeftY));
        return s != 0 ? s : vertical_;
    }
    if (name == "Mouse X") return overrideMouseX_ ? *overrideMouseX_ : pointerDelta_.x / 10.0f;
    if (name == "Mouse Y") return overrideMouseY_ ? *overrideMouseY_ : -pointerDelta_.y / 10.0f;
    return 0;
}

float Input::getAxisRaw(std::string_view name) const {
    auto raw = [&](Key n1, Key n2, Key p1, Key p2, GamepadAxis a) {
        float s = stick(gamepadAxis(a));
        if (s != 0) return s;
        float t = 0;
        if (getKey(n1) || getKey(n2)) t -= 1;
        if (getKey(p1) || getKey(p2)) t += 1;
        return t;
    };
    if (name == "Horizontal")
        return overrideHorizontal_ ? *overrideHorizontal_
                                   : raw(Key::A, Key::LeftArrow, Key::D, Key::RightArrow,
                                         GamepadAxis::LeftX);
    if (name == "Vertical")
        return overrideVertical_ ? *overrideVertical_
                                 : raw(Key::S, Key::DownArrow, Key::W, Key::UpArrow,
                                       GamepadAxis::LeftY);
    return getAxis(name);
}

bool Input::getButton(GamepadButton b) const { return buttons_[size_t(b)]; }
bool Input::getButtonDown(GamepadButton b) const {
    return buttons_[size_t(b)] && !buttonsPrev_[size_t(b)];
}
bool Input::getButtonUp(GamepadButton b) const {
    return !buttons_[size_t(b)] && buttonsPrev_[size_t(b)];
}
float Input::gamepadAxis(GamepadAxis a) const {
    return gamepadConnected_ ? padAxes_[size_t(a)] : 0.0f;
}

void Input::feedKey(Key k, bool down) {
    if (k == Key::None || k == Key::Count) return;
    if (down && !keysFed_[size_t(k)]) pressedDuringFrame_[size_t(k)] = true;
    keysFed_[size_t(k)] = down;
}

void Input::feedAxisOverride(std::string_view name, std::optional<float> value) {
    if (value) *value = clamp(*value, -1.0f, 1.0f);
    if (name == "Horizontal") overrideHorizontal_ = value;
    else if (name == "Vertical") overrideVertical_ = value;
    else if (name == "Mouse X") overrideMouseX_ = value;
    else if (name == "Mouse Y") overrideMouseY_ = value;
}

void Input::feedAcceleration(Vec3 g) { acceleration_ = g; }

void Input::feedPointer(Vec2 pos, std::optional<bool> held) {
    pointerPos_ = pos;
    if (held) pointerHeldFed_ = *held;
}

void Input::feedPointerMotion(Vec2 delta) { pointerDeltaFed_ += delta; }

void Input::feedGamepadConnected(bool connected) {
    gamepadConnected_ = connected;
    if (!connected) {
        buttonsFed_.fill(false);
        padAxes_.fill(0);
    }
}

void Input::feedGamepadButton(GamepadButton b, bool down) { buttonsFed_[size_t(b)] = down; }
void Input::feedGamepadAxis(GamepadAxis a, float value) { padAxes_[size_t(a)] = value; }

void Input::releaseAll() {
    keysFed_.fill(false);
    pressedDuringFrame_.fill(false);
    buttonsFed_.fill(false);
    pointerHeldFed_ = false;
    pointerDeltaFed_ = {0, 0};
}

}  // namespace ot
