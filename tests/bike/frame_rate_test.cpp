// The same keyboard ride at 30, 60, 144 and 240 frames a second: the shipped bike, the rider
// controls and the cockpit effects, with the same keys at the same moments of game time. The
// steering command, the camera's and the handlebar's lean, the sideways speed and the moment a
// held wheelie tips over agree with the 60 frames a second ride to within a frame's worth.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "keyboard_ride.h"
#include "rider_rig.h"

namespace ot::test {
namespace {

struct Figures {
    float steerPeak = 0;    // largest steering command while D is held
    float cameraLean = 0;   // the camera's lean at the end of the hold, degrees
    float barTurn = 0;      // the handlebar's turn at the end of the hold, degrees
    float sideSpeed = 0;    // the bike's sideways speed at the end of the hold
    double wheelieEnd = 0;  // seconds from Left Shift down to the ride's end
};

// Auto throttle from the start; D held from 2 s to 3.5 s; Left Shift from 6 s until the
// wheelie tips the bike over.
Figures ride(float dt) {
    KeyboardRide r(dt);
    Figures f;
    r.rideTo(2.0);
    r.key(Key::D, true);
    r.rideTo(3.5, [&] { f.steerPeak = std::max(f.steerPeak, r.bike->steerInput); });
    f.cameraLean = angleOf(r.headLean->localRotation());
    f.barTurn = angleOf(r.handlebar->localRotation());
    f.sideSpeed = r.sideSpeed();
    r.key(Key::D, false);
    r.rideTo(6.0);
    EXPECT_GT(r.bike->currentSpeed, 50.0f) << "fast enough for a wheelie";
    const double pressed = Time::time();
    r.key(Key::LeftShift, true);
    // The ride's end stops the clock 3 s later: frames are counted, not seconds.
    for (int i = 0; i < static_cast<int>(10 / dt) && r.manager->IsGameRunning(); ++i) r.w.frame(dt);
    EXPECT_FALSE(r.manager->IsGameRunning()) << "the wheelie never tipped over";
    f.wheelieEnd = Time::time() - pressed;
    return f;
}

TEST(FrameRate, TheSameKeysRideTheSameAt30To240FramesASecond) {
    const Figures base = ride(1.0f / 60);
    // The figures of the ride as tuned: full steering, a lean of a few degrees, and the
    // wheelie's 0.3 s start, 0.8 s lift to 28 degrees and 22 degrees more at 6 a second.
    EXPECT_NEAR(base.steerPeak, 1.0f, 1e-3f);
    EXPECT_NEAR(base.cameraLean, 5.7f, 0.2f);
    // Its start, lift and death angle each land on a frame: up to about three frames late.
    const double tuned = 0.3 + 0.8 + 22.0 / 6;
    EXPECT_GE(base.wheelieEnd, tuned - 1e-3);
    EXPECT_LE(base.wheelieEnd, tuned + 3.5 / 60);

    for (const float fps : {30.0f, 144.0f, 240.0f}) {
        SCOPED_TRACE(fps);
        const float dt = 1.0f / fps;
        const Figures f = ride(dt);
        // A frame's worth: of the coarser of the two rides.
        const float frame = std::max(dt, 1.0f / 60);
        EXPECT_NEAR(f.steerPeak, base.steerPeak, 1e-3f);
        EXPECT_NEAR(f.cameraLean, base.cameraLean, 0.3f * frame * 60);
        EXPECT_NEAR(f.barTurn, base.barTurn, 0.14f * frame * 60);
        EXPECT_NEAR(f.sideSpeed, base.sideSpeed, std::fabs(base.sideSpeed) * 0.05f);
        EXPECT_NEAR(f.wheelieEnd, base.wheelieEnd, 3.5 * frame);
    }
}

// The steering buttons' and wheel's ease toward the value they pass: at the default steering
// speed half the way every 1/60 s (after 0.1 s at 1 - 0.5^6), at any frame rate.
TEST(FrameRate, OnScreenSteeringEasesTheSameAtAnyFrameRate) {
    for (const float fps : {30.0f, 60.0f, 144.0f, 240.0f}) {
        SCOPED_TRACE(fps);
        RiderRig rig([] { prefs().setInt("SteerMode", 1); });
        ASSERT_EQ(rig.bike->steerSpeed, 30.0f);
        const int frames = static_cast<int>(std::lround(0.1f * fps));
        for (int i = 0; i < frames; ++i) {
            rig.engine.step(1 / fps);
            rig.controls->Steer(1);  // as the held control does, with the frame's time
        }
        EXPECT_NEAR(rig.bike->steerInput, 1 - std::pow(0.5f, frames * 60 / fps), 1e-4f);
    }
}

}  // namespace
}  // namespace ot::test
