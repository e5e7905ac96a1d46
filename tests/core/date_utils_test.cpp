/*
 * Checks the millisecond and second readings, first against an injected clock and then against the
 * system's.
 */
#include "core/date_utils.h"

#include <gtest/gtest.h>

#include "platform/base/clock.h"

namespace {

using ot::DateUtils;

class DateUtilsTest : public ::testing::Test {
  protected:
    // The injected clock refers to a local of the test, so it must be gone before the next one.
    void TearDown() override { ot::setWallClock(nullptr); }
};

TEST_F(DateUtilsTest, ReadsTheInjectedWallClock) {
    double now = 1700000000123.75;
    ot::setWallClock([&] { return now; });
    EXPECT_EQ(DateUtils::getCurSystmeTimeStamp(), 1700000000123.75);
    EXPECT_EQ(DateUtils::getCurSystmeTimeSeconds(), 1700000000);
    now += 1000;  // one second later
    EXPECT_EQ(DateUtils::getCurSystmeTimeStamp() - 1700000000123.75, 1000.0);
    // 4102444800999 ms gives 4102444800 s: the fraction is dropped, not rounded.
    now = 4102444800999.0;  // 2100-01-01, past the 32-bit limit
    EXPECT_EQ(DateUtils::getCurSystmeTimeSeconds(), 4102444800);
}

TEST_F(DateUtilsTest, SystemClockIsMillisecondsSinceTheEpoch) {
    double ms = DateUtils::getCurSystmeTimeStamp();
    EXPECT_GT(ms, 1.6e12);  // after 2020
    EXPECT_LT(ms, 4.1e12);  // before 2100
}

}  // namespace
