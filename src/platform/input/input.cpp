/*
 * Buffers what the feed calls report between frames and turns it into one frame's readable state.
 * The feeds write keysFed_, buttonsFed_, pointerHeldFed_, pointerDeltaFed_ and fed_; beginFrame()
 * moves these into the members the getters read, so held states and edges stay constant until the
 * next call. Overrides, the pointer position and, with no tilt emulator, the acceleration skip
 * that step. The constructor publishes the instance through g_input, which current() hands out.
 */
#include "platform/input/input.h"

#include <cassert>
#include <cctype>

#include "platform/base/log.h"
#include "platform/input/tilt_emulator.h"

namespace ot {

namespace {

Input* g_input = nullptr;

// Indexed by Key value, so entries must keep the order of the enum; the assert below catches a
// wrong count but not swapped names.
constexpr std::string_view kKeyNames[] = {
    "None",        "A",
    "B",           "C",
    "D",           "E",
    "F",           "G",
    "H",           "I",
    "J",           "K",
    "L",           "M",
    "N",           "O",
    "P",           "Q",
    "R",           "S",
    "T",           "U",
    "V",           "W",
    "X",           "Y",
    "Z",           "0",
    "1",           "2",
    "3",           "4",
    "5",           "6",
    "7",           "8",
    "9",           "Space",
    "Escape",      "Return",
    "Backspace",   "Tab",
    "LeftShift",   "RightShift",
    "LeftControl", "RightControl",
    "LeftAlt",     "RightAlt",
    "LeftArrow",   "RightArrow",
    "UpArrow",     "DownArrow",
    "F1",          "F2",
    "F3",          "F4",
    "F5",          "F6",
    "F7",          "F8",
    "F9",          "F10",
    "F11",         "F12",
};
static_assert(std::size(kKeyNames) == static_cast<size_t>(Key::Count), "a name for every key");

// The virtual axes by index.
constexpr std::string_view kAxisNames[] = {"Horizontal", "Vertical", "Mouse X", "Mouse Y"};
constexpr int kHorizontal = 0, kVertical = 1, kMouseX = 2, kMouseY = 3;

int axisIndex(std::string_view name) {
    for (int i = 0; i < 4; ++i)
        if (kAxisNames[i] == name) return i;
    return -1;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The cast matters: tolower() is undefined for negative values, which a plain char above 127
    // can become.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Keyboard easing: toward the target at `rate`, through 0 at once when the keys reverse.
float ease(float current, float target, float rate, float dt) {
    // Example: current 0.5, target -1, rate 3 and dt 0.1 drops to 0 first and ends at -0.3 rather
    // than 0.2. A target of 0 does not snap, so released keys ease back.
    if (target != 0 && current != 0 && (target > 0) != (current > 0)) current = 0;
    return moveTowards(current, target, rate * dt);
}

}  // namespace

// Both loops start at 1, so "None" is not accepted as a key name.
std::optional<Key> keyFromName(std::string_view name) {
    // Exact names first, then any letter case ("space", "w"): scripts are typed by hand.
    for (size_t i = 1; i < std::size(kKeyNames); ++i)
        if (kKeyNames[i] == name) return static_cast<Key>(i);
    for (size_t i = 1; i < std::size(kKeyNames); ++i)
        if (equalsIgnoreCase(kKeyNames[i], name)) return static_cast<Key>(i);
    return std::nullopt;
}

std::string_view keyName(Key key) {
    size_t i = static_cast<size_t>(key);
    return i < std::size(kKeyNames) ? kKeyNames[i] : std::string_view("None");
}

Input::Input(Engine& engine) : engine_(engine) {
    g_input = this;
}

Input::~Input() {
    // A newer Input may have taken over g_input; destroying the older one must not clear it.
    if (g_input == this) g_input = nullptr;
}

Input& Input::current() {
    assert(g_input && "no input");
    return *g_input;
}

bool Input::exists() {
    return g_input != nullptr;
}

void Input::beginFrame() {
    const float dt = engine_.time().unscaledDeltaTime;

    // Edges: this frame's state is what is held now, plus whatever went down since the last
    // frame (so a tap between two frames shows as down for one frame, then up).
    keysPrev_ = keys_;
    for (size_t k = 0; k < kKeys; ++k) keys_[k] = keysFed_[k] || pressedDuringFrame_[k];
    // Cleared after use, so a tap already released gives false next frame while a held key stays
    // true through keysFed_.
    pressedDuringFrame_ = {};
    buttonsPrev_ = buttons_;
    for (size_t b = 0; b < kButtons; ++b) buttons_[b] = buttonsFed_[b] || fed_.buttonsPressed[b];
    fed_.buttonsPressed = {};
    pointerHeldPrev_ = pointerHeld_;
    pointerHeld_ = pointerHeldFed_ || fed_.pointerPressed;
    fed_.pointerPressed = false;

    // Motion adds up between frames; taking the sum and zeroing it counts each movement once.
    pointerDelta_ = pointerDeltaFed_;
    pointerDeltaFed_ = {0, 0};
    padAxes_ = fed_.padAxes;
    gamepadConnected_ = fed_.gamepadConnected;

    // The keys ease on underneath an override, which only masks them.
    horizontal_ = ease(horizontal_, keyAxis(Key::A, Key::LeftArrow, Key::D, Key::RightArrow),
                       kKeyAxisRate, dt);
    vertical_ =
        ease(vertical_, keyAxis(Key::S, Key::DownArrow, Key::W, Key::UpArrow), kKeyAxisRate, dt);

    // Runs last because the emulator reads this frame's keys and gamepad axes back through *this.
    if (tilt_) {
        std::optional<Vec3> sensor;
        // Until a first report the sensor stays empty, so the emulator falls back to its level
        // reading instead of taking the initial (0, 0, 0) as real.
        if (fed_.accelerationSeen) sensor = fed_.acceleration;
        acceleration_ = tilt_->update(*this, sensor, dt);
    } else {
        acceleration_ = fed_.acceleration;
    }
}

// Two keys for one direction count once, and opposite directions cancel: A with LeftArrow gives
// -1, A with D gives 0.
float Input::keyAxis(Key negative1, Key negative2, Key positive1, Key positive2) const {
    float v = 0;
    if (getKey(positive1) || getKey(positive2)) v += 1;
    if (getKey(negative1) || getKey(negative2)) v -= 1;
    return v;
}

float Input::stickAxis(GamepadAxis a) const {
    if (!gamepadConnected_) return 0;
    float v = padAxes_[static_cast<size_t>(a)];
    // Values at or beyond the dead zone pass unscaled, so the reading jumps from 0 to 0.2 at the
    // edge.
    return std::fabs(v) < kStickDeadZone ? 0.0f : v;
}

bool Input::getKey(Key k) const {
    return keys_[static_cast<size_t>(k)];
}
bool Input::getKeyDown(Key k) const {
    size_t i = static_cast<size_t>(k);
    return keys_[i] && !keysPrev_[i];
}
bool Input::getKeyUp(Key k) const {
    size_t i = static_cast<size_t>(k);
    return !keys_[i] && keysPrev_[i];
}

float Input::getAxis(std::string_view name) const {
    switch (axisIndex(name)) {
        case kHorizontal: {
            if (overrideHorizontal_) return *overrideHorizontal_;
            float stick = stickAxis(GamepadAxis::LeftX);
            // The larger deflection wins and a tie goes to the keys: stick -0.8 against eased keys
            // at 0.5 gives -0.8.
            return std::fabs(stick) > std::fabs(horizontal_) ? stick : horizontal_;
        }
        case kVertical: {
            if (overrideVertical_) return *overrideVertical_;
            float stick = stickAxis(GamepadAxis::LeftY);
            return std::fabs(stick) > std::fabs(vertical_) ? stick : vertical_;
        }
        case kMouseX:
            return overrideMouseX_ ? *overrideMouseX_ : pointerDelta_.x / 10.0f;
        case kMouseY:
            // Pointer y grows downward, so the sign flips to make up positive: 30 canvas pixels
            // down reads -3.
            return overrideMouseY_ ? *overrideMouseY_ : -pointerDelta_.y / 10.0f;
        default:
            return 0;
    }
}

float Input::getAxisRaw(std::string_view name) const {
    switch (axisIndex(name)) {
        case kHorizontal: {
            if (overrideHorizontal_) return *overrideHorizontal_;
            float keys = keyAxis(Key::A, Key::LeftArrow, Key::D, Key::RightArrow);
            // Here held keys win over the stick outright, whatever its deflection; the stick
            // counts only when they are up or cancel out.
            return keys != 0 ? keys : stickAxis(GamepadAxis::LeftX);
        }
        case kVertical: {
            if (overrideVertical_) return *overrideVertical_;
            float keys = keyAxis(Key::S, Key::DownArrow, Key::W, Key::UpArrow);
            return keys != 0 ? keys : stickAxis(GamepadAxis::LeftY);
        }
        default:
            return getAxis(name);  // the mouse has no easing
    }
}

bool Input::getButton(GamepadButton b) const {
    return buttons_[static_cast<size_t>(b)];
}
bool Input::getButtonDown(GamepadButton b) const {
    size_t i = static_cast<size_t>(b);
    return buttons_[i] && !buttonsPrev_[i];
}
bool Input::getButtonUp(GamepadButton b) const {
    size_t i = static_cast<size_t>(b);
    return !buttons_[i] && buttonsPrev_[i];
}

float Input::gamepadAxis(GamepadAxis a) const {
    return gamepadConnected_ ? padAxes_[static_cast<size_t>(a)] : 0.0f;
}

void Input::feedKey(Key k, bool down) {
    size_t i = static_cast<size_t>(k);
    if (i == 0 || i >= kKeys) return;
    keysFed_[i] = down;
    if (down) pressedDuringFrame_[i] = true;
}

void Input::feedAxisOverride(std::string_view name, std::optional<float> value) {
    // Clamping applies to the mouse axes too; an empty value passes through and clears the
    // override.
    if (value) *value = clamp(*value, -1.0f, 1.0f);
    switch (axisIndex(name)) {
        case kHorizontal:
            overrideHorizontal_ = value;
            break;
        case kVertical:
            overrideVertical_ = value;
            break;
        case kMouseX:
            overrideMouseX_ = value;
            break;
        case kMouseY:
            overrideMouseY_ = value;
            break;
        default:
            logWarning("input: no virtual axis named \"" + std::string(name) + "\"");
    }
}

void Input::feedAcceleration(Vec3 g) {
    fed_.acceleration = g;
    fed_.accelerationSeen = true;
    // With an emulator set, beginFrame() owns acceleration_ and the fed value only reaches it as
    // the sensor reading.
    if (!tilt_) acceleration_ = g;
}

void Input::feedPointer(Vec2 pos, std::optional<bool> held) {
    pointerPos_ = pos;
    if (held) {
        pointerHeldFed_ = *held;
        if (*held) fed_.pointerPressed = true;
    }
}

void Input::feedPointerMotion(Vec2 delta) {
    pointerDeltaFed_ += delta;
}

void Input::feedGamepadConnected(bool connected) {
    fed_.gamepadConnected = connected;
    // Held buttons and axes are zeroed because a disconnected pad cannot send their release.
    if (!connected) {
        buttonsFed_ = {};
        fed_.padAxes = {};
    }
}

void Input::feedGamepadButton(GamepadButton b, bool down) {
    size_t i = static_cast<size_t>(b);
    if (i >= kButtons) return;
    buttonsFed_[i] = down;
    if (down) fed_.buttonsPressed[i] = true;
}

void Input::feedGamepadAxis(GamepadAxis a, float value) {
    size_t i = static_cast<size_t>(a);
    if (i >= kPadAxes) return;
    bool trigger = a == GamepadAxis::LeftTrigger || a == GamepadAxis::RightTrigger;
    fed_.padAxes[i] = clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
}

// Only the fed side is cleared, so the next beginFrame() still reports an up edge for whatever was
// held. Overrides, pointer position and acceleration stay.
void Input::releaseAll() {
    keysFed_ = {};
    pressedDuringFrame_ = {};
    buttonsFed_ = {};
    fed_.buttonsPressed = {};
    fed_.padAxes = {};
    pointerHeldFed_ = false;
    fed_.pointerPressed = false;
    pointerDeltaFed_ = {0, 0};
}

}  // namespace ot
