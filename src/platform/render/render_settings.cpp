/*
 * Holds the one settings object that scenes write and the renderer reads, and the fog law used for
 * culling.
 */
#include "platform/render/render_settings.h"

namespace ot {

RenderSettings& renderSettings() {
    static RenderSettings settings;
    return settings;
}

float fogFactor(const RenderSettings& s, float d) {
    switch (s.fogMode) {
    case FogMode::Linear:
        // At the default 60 and 650, depth 355 gives 0.5; an empty range steps at fogEnd instead
        // of dividing by zero.
        return s.fogEnd > s.fogStart ? clamp01((d - s.fogStart) / (s.fogEnd - s.fogStart))
                                     : (d >= s.fogEnd ? 1.0f : 0.0f);
    case FogMode::Exponential:
        return 1.0f - std::exp(-s.fogDensity * d);
    case FogMode::ExponentialSquared: {
        float x = s.fogDensity * d;
        return 1.0f - std::exp(-x * x);
    }
    default:
        return 0.0f;
    }
}

}  // namespace ot
