/*
 * Translates SDL events into feed calls on Input, converting positions to canvas pixels and axis
 * values to the game's ranges on the way. Which controller and which finger are in use is kept in
 * file-level variables, so it is shared by all calls to applySdlEvent(), whatever Input they are
 * given. openPad() claims a controller, ourPad() filters events by it and closeSdlGameController()
 * lets it go, after which another can be claimed.
 */
#include "platform/input/sdl_input.h"

#include <SDL2/SDL.h>

namespace ot {

namespace {

// g_pad and g_padId change together: null and -1 mean no controller is open here.
SDL_GameController* g_pad = nullptr;
SDL_JoystickID g_padId = -1;
bool g_fingerDown = false;
SDL_FingerID g_finger = 0;

// Controller events count when they come from our controller, or from any when none was
// opened here (the app may have opened it itself).
bool ourPad(SDL_JoystickID which) {
    return !g_pad || which == g_padId;
}

void openPad(Input& input, int deviceIndex) {
    // A second controller is ignored while one is open, and joysticks without a controller mapping
    // are never opened.
    if (g_pad || !SDL_IsGameController(deviceIndex)) return;
    g_pad = SDL_GameControllerOpen(deviceIndex);
    if (!g_pad) return;
    // deviceIndex counts the devices attached right now and can shift; later events carry the
    // instance ID, so that is kept for matching.
    g_padId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(g_pad));
    // SDL sends sensor events only for sensors switched on, so without this no
    // SDL_CONTROLLERSENSORUPDATE would arrive.
    if (SDL_GameControllerHasSensor(g_pad, SDL_SENSOR_ACCEL))
        SDL_GameControllerSetSensorEnabled(g_pad, SDL_SENSOR_ACCEL, SDL_TRUE);
    input.feedGamepadConnected(true);
}

std::optional<GamepadButton> padButton(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return GamepadButton::South;
        case SDL_CONTROLLER_BUTTON_B:
            return GamepadButton::East;
        case SDL_CONTROLLER_BUTTON_X:
            return GamepadButton::West;
        case SDL_CONTROLLER_BUTTON_Y:
            return GamepadButton::North;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_START:
            return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_BACK:
            return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return GamepadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return GamepadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return GamepadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return GamepadButton::DpadRight;
        default:
            return std::nullopt;
    }
}

void padAxis(Input& input, Uint8 axis, Sint16 raw) {
    // Sint16 reaches -32768, which divides to slightly below -1; the clamp brings it back to -1.
    const float v = clamp(raw / 32767.0f, -1.0f, 1.0f);
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            input.feedGamepadAxis(GamepadAxis::LeftX, v);
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
            input.feedGamepadAxis(GamepadAxis::LeftY, -v);
            break;  // up +
        case SDL_CONTROLLER_AXIS_RIGHTX:
            input.feedGamepadAxis(GamepadAxis::RightX, v);
            break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            input.feedGamepadAxis(GamepadAxis::RightY, -v);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            input.feedGamepadAxis(GamepadAxis::LeftTrigger, v);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            input.feedGamepadAxis(GamepadAxis::RightTrigger, v);
            break;
        default:
            break;
    }
}

// A finger's normalised window position in canvas pixels.
Vec2 fingerToCanvas(const SDL_TouchFingerEvent& f, const CanvasMapper& toCanvas) {
    SDL_Window* w = f.windowID ? SDL_GetWindowFromID(f.windowID) : SDL_GetMouseFocus();
    int width = 0, height = 0;
    if (w) SDL_GetWindowSize(w, &width, &height);
    // Also avoids mapping through a window of size zero. A touch at (0.5, 0.5) then gives (640,
    // 360).
    if (width <= 0 || height <= 0) return {f.x * 1280.0f, f.y * 720.0f};  // no window: the canvas
    return toCanvas({f.x * width, f.y * height});
}

}  // namespace

Key keyFromScancode(int sc) {
    // Needs the letters to be contiguous in both enums: SDL_SCANCODE_C is A + 2 and gives Key::C.
    // The digits and F keys below work the same way.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Num1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        // 0 is handled apart because SDL places it after 9, while Key puts Num0 before Num1.
        case SDL_SCANCODE_0:
            return Key::Num0;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return Key::Return;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightControl;
        case SDL_SCANCODE_LALT:
            return Key::LeftAlt;
        case SDL_SCANCODE_RALT:
            return Key::RightAlt;
        case SDL_SCANCODE_LEFT:
            return Key::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return Key::RightArrow;
        case SDL_SCANCODE_UP:
            return Key::UpArrow;
        case SDL_SCANCODE_DOWN:
            return Key::DownArrow;
        default:
            return Key::None;
    }
}

void applySdlEvent(Input& input, const SDL_Event& e, const CanvasMapper& toCanvas) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A repeat would feed the key as down again, undoing releaseAll() for a key still held
            // after focus loss.
            if (e.key.repeat) break;
            if (Key k = keyFromScancode(e.key.keysym.scancode); k != Key::None)
                input.feedKey(k, e.type == SDL_KEYDOWN);
            break;

        // The mouse is the pointer; SDL's copies of touches are skipped (fingers come below).
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            input.feedPointer(toCanvas({float(e.button.x), float(e.button.y)}),
                              e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Vec2 now = toCanvas({float(e.motion.x), float(e.motion.y)});
            // Both ends go through the mapper so the difference comes out in canvas pixels, with
            // any fixed offset cancelled.
            Vec2 before =
                toCanvas({float(e.motion.x - e.motion.xrel), float(e.motion.y - e.motion.yrel)});
            input.feedPointer(now, std::nullopt);
            input.feedPointerMotion(now - before);
            break;
        }

        // The first finger down is the pointer until it lifts.
        case SDL_FINGERDOWN:
            if (g_fingerDown) break;
            g_fingerDown = true;
            g_finger = e.tfinger.fingerId;
            input.feedPointer(fingerToCanvas(e.tfinger, toCanvas), true);
            break;
        case SDL_FINGERMOTION:
            if (g_fingerDown && e.tfinger.fingerId == g_finger) {
                // Read before feedPointer(), which replaces the position at once; swapped, the
                // motion would be zero.
                Vec2 before = input.pointerPosition();
                Vec2 now = fingerToCanvas(e.tfinger, toCanvas);
                input.feedPointer(now, std::nullopt);
                input.feedPointerMotion(now - before);
            }
            break;
        case SDL_FINGERUP:
            if (g_fingerDown && e.tfinger.fingerId == g_finger) {
                g_fingerDown = false;
                input.feedPointer(fingerToCanvas(e.tfinger, toCanvas), false);
            }
            break;

        case SDL_CONTROLLERDEVICEADDED:
            // For this event `which` is a device index; for the removal below it is an instance
            // ID.
            openPad(input, e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (g_pad && e.cdevice.which == g_padId) {
                // The order matters: closing empties g_pad so openPad() can claim another, and
                // feeding false before the loop lets a replacement's true stand.
                closeSdlGameController();
                input.feedGamepadConnected(false);
                // Controllers attached earlier were skipped while g_pad was taken and are not
                // announced again, so they are looked up here.
                for (int i = 0; i < SDL_NumJoysticks() && !g_pad; ++i) openPad(input, i);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (!ourPad(e.cbutton.which)) break;
            if (auto b = padButton(e.cbutton.button))
                input.feedGamepadButton(*b, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (ourPad(e.caxis.which)) padAxis(input, e.caxis.axis, e.caxis.value);
            break;
        case SDL_CONTROLLERSENSORUPDATE:
            if (ourPad(e.csensor.which) && e.csensor.sensor == SDL_SENSOR_ACCEL) {
                // SDL reports the push against gravity in m/s^2 in the controller's frame
                // (x right, y up, z toward the player); the game reads gravity in g as a
                // phone lying in the hands would (x right, y away from the player, z up).
                const float* a = e.csensor.data;
                // Lying level, the controller reports about (0, 9.8, 0), which becomes (0, 0, -1).
                // Signs flip because gravity points opposite to the push; a[2] keeps its sign
                // because its axis is reversed as well.
                input.feedAcceleration(Vec3(-a[0], a[2], -a[1]) / SDL_STANDARD_GRAVITY);
            }
            break;

        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                input.releaseAll();
                // Forgets the tracked finger too, so its later motion and lift are ignored and the
                // next finger down becomes the pointer.
                g_fingerDown = false;
            }
            break;
        default:
            break;
    }
}

// With no controller open this only resets the variables, so a second call has no effect. It does
// not feed a disconnect; the removal branch does that itself.
void closeSdlGameController() {
    if (g_pad) SDL_GameControllerClose(g_pad);
    g_pad = nullptr;
    g_padId = -1;
}

}  // namespace ot
