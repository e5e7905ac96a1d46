// The quality levels: each one up sees at least as far and as finely as the one below, the
// software rasteriser keeps the scene at full size, and out-of-range levels clamp.
#include <gtest/gtest.h>

#include "platform/render/render_quality.h"

namespace ot {
namespace {

TEST(RenderQuality, LevelsRiseAndTheSoftwareRasteriserKeepsFullSize) {
    for (int level = 1; level < 6; ++level) {
        const RenderQuality below = renderQualityFor(level - 1, false);
        const RenderQuality q = renderQualityFor(level, false);
        EXPECT_GE(q.sceneScale, below.sceneScale) << level;
        EXPECT_GE(q.viewDistance, below.viewDistance) << level;
        EXPECT_GE(q.farForms, below.farForms) << level;
    }
    EXPECT_LT(renderQualityFor(0, false).sceneScale, 1.0f);
    EXPECT_LT(renderQualityFor(0, false).viewDistance, renderQualityFor(5, false).viewDistance);
    for (int level = 0; level < 6; ++level) {
        const RenderQuality gpu = renderQualityFor(level, false);
        const RenderQuality cpu = renderQualityFor(level, true);
        EXPECT_EQ(cpu.sceneScale, 1.0f) << level;
        EXPECT_EQ(cpu.viewDistance, gpu.viewDistance) << level;
        EXPECT_EQ(cpu.farForms, gpu.farForms) << level;
    }
    EXPECT_EQ(renderQualityFor(-3, false).viewDistance, renderQualityFor(0, false).viewDistance);
    EXPECT_EQ(renderQualityFor(9, false).viewDistance, renderQualityFor(5, false).viewDistance);
}

}  // namespace
}  // namespace ot
