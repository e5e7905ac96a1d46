#include "core/frame_rate.h"

#include <cmath>

#include "platform/base/math.h"

namespace ot {

float easeOver(float perFrame, float dt) {
    const double share = clamp01(perFrame);
    if (share >= 1) return 1;
    if (!(dt > 0)) return 0;
    // What is left shrinks by (1 - share) per tuned frame: over dt, by that to the power of
    // the tuned frames dt is worth.
    return static_cast<float>(1 - std::pow(1 - share, static_cast<double>(tunedFrames(dt))));
}

}  // namespace ot
