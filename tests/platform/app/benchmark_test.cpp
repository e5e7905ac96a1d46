// The benchmark's 1% low: the frame rate of the slowest hundredth of the frames, which a
// median or a single percentile frame hides.
#include <gtest/gtest.h>

#include <vector>

#include "platform/app/benchmark.h"

namespace ot {
namespace {

std::vector<double> frames(std::initializer_list<std::pair<int, double>> runs) {
    std::vector<double> v;
    for (auto [count, ms] : runs) v.insert(v.end(), static_cast<size_t>(count), ms);
    return v;
}

TEST(Benchmark, OnePercentLowIsTheRateOfTheSlowestHundredth) {
    struct Case {
        const char* what;
        std::vector<double> frameMs;
        double fps;
    } cases[] = {
        // The p99 frame is a smooth 4 ms; the slowest ten of a thousand are what a player feels.
        {"ten stutters in a thousand", frames({{990, 4}, {10, 20}}), 50},
        {"two kinds of stutter", frames({{990, 4}, {5, 10}, {5, 30}}), 50},
        {"the stutters in any order",
         [] {
             std::vector<double> v = frames({{10, 20}, {990, 4}});
             std::swap(v[3], v[700]);
             return v;
         }(),
         50},
        {"under a hundred frames: the slowest one", frames({{50, 5}, {1, 25}}), 40},
        {"even frames", frames({{300, 8}}), 125},
        {"no frames", {}, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(onePercentLowFps(c.frameMs), c.fps, 1e-9) << c.what;
}

}  // namespace
}  // namespace ot
