// A phone's motion sensor as the game's tilt reading.
//
// Browsers report `accelerationIncludingGravity` in m/s² along the device's own axes in its
// natural (portrait) orientation: x to the right, y to the top, z out of the screen, and the
// push that holds the device up, so a phone lying flat reads (0, 0, +9.81). The game reads
// the direction of gravity in g along the screen as the player sees it (tilt_emulator.h:
// flat and level reads (0, 0, -1), steering reads x), so the reading is negated, scaled and
// turned by the screen's rotation (90 in the usual landscape, 270 in the other).
#pragma once

#include "platform/base/math.h"

namespace ot {

inline constexpr float kStandardGravity = 9.80665f;  // m/s² in one g

// The game's reading for `accelerationIncludingGravity` (m/s², device axes) on a screen
// turned `screenAngleDegrees` counter-clockwise from the device's natural orientation
// (a multiple of 90; other values are taken to the nearest).
Vec3 tiltFromDeviceMotion(Vec3 accelerationIncludingGravity, int screenAngleDegrees);

}  // namespace ot
