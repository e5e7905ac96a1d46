// The bike's sideways motion on the keyboard: a short tap moves it a small, set part of a lane
// and it stops there; while the steering is held nothing holds it back but the body's drag.
#include <gtest/gtest.h>

#include <cmath>

#include "core/cfg_mgr.h"
#include "keyboard_ride.h"

namespace ot::test {
namespace {

constexpr float kTapFrame = 1.0f / 60;
constexpr float kTapLane = 4.5f;  // the road's lane width

float sideOf(const KeyboardRide& r) {
    return r.bike->transform().position().x;
}

TEST(SideSettle, ATapMovesTheBikeAPartOfALaneAndItStops) {
    KeyboardRide r(kTapFrame);
    r.rideTo(4);
    const float from = sideOf(r);
    r.key(Key::D, true);
    for (int i = 0; i < 6; ++i) r.w.frame(kTapFrame);
    r.key(Key::D, false);
    // The keys' axis eases back to 0; from then on no steering is commanded.
    for (int i = 0; i < 60 && r.bike->steerInput != 0; ++i) r.w.frame(kTapFrame);
    ASSERT_EQ(r.bike->steerInput, 0.0f);
    const float peak = std::fabs(r.sideSpeed());
    ASSERT_GT(peak, 0.5f) << "the tap moved the bike";
    r.rideTo(Time::time() + 0.5);
    EXPECT_LT(std::fabs(r.sideSpeed()), 0.05f * peak) << "settled within half a second";
    const float settled = sideOf(r) - from;
    r.rideTo(Time::time() + 5);
    const float moved = sideOf(r) - from;
    EXPECT_GT(moved, 0.1f * kTapLane);
    EXPECT_LT(moved, 0.5f * kTapLane);
    EXPECT_NEAR(moved, settled, 0.05f * kTapLane) << "and it stays where it stopped";
}

// Held, the steering pushes as it always did: the sideways speed grows as the push and the
// body's drag alone make it (v <- (v + a dt) / (1 + drag dt) every step).
TEST(SideSettle, HeldSteeringIsHeldBackOnlyByTheDrag) {
    constexpr float kStep = 0.02f;  // one fixed step a frame
    KeyboardRide r(kStep);
    r.rideTo(1);
    ASSERT_EQ(r.sideSpeed(), 0.0f);
    const float command = 0.25f;
    r.w.input.feedAxisOverride("Horizontal", command);  // the keyboard's command: 0.25
    const float sideAcc = (*CfgMgr::getInstance().GetMotoBikeData(1))["sideAcc"].get<float>();
    const float push = kStep * sideAcc * command * 10 * BikeController::DeltaTimeFactor;
    r.w.frame(kStep);  // the controls write the command after this frame's step
    float expected = 0;
    for (int i = 0; i < 50; ++i) {
        r.w.frame(kStep);
        ASSERT_FLOAT_EQ(r.bike->steerInput, command);
        expected =
            (expected + push / content::kBikeMass * kStep) / (1 + content::kBikeDrag * kStep);
    }
    EXPECT_NEAR(r.sideSpeed(), expected, 0.01f * expected);
}

}  // namespace
}  // namespace ot::test
