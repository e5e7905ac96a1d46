// The phone's accelerometer, emulated on a desktop: one of the game's steer modes steers by
// tilting the device, and a desktop has nothing to tilt.
//
// The reading is the direction of gravity in g, as a phone lying flat would report it
// (x to the right, z out of the screen; flat and level reads (0, 0, -1)); steering reads x.
// Sources, first that applies:
//   1. the tilt keys (Left/Right arrows or A/D) ease x toward -maxTilt / +maxTilt at tiltRate,
//      and back toward 0 at the same rate once released;
//   2. the gamepad's right stick, outside its dead zone, sets x = stick x * maxTilt directly;
//   3. a real sensor (a game controller's accelerometer, or the input script's `accel`) is
//      passed through while the keys have eased back to rest and the stick is centred;
//   4. otherwise the emulated tilt (at rest, level).
// The app installs it with Input::setTiltEmulator in live desktop runs; headless runs leave
// it out, so scripted `accel` lines reach the game unchanged.
#pragma once

#include <optional>

#include "platform/base/math.h"

namespace ot {

class Input;

class TiltEmulator {
  public:
    float maxTilt = 0.6f;   // g of sideways tilt at a held key or a full stick
    float tiltRate = 2.0f;  // g per second the keys move the tilt (0 to full in 0.3 s)

    // This frame's reading from the keys and stick of `input` (its state of this frame), or
    // `sensor`, the latest real reading if any; dt in seconds of real time.
    Vec3 update(const Input& input, std::optional<Vec3> sensor, float dt);
    float tiltX() const { return x_; }  // the keys' eased tilt, g

  private:
    float x_ = 0;
};

}  // namespace ot
