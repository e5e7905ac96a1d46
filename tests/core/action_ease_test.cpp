/*
 * Compares the easing curves with values worked out by hand, within a small tolerance in the
 * middle and exactly at the ends.
 */
#include "core/action_ease.h"

#include <gtest/gtest.h>

namespace {

using ot::ActionEase;

TEST(ActionEaseTest, CurvesGiveTheirKnownValues) {
    struct Case {
        const char* name;
        float got, expected;
    };
    // Sine in at 0.5 is 1 - cos(45°), about 0.2929. The out power uses the inverse exponent:
    // 0.25^(1/2) = 0.5 and 0.5^(1/0.5) = 0.25.
    const Case cases[] = {
        {"easeSineIn(0.5)", ActionEase::easeSineIn(0.5f), 0.29289323f},
        {"easeSineOut(0.5)", ActionEase::easeSineOut(0.5f), 0.70710677f},
        {"easeIn(2, 0.5)", ActionEase::easeIn(2.f, 0.5f), 0.25f},
        {"easeOut(2, 0.25)", ActionEase::easeOut(2.f, 0.25f), 0.5f},
        {"easeIn(3, 1)", ActionEase::easeIn(3.f, 1.f), 1.f},
        {"easeOut(0.5, 0.5)", ActionEase::easeOut(0.5f, 0.5f), 0.25f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.expected, 1e-6f) << c.name;
}

TEST(ActionEaseTest, SineCurvesKeepTheEndsExactly) {
    for (float end : {0.f, 1.f}) {
        EXPECT_EQ(ActionEase::easeSineIn(end), end);
        EXPECT_EQ(ActionEase::easeSineOut(end), end);
    }
}

}  // namespace
