// The bike on a clear road: the speed cap (also raised by a wheelie), the dashboard, the
// tuning of mass and drag against the bike table, the distance count.
#include <gtest/gtest.h>

#include <cmath>

#include "../ride/ride_world.h"
#include "bike/wheelie.h"
#include "core/cfg_mgr.h"
#include "platform/render/text_mesh.h"

namespace ot::test {
namespace {

constexpr float kStep = 0.02f;  // one fixed step per frame: every step is observed

float tableTopSpeed(int bike) {
    const nlohmann::json* row = CfgMgr::getInstance().GetMotoBikeData(bike + 1);
    return row ? (*row)["maxSpeed"].get<float>() : 0.0f;
}

class FullThrottle : public ::testing::TestWithParam<int> {};

// Every bike of the table reaches exactly its top speed on full throttle and never passes it;
// the dashboard then shows the top speed's integer part.
TEST_P(FullThrottle, ReachesItsTableTopSpeedAndNeverPassesIt) {
    const int index = GetParam();
    RideWorld w;
    GameManager& m = w.addManager();
    BikeController& bike = w.addBike(index);
    w.frame(kStep);
    const float top = tableTopSpeed(index);
    ASSERT_GT(top, 0.0f);
    EXPECT_EQ(bike.maxSpeed, top);

    bike.isThrottle = true;
    int framesAtTop = 0;
    for (int i = 0; i < 20 * 50 && framesAtTop < 50; ++i) {
        w.frame(kStep);
        ASSERT_LE(bike.currentSpeed, top) << "step " << i;
        if (bike.currentSpeed == top) ++framesAtTop;
    }
    EXPECT_EQ(framesAtTop, 50) << "held at the top speed";
    EXPECT_EQ(m.CurrentSpeed(), top);
    EXPECT_EQ(bike.speedText->text, std::to_string(static_cast<int>(top)) + " KM ");
}

INSTANTIATE_TEST_SUITE_P(Bikes, FullThrottle, ::testing::Range(0, content::kBikeCount));

// The first bike's acceleration and the body's mass and drag put it at 100 after 6 to 8
// seconds of full throttle; the last bike is clearly quicker.
TEST(BikeTuning, FirstBikeReachesAHundredInSixToEightSeconds) {
    auto timeTo100 = [](int index) {
        RideWorld w;
        w.addManager();
        BikeController& bike = w.addBike(index);
        w.frame(kStep);
        bike.isThrottle = true;
        for (int i = 1; i <= 20 * 50; ++i) {
            w.frame(kStep);
            if (bike.currentSpeed >= 100) return i * kStep;
        }
        return 1e9f;
    };
    const float first = timeTo100(0);
    EXPECT_GE(first, 6.0f);
    EXPECT_LE(first, 8.0f);
    EXPECT_LT(timeTo100(content::kBikeCount - 1), first - 1.5f);
}

// A wheelie lifts the cap by 10%; once it ends the throttle stays off until the speed is back
// at the table's top, then it is given back with the table's limit.
TEST(BikeSpeedCap, WheelieRaisesTheCapByATenthUntilTheSpeedIsBackDown) {
    RideWorld w;
    w.addManager();
    BikeController& bike = w.addBike(0);
    // The test holds the wheelie flag itself: the bike's wheelie would drop it below its speed.
    bike.sceneObject().getComponentInChildren<Wheelie>()->setEnabled(false);
    w.frame(kStep);
    const float top = tableTopSpeed(0);
    bike.isThrottle = true;
    bike.isWheelie = true;
    ASSERT_TRUE(w.frameUntil([&] { return bike.currentSpeed == top * 1.1f; }, 20 * 50, kStep));
    EXPECT_EQ(bike.maxSpeed, top * 1.1f);

    bike.isWheelie = false;
    w.frame(kStep);
    EXPECT_FALSE(bike.isThrottle) << "still above the table's top speed";
    EXPECT_EQ(bike.maxSpeed, top * 1.1f);
    ASSERT_TRUE(w.frameUntil([&] { return bike.isThrottle; }, 20 * 50, kStep));
    EXPECT_EQ(bike.maxSpeed, top);
    EXPECT_LE(bike.currentSpeed, top);
}

// Without throttle the push keeps its base term; braking only lowers the throttle term faster,
// and the speed falls through drag alone.
TEST(BikeSpeedCap, ReleasedThrottleAndBrakeOnlySlowTheBikeThroughDrag) {
    RideWorld w;
    w.addManager(1000);  // no countdown coast-down within the test
    BikeController& bike = w.addBike(0);
    w.frame(kStep);
    bike.isThrottle = true;
    ASSERT_TRUE(w.frameUntil([&] { return bike.currentSpeed == bike.maxSpeed; }, 20 * 50, kStep));
    const float floor = bike.moveSpeed * BikeController::DeltaTimeFactor;

    bike.isThrottle = false;
    bike.isBrake = true;
    w.frames(50 * 5, kStep);
    EXPECT_LE(bike.speedFactor, floor) << "the brake takes the throttle term down";
    EXPECT_GT(bike.speedFactor,
              floor - bike.moveSpeed * BikeController::DeltaTimeFactor * kStep * 10);
    const float slowed = bike.currentSpeed;
    EXPECT_LT(slowed, bike.maxSpeed);
    w.frames(50 * 20, kStep);
    EXPECT_GT(bike.currentSpeed, 20.0f) << "the base push never stops";
    EXPECT_LT(bike.currentSpeed, slowed);
}

// The distance is the whole path, sideways movement included; the path ridden in the
// coast-down after the countdown counts too (the whole metres are passed on at the next step
// that is not coasting, after a revive).
TEST(BikeDistance, CountsTheWholePathSidewaysAndCoastingIncluded) {
    RideWorld w;
    w.addManager();
    BikeController& bike = w.addBike(0);
    w.frame(kStep);
    const Vec3 start = bike.transform().position();
    bike.steerInput = 0.3f;
    w.frames(100, kStep);
    const Vec3 end = bike.transform().position();
    ASSERT_GT(std::fabs(end.x - start.x), 5.0f);
    EXPECT_GE(bike.Distance(), std::floor(end.z - start.z) + 1) << "longer than the way ahead";

    bike.steerInput = 0;
    bike.DiedByTimeNotEnough(true);
    const float before = bike.Distance();
    const float zBefore = bike.transform().position().z;
    w.frames(50, kStep);
    const float coasted = bike.transform().position().z - zBefore;
    ASSERT_GT(coasted, 1.0f);
    bike.DiedByTimeNotEnough(false);
    w.frame(kStep);
    EXPECT_GE(bike.Distance(), std::floor(before + coasted));
}

}  // namespace
}  // namespace ot::test
