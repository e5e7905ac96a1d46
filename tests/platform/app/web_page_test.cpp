#include "platform/app/web_page.h"

#include <gtest/gtest.h>

namespace ot {
namespace {

struct CanvasCase {
    const char* what;
    double cssW, cssH, ratio;
    int w, h;
};

TEST(CanvasPixels, FollowThePageAndItsPixelRatioWithinTheCaps) {
    const CanvasCase cases[] = {
        {"a desktop page at ratio 1", 1280, 720, 1.0, 1280, 720},
        {"a phone at 2x", 915, 412, 2.0, 1830, 824},
        // 2.6 would be 2379 x 1071: the ratio is capped at 2.
        {"a phone at 2.6x", 915, 412, 2.6, 1830, 824},
        // A large screen at 2x would be 3840 x 2160: the pixels are capped, the aspect kept.
        {"a 4K page", 1920, 1080, 2.0, 1920, 1080},
        {"a zoomed-out page", 1000, 500, 0.5, 500, 250},
        {"no ratio reported", 800, 400, 0.0, 800, 400},
        {"a hidden canvas", 0, 0, 2.0, 1, 1},
    };
    for (const CanvasCase& c : cases) {
        const CanvasPixels px = canvasPixels(c.cssW, c.cssH, c.ratio);
        EXPECT_EQ(px.width, c.w) << c.what;
        EXPECT_EQ(px.height, c.h) << c.what;
        EXPECT_LE(double(px.width) * px.height, kMaxCanvasPixels + 4) << c.what;
    }
}

}  // namespace
}  // namespace ot
