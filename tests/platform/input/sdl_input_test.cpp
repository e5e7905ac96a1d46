// SDL events to input: scancodes, mouse and touch as the pointer, the game controller.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "platform/input/sdl_input.h"

namespace ot {
namespace {

// Passes hand-built SDL events through applySdlEvent into a real Input, then steps the engine so
// that they become frame state. No SDL window or device is opened, so the canvas mapper stands in
// for the window's scaling.
class SdlInputTest : public ::testing::Test {
  protected:
    SdlInputTest() { engine.addSystem(&input); }
    void send(const SDL_Event& e) { applySdlEvent(input, e, halfSize); }
    Engine engine;
    Input input{engine};
    // A window twice the canvas: window pixels halve.
    CanvasMapper halfSize = [](Vec2 p) { return p * 0.5f; };
};

// The event is zeroed first and only the scancode is filled in, not the keycode. Key mapping
// therefore has to go by physical position, whatever the keyboard layout.
SDL_Event keyEvent(Uint32 type, SDL_Scancode sc, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat;
    return e;
}

TEST(SdlKeys, ScancodesMapToTheirKeys) {
    struct Case {
        SDL_Scancode sc;
        Key key;
    };
    // The keypad's Enter shares Return with the main one, and a key without a counterpart, such as
    // Caps Lock, maps to None.
    for (Case c : {Case{SDL_SCANCODE_A, Key::A}, Case{SDL_SCANCODE_Z, Key::Z},
                   Case{SDL_SCANCODE_1, Key::Num1}, Case{SDL_SCANCODE_9, Key::Num9},
                   Case{SDL_SCANCODE_0, Key::Num0}, Case{SDL_SCANCODE_F1, Key::F1},
                   Case{SDL_SCANCODE_F12, Key::F12}, Case{SDL_SCANCODE_KP_ENTER, Key::Return},
                   Case{SDL_SCANCODE_RCTRL, Key::RightControl}, Case{SDL_SCANCODE_UP, Key::UpArrow},
                   Case{SDL_SCANCODE_CAPSLOCK, Key::None}})
        EXPECT_EQ(keyFromScancode(c.sc), c.key) << SDL_GetScancodeName(c.sc);
}

TEST_F(SdlInputTest, KeysWithRepeatsIgnoredAndFocusLossReleases) {
    send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_W));
    engine.step(0.02f);
    EXPECT_TRUE(input.getKeyDown(Key::W));
    send(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_W, 1));  // auto-repeat: no new press
    engine.step(0.02f);
    EXPECT_FALSE(input.getKeyDown(Key::W));
    EXPECT_TRUE(input.getKey(Key::W));
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    // A key let go while another window has the focus sends no key-up here. Losing the focus
    // therefore releases what is held, or W would stay down.
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    send(focus);
    engine.step(0.02f);
    EXPECT_TRUE(input.getKeyUp(Key::W));
}

TEST_F(SdlInputTest, MouseIsThePointerInCanvasPixels) {
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 400;
    down.button.y = 300;
    send(down);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    // The press at (400, 300) and this move arrive in the same frame. The last position wins, and
    // halving (440, 280) gives (220, 140).
    move.motion.x = 440;
    move.motion.y = 280;
    // Relative motion is scaled to the canvas as well: 40 halves to 20 and the axis reports a
    // tenth, 2. Upward motion is negative in SDL, so -20 comes out as +1.
    move.motion.xrel = 40;
    move.motion.yrel = -20;
    send(move);
    engine.step(0.02f);
    EXPECT_TRUE(input.pointerDown());
    EXPECT_EQ(input.pointerPosition(), Vec2(220, 140));
    EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 2.0f);
    EXPECT_FLOAT_EQ(input.getAxis("Mouse Y"), 1.0f);
    // SDL's mouse copy of a touch is not a second pointer.
    SDL_Event copy = down;
    copy.type = SDL_MOUSEBUTTONUP;
    // SDL marks mouse events made from touches with this id. Without the check on it, this
    // button-up would end the press that the real mouse still holds.
    copy.button.which = SDL_TOUCH_MOUSEID;
    send(copy);
    engine.step(0.02f);
    EXPECT_TRUE(input.pointerHeld());
}

TEST_F(SdlInputTest, FirstFingerIsThePointer) {
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    // The first finger down owns the pointer until that same finger lifts. Events from finger 8
    // neither move nor release it.
    f.tfinger.fingerId = 7;
    f.tfinger.x = 0.5f;
    f.tfinger.y = 0.25f;
    send(f);
    SDL_Event other = f;
    other.tfinger.fingerId = 8;
    other.tfinger.x = 0.9f;
    send(other);  // a second finger does not move the pointer
    engine.step(0.02f);
    EXPECT_TRUE(input.pointerDown());
    // SDL gives finger positions as fractions from 0 to 1, so 0.5 and 0.25 land at (640, 180) on a
    // canvas of 1280 by 720.
    EXPECT_EQ(input.pointerPosition(), Vec2(640, 180));  // no window: the canvas itself
    other.type = SDL_FINGERUP;
    send(other);
    engine.step(0.02f);
    EXPECT_TRUE(input.pointerHeld());
    f.type = SDL_FINGERUP;
    send(f);
    engine.step(0.02f);
    EXPECT_TRUE(input.pointerUp());
}

TEST_F(SdlInputTest, ControllerAxesAreNormalisedWithUpPositive) {
    // No device-added event is sent in this test, so the connection is fed to the input directly.
    input.feedGamepadConnected(true);
    auto axis = [&](Uint8 a, Sint16 v) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = a;
        e.caxis.value = v;
        send(e);
    };
    // The signed 16-bit range is lopsided. Both -32768 here and 32767 on the trigger below must
    // come out as exactly one in size.
    axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    // SDL counts stick y downward, so the sign is flipped: -16384 becomes about +0.5.
    axis(SDL_CONTROLLER_AXIS_LEFTY, -16384);  // pushed up
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_Event button{};
    button.type = SDL_CONTROLLERBUTTONDOWN;
    button.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    send(button);
    SDL_Event sensor{};
    sensor.type = SDL_CONTROLLERSENSORUPDATE;
    sensor.csensor.sensor = SDL_SENSOR_ACCEL;
    // SDL reports acceleration in metres per second squared, and the input wants multiples of
    // gravity. The controller's x is negated, turning -0.5 g into +0.5, and its y becomes the
    // negated z, so 0.866 g gives -0.866.
    sensor.csensor.data[0] = -SDL_STANDARD_GRAVITY * 0.5f;  // rolled to the right
    sensor.csensor.data[1] = SDL_STANDARD_GRAVITY * 0.866f;
    send(sensor);
    engine.step(0.02f);
    EXPECT_FLOAT_EQ(input.gamepadAxis(GamepadAxis::LeftX), -1.0f);
    EXPECT_NEAR(input.gamepadAxis(GamepadAxis::LeftY), 0.5f, 1e-4f);
    // The stick also drives the named axis, with the same upward sign and no easing.
    EXPECT_NEAR(input.getAxis("Vertical"), 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(input.gamepadAxis(GamepadAxis::RightTrigger), 1.0f);
    EXPECT_TRUE(input.getButtonDown(GamepadButton::South));
    EXPECT_NEAR(input.acceleration().x, 0.5f, 1e-5f);
    EXPECT_NEAR(input.acceleration().z, -0.866f, 1e-5f);
}

}  // namespace
}  // namespace ot
