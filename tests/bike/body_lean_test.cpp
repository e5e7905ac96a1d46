// The shipped bike's body: it leans into every turn however long the ride has gone on, and a
// wheelie held too long leaves the rider over backwards until a revive puts the bike level.
#include <gtest/gtest.h>

#include "keyboard_ride.h"

namespace ot::test {
namespace {

constexpr float kAt60 = 1.0f / 60;  // frame time

TEST(BodyLean, LeansIntoATurnEarlyAndLateInTheRide) {
    for (const double at : {2.0, 25.0}) {
        SCOPED_TRACE(at);
        KeyboardRide r(kAt60);
        r.rideTo(at);
        EXPECT_LT(r.lean(), 0.01f) << "upright riding straight";
        r.key(Key::D, true);
        r.rideTo(at + 0.5);
        EXPECT_GT(r.lean(), 3.0f);
        r.key(Key::D, false);
        r.rideTo(at + 2.5);
        EXPECT_LT(r.lean(), 0.5f) << "upright again";
    }
}

TEST(BodyLean, AWheelieDeathLateInTheRideLeavesTheRiderOverBackwardsUntilARevive) {
    KeyboardRide r(kAt60);
    r.rideTo(25);
    r.key(Key::LeftShift, true);
    for (int i = 0; i < 600 && r.manager->IsGameRunning(); ++i) r.w.frame(kAt60);
    ASSERT_FALSE(r.manager->IsGameRunning()) << "the wheelie never tipped over";
    r.key(Key::LeftShift, false);

    // From the death frame through the crash's seconds: over backwards, looking back down the
    // road.
    float leastTilt = 180, mostAhead = -1;
    for (int i = 0; i < 240; ++i) {
        leastTilt = std::min(leastTilt, r.tilt());
        mostAhead = std::max(mostAhead, r.camera->forward().z);
        r.w.frame(kAt60);
    }
    EXPECT_GT(leastTilt, 170.0f);
    EXPECT_LT(mostAhead, 0.0f);

    NotificationCenter::GetInstance().Emit(Event::OnGameRevive, {});
    r.w.frame(kAt60);
    EXPECT_TRUE(r.manager->IsGameRunning());
    EXPECT_LT(r.tilt(), 0.01f) << "the revive puts the bike level";
    EXPECT_GT(r.camera->forward().z, 0.9f);
    r.key(Key::D, true);
    r.rideTo(Time::time() + 0.5);
    EXPECT_GT(r.lean(), 3.0f) << "and it leans again";
}

}  // namespace
}  // namespace ot::test
