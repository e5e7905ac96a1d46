// Input state of the frame: keys, virtual axes, the accelerometer, the pointer, the gamepad.
//
// Devices (SDL events live, the input script headless, tests directly) feed events at any
// time; `beginFrame()` (the engine's input phase) turns them into this frame's state, so
// "went down this frame" and "released this frame" hold for exactly one frame. Edges are
// computed in one place, by copying the current state to the previous one before applying
// the frame's events.
//
// Virtual axes, -1..1:
//   "Horizontal"  A/D, Left/Right arrows, gamepad left stick x
//   "Vertical"    W/S, Up/Down arrows, gamepad left stick y (up positive)
//   "Mouse X", "Mouse Y"  pointer motion this frame, in reference-canvas pixels / 10
// Keyboard axes ease toward their target at 3 units per second (toward 0 as well, when the
// keys are released) and snap to 0 when the keys reverse; a stick outside its dead zone wins
// when it is deflected further than the eased keys. An `axis` override (script or test) sets
// the value directly until cleared (a cleared axis eases back from where it was left).
// Held states and edges show from the next beginFrame() on; values (overrides, pointer
// position, the accelerometer) at once. The eased axes move on the unscaled frame time, so
// they work while the game is paused.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/math.h"
#include "platform/scene/engine.h"

namespace ot {

class TiltEmulator;

enum class Key : uint8_t {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Space,
    Escape,
    Return,
    Backspace,
    Tab,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

// "W", "LeftShift", "Space", "UpArrow", "F11", "0".. "9"; nullopt for an unknown name.
std::optional<Key> keyFromName(std::string_view name);
std::string_view keyName(Key key);

enum class GamepadButton : uint8_t {
    South,
    East,
    West,
    North,  // A B X Y on most pads
    LeftShoulder,
    RightShoulder,
    Start,
    Back,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};
enum class GamepadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

// "South".."DpadRight", "LeftX".."RightTrigger"; nullopt for an unknown name.
std::optional<GamepadButton> gamepadButtonFromName(std::string_view name);
std::string_view gamepadButtonName(GamepadButton b);
std::optional<GamepadAxis> gamepadAxisFromName(std::string_view name);
std::string_view gamepadAxisName(GamepadAxis a);

// One feed, as a recording keeps it: small and plain, so recording a frame allocates nothing.
struct InputEvent {
    enum class Kind : uint8_t {
        Key,           // code: Key, down
        Axis,          // code: axis index (Horizontal, Vertical, Mouse X, Mouse Y), value.x
        AxisClear,     // code: axis index
        Accel,         // value: g
        Pointer,       // value.xy: canvas position; held unchanged
        PointerDown,   // value.xy: canvas position
        PointerUp,     // value.xy: canvas position
        Motion,        // value.xy: canvas pixels
        PadConnected,  // down: connected
        PadButton,     // code: GamepadButton, down
        PadAxis,       // code: GamepadAxis, value.x
        ReleaseAll,    // focus lost
    };
    Kind kind = Kind::Key;
    uint8_t code = 0;
    bool down = false;
    Vec3 value{0, 0, 0};
};

// "Horizontal", "Vertical", "Mouse X", "Mouse Y" as the index InputEvent::Axis carries; -1 else.
int inputAxisIndex(std::string_view name);
std::string_view inputAxisName(int index);

// Hears every feed that reaches the input's state (the recorder).
class InputTap {
  public:
    virtual ~InputTap() = default;
    virtual void fed(const InputEvent& e) = 0;
};

class Input : public EngineSystem {
  public:
    explicit Input(Engine& engine);
    ~Input() override;
    // The input of the current engine (every game read goes through these).
    static Input& current();
    static bool exists();

    void beginFrame() override;

    // --- reads (this frame) ----------------------------------------------------------------
    bool getKey(Key k) const;
    bool getKeyDown(Key k) const;
    bool getKeyUp(Key k) const;
    float getAxis(std::string_view name) const;          // eased
    float getAxisRaw(std::string_view name) const;       // -1, 0 or 1 from keys, or the stick
    Vec3 acceleration() const { return acceleration_; }  // device tilt, in g (x right)

    bool pointerHeld() const { return pointerHeld_; }
    bool pointerDown() const { return pointerHeld_ && !pointerHeldPrev_; }
    bool pointerUp() const { return !pointerHeld_ && pointerHeldPrev_; }
    Vec2 pointerPosition() const { return pointerPos_; }  // reference-canvas pixels, top-left 0,0
    Vec2 pointerDelta() const { return pointerDelta_; }   // motion this frame, same units

    bool gamepadConnected() const { return gamepadConnected_; }
    bool getButton(GamepadButton b) const;
    bool getButtonDown(GamepadButton b) const;
    bool getButtonUp(GamepadButton b) const;
    float gamepadAxis(GamepadAxis a) const;  // sticks -1..1 (y up positive), triggers 0..1

    // --- feeds (devices, script, tests) -----------------------------------------------------
    void feedKey(Key k, bool down);
    void feedAxisOverride(std::string_view name, std::optional<float> value);
    void feedAcceleration(Vec3 g);
    void feedPointer(Vec2 pos, std::optional<bool> held);
    void feedPointerMotion(Vec2 delta);
    void feedGamepadConnected(bool connected);
    void feedGamepadButton(GamepadButton b, bool down);
    void feedGamepadAxis(GamepadAxis a, float value);
    // Releases everything (focus loss).
    void releaseAll();
    // Any feed above as an event.
    void feed(const InputEvent& e);

    // Every feed that reaches the state is told to TAP (null: none).
    void setTap(InputTap* tap) { tap_ = tap; }
    // Sealed, the devices' feeds are dropped and only replay() reaches the state: a replay
    // plays what was recorded, whatever the window, the pad or the autopilot says meanwhile.
    // The dropped feeds go to BYSTANDER, if any (a replay's own controls).
    void setSealed(bool sealed, InputTap* bystander = nullptr) {
        sealed_ = sealed;
        bystander_ = bystander;
    }
    void replay(const InputEvent& e);

    // Desktop accelerometer: when set, acceleration() is the emulator's reading (see
    // tilt_emulator.h). Null (the default, and headless runs) reads the fed values as they are.
    void setTiltEmulator(TiltEmulator* emulator) { tilt_ = emulator; }

    static constexpr float kKeyAxisRate = 3.0f;    // units per second toward the key target
    static constexpr float kStickDeadZone = 0.2f;  // stick deflection read as 0

  private:
    static constexpr size_t kKeys = static_cast<size_t>(Key::Count);
    static constexpr size_t kButtons = static_cast<size_t>(GamepadButton::Count);
    static constexpr size_t kPadAxes = static_cast<size_t>(GamepadAxis::Count);
    // What the devices fed since the last beginFrame() beyond the held states below.
    struct Pending {
        std::array<bool, kButtons> buttonsPressed{};  // went down since the last frame
        std::array<float, kPadAxes> padAxes{};
        bool gamepadConnected = false;
        Vec3 acceleration{0, 0, 0};
        bool accelerationSeen = false;  // a sensor or script has reported at least once
        bool pointerPressed = false;    // went down since the last frame
    };
    bool admit(const InputEvent& e);  // false when sealed; tells the tap
    void apply(const InputEvent& e);
    float keyAxis(Key negative1, Key negative2, Key positive1, Key positive2) const;
    float easedAxis(int index) const;
    float stickAxis(GamepadAxis a) const;

    Engine& engine_;
    Pending fed_;
    TiltEmulator* tilt_ = nullptr;
    InputTap* tap_ = nullptr;
    InputTap* bystander_ = nullptr;
    bool sealed_ = false;
    std::array<bool, kKeys> keys_{}, keysPrev_{}, keysFed_{};
    std::array<bool, kKeys> pressedDuringFrame_{};  // a down and up between two frames still shows
    std::array<bool, kButtons> buttons_{}, buttonsPrev_{}, buttonsFed_{};
    std::array<float, kPadAxes> padAxes_{};
    bool gamepadConnected_ = false;
    Vec3 acceleration_{0, 0, 0};
    Vec2 pointerPos_{0, 0}, pointerDelta_{0, 0}, pointerDeltaFed_{0, 0};
    bool pointerHeld_ = false, pointerHeldPrev_ = false, pointerHeldFed_ = false;
    float horizontal_ = 0, vertical_ = 0;
    std::optional<float> overrideHorizontal_, overrideVertical_, overrideMouseX_, overrideMouseY_;
};

}  // namespace ot
