// The best distance: saved during the ride, only when the ride's distance beats it.
#include <gtest/gtest.h>

#include <limits>

#include "ride_world.h"

namespace ot::test {
namespace {

TEST(BestDistance, AnEqualDistanceIsNotABest) {
    RideWorld w;
    GameManager& m = w.addManager();
    // No frame is stepped in this test, so the comparison and the save must both happen inside the
    // Distance call.
    m.Distance(0);
    EXPECT_FALSE(prefs().typeOf(PrefKey::MaxDistance.name)) << "0 does not beat the empty best";
    m.Distance(1);
    EXPECT_EQ(readPref(PrefKey::MaxDistance), 1.0f);
}

TEST(BestDistance, ARideWritesItOnlyOnceItPassesTheOldBest) {
    RideWorld w;
    // Must follow the RideWorld constructor, which empties the store, and precede the first frame,
    // after which the manager holds 60.
    writePref(PrefKey::MaxDistance, 60.0f);
    GameManager& m = w.addManager();
    BikeController& bike = w.addBike();
    w.frame();
    EXPECT_EQ(m.MaxDistance(), 60.0f);

    bike.isThrottle = true;
    // Stops at the first frame on 30 or more, still short of 60, so the stored best must be
    // untouched.
    ASSERT_TRUE(w.frameUntil([&] { return m.Distance() >= 30; }, 1200));
    EXPECT_EQ(readPref(PrefKey::MaxDistance), 60.0f);
    ASSERT_TRUE(w.frameUntil([&] { return m.Distance() >= 90; }, 1200));
    EXPECT_EQ(readPref(PrefKey::MaxDistance), m.Distance());
    EXPECT_EQ(m.MaxDistance(), m.Distance());
    EXPECT_EQ(m.Distance(), bike.Distance()) << "the bike passes its whole metres on";
}

// Coin sums stop at the largest balance instead of wrapping to a negative one.
TEST(CoinTotal, StopsAtTheLargestBalance) {
    constexpr int kMost = std::numeric_limits<int>::max();
    RideWorld w;
    writePref(PrefKey::Coins, kMost - 2);
    GameManager& m = w.addManager();
    m.CurRoundScore(kMost - 1);
    m.OnAddScore(5);
    EXPECT_EQ(m.totalScore, kMost);
    EXPECT_EQ(readPref(PrefKey::Coins), kMost);
    EXPECT_EQ(m.CurRoundScore(), kMost);
    m.AddScore(kMost);
    EXPECT_EQ(readPref(PrefKey::Coins), kMost);
}

}  // namespace
}  // namespace ot::test
