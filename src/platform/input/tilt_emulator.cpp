/*
 * Turns held keys, the right stick or a real sensor into one gravity reading per call, with x_
 * carrying the keys' tilt between calls.
 */
#include "platform/input/tilt_emulator.h"

#include <cmath>

#include "platform/input/input.h"

namespace ot {

namespace {
// Gravity seen by a level phone turned sideways so that it reads `x`.
Vec3 flatTilted(float x) {
    // Keeps the length at 1 for x within -1..1: x = 0.6 gives z = -0.8. Beyond that, max()
    // prevents a negative square root.
    return {x, 0.0f, -std::sqrt(std::max(0.0f, 1.0f - x * x))};
}
}  // namespace

Vec3 TiltEmulator::update(const Input& input, std::optional<Vec3> sensor, float dt) {
    float target = 0;
    if (input.getKey(Key::RightArrow) || input.getKey(Key::D)) target += maxTilt;
    if (input.getKey(Key::LeftArrow) || input.getKey(Key::A)) target -= maxTilt;
    x_ = moveTowards(x_, target, tiltRate * dt);
    if (target != 0 || x_ != 0) return flatTilted(x_);
    float stick = input.gamepadAxis(GamepadAxis::RightX);
    if (std::fabs(stick) >= Input::kStickDeadZone)
        return flatTilted(clamp(stick, -1.0f, 1.0f) * maxTilt);
    if (sensor) return *sensor;
    return flatTilted(0);
}

}  // namespace ot
