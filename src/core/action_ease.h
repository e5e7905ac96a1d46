// Four easing curves over a progress value dt (usually 0..1), in single precision.
#pragma once

namespace ot {

class ActionEase {
  public:
    // Names of the curves.
    enum class EaseType { None = 0, EaseIn = 1, EaseOut = 2, EaseSineIn = 3, EaseSineOut = 4 };

    // dt raised to the power rate.
    static float easeIn(float rate, float dt);
    // dt raised to the power 1 / rate.
    static float easeOut(float rate, float dt);
    // 1 - cos(dt * pi / 2); exactly 0 and 1 map to themselves.
    static float easeSineIn(float dt);
    // sin(dt * pi / 2); exactly 0 and 1 map to themselves.
    static float easeSineOut(float dt);
};

}  // namespace ot
