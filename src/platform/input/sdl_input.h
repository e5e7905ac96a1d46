// Turns SDL events into input feeds: keys by scancode (the key's place on the keyboard, so
// WASD stays WASD on any layout), the mouse and the first finger of a touch screen as the
// pointer, one game controller (buttons, sticks, triggers and its accelerometer) and focus
// loss (everything released).
//
// The app opens SDL with its game-controller subsystem and hands every event here. The first
// controller connected is opened and used; its accelerometer, if it has one, is switched on
// and reported through Input::feedAcceleration (see tilt_emulator.h for the reading's axes).
#pragma once

#include <functional>

#include "platform/base/math.h"
#include "platform/input/input.h"

union SDL_Event;

namespace ot {

// Window pixels to reference-canvas pixels (1280 x 720, top-left 0,0); the app knows the
// window's size and letterbox.
using CanvasMapper = std::function<Vec2(Vec2 windowPixels)>;

void applySdlEvent(Input& input, const SDL_Event& event, const CanvasMapper& toCanvas);

// The game's key for an SDL scancode, Key::None for keys it has no name for.
Key keyFromScancode(int scancode);

// Closes the controller opened for the game (at shutdown, before SDL_Quit).
void closeSdlGameController();

}  // namespace ot
