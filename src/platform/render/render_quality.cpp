#include "platform/render/render_quality.h"

#include <algorithm>
#include <array>

namespace ot {

RenderQuality renderQualityFor(int level, bool softwareRasteriser) {
    // scene scale (on a GPU), view distance, far forms
    static constexpr std::array<RenderQuality, 6> kLevels{{
        {0.80f, 0.85f, 0.75f},  // Low, the default
        {0.85f, 0.90f, 0.85f},  // Low+
        {0.90f, 1.00f, 1.00f},  // Medium-
        {1.00f, 1.10f, 1.25f},  // Medium
        {1.00f, 1.20f, 1.50f},  // Medium+
        {1.00f, 1.35f, 2.00f},  // High
    }};
    RenderQuality q =
        kLevels[static_cast<size_t>(std::clamp(level, 0, static_cast<int>(kLevels.size()) - 1))];
    if (softwareRasteriser) q.sceneScale = 1.0f;
    return q;
}

}  // namespace ot
