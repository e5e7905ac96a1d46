/*
 * Collects key, pointer, gamepad, tilt and axis events and serves them to the game as a state that
 * holds for a frame. The feed methods pack their arguments into an InputEvent, which passes admit
 * and lands in apply; apply mostly updates the "fed" side. beginFrame then folds the fed side into
 * the current state and keeps the previous one, and the Down and Up getters compare the two. It
 * has to run once per frame before the game reads input: a second run would wipe out that frame's
 * edges. Axis overrides and the pointer position skip this step and show at once.
 */
#include "platform/input/input.h"

#include <cassert>
#include <cctype>

#include "platform/base/log.h"
#include "platform/input/tilt_emulator.h"

namespace ot {

namespace {

// The most recently constructed Input, not owned here; null when there is none.
Input* g_input = nullptr;

// Indexed by the numeric value of Key, so the order must match the enum. The assert below checks
// the number of names, not their order.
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
// Positions in kAxisNames. Axis events carry them in their code, so the names, these constants and
// the switches over them must change together.
constexpr int kHorizontal = 0, kVertical = 1, kMouseX = 2, kMouseY = 3;

int axisIndex(std::string_view name) {
    for (int i = 0; i < 4; ++i)
        if (kAxisNames[i] == name) return i;
    return -1;
}

// The casts matter: tolower on a negative char is undefined behaviour.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Keyboard easing: toward the target at `rate`, through 0 at once when the keys reverse.
float ease(float current, float target, float rate, float dt) {
    // With current at 0.6 and target -1 the value drops to 0 first and moves toward -1 in the same
    // step. A target of 0 does not snap; the value glides back at the rate.
    if (target != 0 && current != 0 && (target > 0) != (current > 0)) current = 0;
    return moveTowards(current, target, rate * dt);
}

}  // namespace

// Both passes start at 1, so the text "None" gives an empty optional and not key 0.
std::optional<Key> keyFromName(std::string_view name) {
    // Exact names first, then any letter case ("space", "w"): scripts are typed by hand.
    for (size_t i = 1; i < std::size(kKeyNames); ++i)
        if (kKeyNames[i] == name) return static_cast<Key>(i);
    for (size_t i = 1; i < std::size(kKeyNames); ++i)
        if (equalsIgnoreCase(kKeyNames[i], name)) return static_cast<Key>(i);
    return std::nullopt;
}

// A value past the table, Key::Count included, reads as "None".
std::string_view keyName(Key key) {
    size_t i = static_cast<size_t>(key);
    return i < std::size(kKeyNames) ? kKeyNames[i] : std::string_view("None");
}

namespace {
// Indexed by the value of GamepadButton, so the order must match the enum. Unlike the keys, entry
// 0 is a real button.
constexpr std::string_view kButtonNames[] = {
    "South", "East", "West",   "North",    "LeftShoulder", "RightShoulder",
    "Start", "Back", "DpadUp", "DpadDown", "DpadLeft",     "DpadRight"};
static_assert(std::size(kButtonNames) == static_cast<size_t>(GamepadButton::Count));
constexpr std::string_view kPadAxisNames[] = {"LeftX",  "LeftY",       "RightX",
                                              "RightY", "LeftTrigger", "RightTrigger"};
static_assert(std::size(kPadAxisNames) == static_cast<size_t>(GamepadAxis::Count));
}  // namespace

// Matches the exact spelling only; there is no second pass ignoring case as for keys.
std::optional<GamepadButton> gamepadButtonFromName(std::string_view name) {
    for (size_t i = 0; i < std::size(kButtonNames); ++i)
        if (kButtonNames[i] == name) return static_cast<GamepadButton>(i);
    return std::nullopt;
}
std::string_view gamepadButtonName(GamepadButton b) {
    size_t i = static_cast<size_t>(b);
    return i < std::size(kButtonNames) ? kButtonNames[i] : std::string_view("None");
}
std::optional<GamepadAxis> gamepadAxisFromName(std::string_view name) {
    for (size_t i = 0; i < std::size(kPadAxisNames); ++i)
        if (kPadAxisNames[i] == name) return static_cast<GamepadAxis>(i);
    return std::nullopt;
}
std::string_view gamepadAxisName(GamepadAxis a) {
    size_t i = static_cast<size_t>(a);
    return i < std::size(kPadAxisNames) ? kPadAxisNames[i] : std::string_view("None");
}
// The index is the one axis events carry in their code; an unknown name gives -1.
int inputAxisIndex(std::string_view name) {
    return axisIndex(name);
}
std::string_view inputAxisName(int index) {
    return index >= 0 && index < 4 ? kAxisNames[index] : std::string_view("None");
}

Input::Input(Engine& engine) : engine_(engine) {
    g_input = this;
}

Input::~Input() {
    // If another Input was constructed since, it is the current one and must stay registered.
    if (g_input == this) g_input = nullptr;
}

Input& Input::current() {
    // An Input must exist. The assert is gone in builds with NDEBUG, so callers that are unsure
    // ask exists() first.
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
    // Cleared once merged; otherwise a single tap would read as held from then on.
    pressedDuringFrame_ = {};
    buttonsPrev_ = buttons_;
    for (size_t b = 0; b < kButtons; ++b) buttons_[b] = buttonsFed_[b] || fed_.buttonsPressed[b];
    fed_.buttonsPressed = {};
    pointerHeldPrev_ = pointerHeld_;
    // The same latch as for keys: a click pressed and released between two frames still reads as
    // held for one.
    pointerHeld_ = pointerHeldFed_ || fed_.pointerPressed;
    fed_.pointerPressed = false;

    pointerDelta_ = pointerDeltaFed_;
    // Motion adds up between frames, so it is zeroed after the handover to count in one frame
    // only.
    pointerDeltaFed_ = {0, 0};
    padAxes_ = fed_.padAxes;
    gamepadConnected_ = fed_.gamepadConnected;

    // The keys ease on underneath an override, which only masks them.
    horizontal_ = ease(horizontal_, keyAxis(Key::A, Key::LeftArrow, Key::D, Key::RightArrow),
                       kKeyAxisRate, dt);
    // keyAxis reads keys_ through getKey, so the easing has to come after the keys were updated
    // above.
    vertical_ =
        ease(vertical_, keyAxis(Key::S, Key::DownArrow, Key::W, Key::UpArrow), kKeyAxisRate, dt);

    if (tilt_) {
        std::optional<Vec3> sensor;
        // The optional stays empty until a first reading has arrived, which lets update tell no
        // sensor from a reading of zero.
        if (fed_.accelerationSeen) sensor = fed_.acceleration;
        // Receives this Input itself, so it runs last, when keys, buttons and axes already hold
        // the new frame.
        acceleration_ = tilt_->update(*this, sensor, dt);
    } else {
        acceleration_ = fed_.acceleration;
    }
}

// Opposite keys cancel out: A with D gives 0, while A with LeftArrow is still -1.
float Input::keyAxis(Key negative1, Key negative2, Key positive1, Key positive2) const {
    float v = 0;
    if (getKey(positive1) || getKey(positive2)) v += 1;
    if (getKey(negative1) || getKey(negative2)) v -= 1;
    return v;
}

float Input::stickAxis(GamepadAxis a) const {
    if (!gamepadConnected_) return 0;
    float v = padAxes_[static_cast<size_t>(a)];
    // Values past the dead zone are passed on unscaled, so the result steps from 0 straight to the
    // threshold.
    return std::fabs(v) < kStickDeadZone ? 0.0f : v;
}

// The index is not checked, here or in the Down and Up variants: k must be a real key below
// Key::Count.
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

// An override wins outright. Otherwise the stronger of stick and eased keys counts, the keys on a
// tie: stick 0.5 against keys -0.8 gives -0.8. An unknown name gives 0.
float Input::getAxis(std::string_view name) const {
    switch (axisIndex(name)) {
        case kHorizontal: {
            if (overrideHorizontal_) return *overrideHorizontal_;
            float stick = stickAxis(GamepadAxis::LeftX);
            return std::fabs(stick) > std::fabs(horizontal_) ? stick : horizontal_;
        }
        case kVertical: {
            if (overrideVertical_) return *overrideVertical_;
            float stick = stickAxis(GamepadAxis::LeftY);
            return std::fabs(stick) > std::fabs(vertical_) ? stick : vertical_;
        }
        case kMouseX:
            // A frame's motion of 25 reads as 2.5. Only overrides are limited to [-1, 1]; pointer
            // motion is not.
            return overrideMouseX_ ? *overrideMouseX_ : pointerDelta_.x / 10.0f;
        case kMouseY:
            // The sign flips, so a positive y motion reads as a negative axis value.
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
            // Pressed keys beat the stick however far it is pushed. Opposite keys add up to 0,
            // which lets the stick through.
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

// Gives the stored value without the dead zone that stickAxis applies.
float Input::gamepadAxis(GamepadAxis a) const {
    return gamepadConnected_ ? padAxes_[static_cast<size_t>(a)] : 0.0f;
}

// Decides whether a fed event may take effect. While sealed it is dropped and only the bystander
// hears of it; otherwise the tap sees it before it is applied.
bool Input::admit(const InputEvent& e) {
    if (sealed_) {
        if (bystander_) bystander_->fed(e);
        return false;
    }
    if (tap_) tap_->fed(e);
    return true;
}

void Input::feed(const InputEvent& e) {
    if (admit(e)) apply(e);
}

// Skips the seal check, so replayed events take effect even while fed ones are being dropped. The
// tap sees them too.
void Input::replay(const InputEvent& e) {
    if (tap_) tap_->fed(e);
    apply(e);
}

void Input::feedKey(Key k, bool down) {
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.code = static_cast<uint8_t>(k);
    e.down = down;
    feed(e);
}

void Input::feedAxisOverride(std::string_view name, std::optional<float> value) {
    const int index = axisIndex(name);
    if (index < 0) {
        // A misspelt axis is reported and no event is made, so the tap never sees it.
        logWarning("input: no virtual axis named \"" + std::string(name) + "\"");
        return;
    }
    InputEvent e;
    // An empty value becomes AxisClear, which lifts the override; an override of 0 instead holds
    // the axis at 0.
    e.kind = value ? InputEvent::Kind::Axis : InputEvent::Kind::AxisClear;
    e.code = static_cast<uint8_t>(index);
    e.value.x = value.value_or(0.0f);
    feed(e);
}

void Input::feedAcceleration(Vec3 g) {
    InputEvent e;
    e.kind = InputEvent::Kind::Accel;
    e.value = g;
    feed(e);
}

void Input::feedPointer(Vec2 pos, std::optional<bool> held) {
    InputEvent e;
    // Without a held value only the position changes and the pressed state stays as it was.
    e.kind = !held   ? InputEvent::Kind::Pointer
             : *held ? InputEvent::Kind::PointerDown
                     : InputEvent::Kind::PointerUp;
    e.value = {pos.x, pos.y, 0};
    feed(e);
}

void Input::feedPointerMotion(Vec2 delta) {
    InputEvent e;
    e.kind = InputEvent::Kind::Motion;
    e.value = {delta.x, delta.y, 0};
    feed(e);
}

void Input::feedGamepadConnected(bool connected) {
    InputEvent e;
    e.kind = InputEvent::Kind::PadConnected;
    e.down = connected;
    feed(e);
}

void Input::feedGamepadButton(GamepadButton b, bool down) {
    InputEvent e;
    e.kind = InputEvent::Kind::PadButton;
    e.code = static_cast<uint8_t>(b);
    e.down = down;
    feed(e);
}

void Input::feedGamepadAxis(GamepadAxis a, float value) {
    InputEvent e;
    e.kind = InputEvent::Kind::PadAxis;
    e.code = static_cast<uint8_t>(a);
    e.value.x = value;
    feed(e);
}

void Input::releaseAll() {
    InputEvent e;
    e.kind = InputEvent::Kind::ReleaseAll;
    // Goes through admit like any fed event, so it has no effect while sealed.
    feed(e);
}

// The one place where events change state, shared by feed and replay. Codes are range-checked here
// because an event may arrive without having been built by the feed methods.
void Input::apply(const InputEvent& e) {
    using K = InputEvent::Kind;
    switch (e.kind) {
    case K::Key: {
        size_t i = e.code;
        // Code 0 is "None" and never counts as pressed.
        if (i == 0 || i >= kKeys) return;
        keysFed_[i] = e.down;
        // Remembers the press even if the release arrives before the next beginFrame.
        if (e.down) pressedDuringFrame_[i] = true;
        return;
    }
    case K::Axis:
    case K::AxisClear: {
        std::optional<float> value;
        // For AxisClear the value stays empty, and storing it removes the override.
        if (e.kind == K::Axis) value = clamp(e.value.x, -1.0f, 1.0f);
        switch (e.code) {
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
            break;
        }
        return;
    }
    case K::Accel:
        fed_.acceleration = e.value;
        fed_.accelerationSeen = true;
        // Without tilt_ the reading shows at once; with it, acceleration_ is written only from
        // update's result in beginFrame.
        if (!tilt_) acceleration_ = e.value;
        return;
    case K::Pointer:
    case K::PointerDown:
    case K::PointerUp:
        pointerPos_ = {e.value.x, e.value.y};
        if (e.kind != K::Pointer) {
            pointerHeldFed_ = e.kind == K::PointerDown;
            if (pointerHeldFed_) fed_.pointerPressed = true;
        }
        return;
    case K::Motion:
        // Several motions in one frame add up: (3, 0) and (2, 1) give (5, 1).
        pointerDeltaFed_ += Vec2(e.value.x, e.value.y);
        return;
    case K::PadConnected:
        fed_.gamepadConnected = e.down;
        // A pad that is gone can't report releases, so its held buttons and axes are reset here.
        // The buttons then show as up after the next beginFrame.
        if (!e.down) {
            buttonsFed_ = {};
            fed_.padAxes = {};
        }
        return;
    case K::PadButton: {
        size_t i = e.code;
        if (i >= kButtons) return;
        buttonsFed_[i] = e.down;
        if (e.down) fed_.buttonsPressed[i] = true;
        return;
    }
    case K::PadAxis: {
        size_t i = e.code;
        if (i >= kPadAxes) return;
        auto a = static_cast<GamepadAxis>(e.code);
        // Triggers run from 0 to 1, sticks from -1 to 1.
        bool trigger = a == GamepadAxis::LeftTrigger || a == GamepadAxis::RightTrigger;
        fed_.padAxes[i] = clamp(e.value.x, trigger ? 0.0f : -1.0f, 1.0f);
        return;
    }
    case K::ReleaseAll:
        keysFed_ = {};
        // The press latches go as well, or a key struck just before would still read as down next
        // frame. Keys already held give getKeyUp after the next beginFrame. Overrides, pointer
        // position, acceleration and the connected flag are kept.
        pressedDuringFrame_ = {};
        buttonsFed_ = {};
        fed_.buttonsPressed = {};
        fed_.padAxes = {};
        pointerHeldFed_ = false;
        fed_.pointerPressed = false;
        pointerDeltaFed_ = {0, 0};
        return;
    }
}

}  // namespace ot
