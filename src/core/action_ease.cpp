/*
 * Shapes progress with power and sine curves; nothing is clamped or stored.
 */
#include "core/action_ease.h"

#include <cmath>

#include "platform/base/math.h"

namespace ot {

float ActionEase::easeIn(float rate, float dt) {
    return std::pow(dt, rate);
}

float ActionEase::easeOut(float rate, float dt) {
    // Rate 2 turns 0.25 into 0.5, where easeIn gives 0.0625.
    return std::pow(dt, 1.f / rate);
}

float ActionEase::easeSineIn(float dt) {
    if (dt == 0.f || dt == 1.f) return dt;
    return 1.f - std::cos(dt * kPi / 2.f);
}

float ActionEase::easeSineOut(float dt) {
    if (dt == 0.f || dt == 1.f) return dt;
    return std::sin(dt * kPi / 2.f);
}

}  // namespace ot
