// The rider controls through the real engine and input: the keyboard's automatic throttle and
// brake, unknown stored modes, the control groups each mode shows, and the controls staying
// hidden over a dead ride.
#include <gtest/gtest.h>

#include "rider_rig.h"

namespace ot::test {
namespace {

TEST(InputSystem, KeyboardAutoThrottleLetsGoOneFrameAfterTheBrake) {
    RiderRig rig([] {
        prefs().setInt("UseKeyboard", 1);
        prefs().setInt("ThrottleMode", 0);
    });
    ASSERT_TRUE(rig.controls->useKeyboard);
    rig.step();
    EXPECT_TRUE(rig.bike->isThrottle);
    EXPECT_FALSE(rig.bike->isBrake);

    rig.input.feedKey(Key::S, true);
    rig.step();
    EXPECT_TRUE(rig.bike->isBrake);
    EXPECT_TRUE(rig.bike->isThrottle);  // still from the brake of the frame before
    rig.step();
    EXPECT_FALSE(rig.bike->isThrottle);

    rig.input.feedKey(Key::S, false);
    rig.step();
    EXPECT_FALSE(rig.bike->isBrake);
    EXPECT_FALSE(rig.bike->isThrottle);
    rig.step();
    EXPECT_TRUE(rig.bike->isThrottle);
}

TEST(InputSystem, UnknownStoredSteerModeKeepsTheCurrentOne) {
    RiderRig rig([] { prefs().setInt("SteerMode", 2); });
    ASSERT_EQ(rig.controls->steerMode, SteerMode::SteeringWheel);
    for (int stored : {3, -1, 7}) {
        SCOPED_TRACE(stored);
        prefs().setInt("SteerMode", stored);
        rig.controls->UpdateSettings();
        EXPECT_EQ(rig.controls->steerMode, SteerMode::SteeringWheel);
        EXPECT_TRUE(rig.steeringWheel->activeSelf());
    }
    prefs().setInt("SteerMode", 1);
    rig.controls->UpdateSettings();
    EXPECT_EQ(rig.controls->steerMode, SteerMode::Buttons);
}

TEST(InputSystem, UpdateSettingsShowsTheGroupsOfTheMode) {
    struct Case {
        const char* name;
        bool keyboard;
        int steerMode;
        // controlsParent, steerButtons, steeringWheel, throttleRight, throttleSide
        bool parent, buttons, wheel, right, side;
    };
    // With the keyboard only the parent changes: the groups keep the pattern set beforehand
    // (all shown here).
    const Case cases[] = {
        {"keyboard", true, 1, false, true, true, true, true},
        {"accelerometer", false, 0, true, false, false, false, true},
        {"buttons", false, 1, true, true, false, true, false},
        {"steering wheel", false, 2, true, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int throttle : {0, 1}) {  // the throttle mode never changes the groups
            SCOPED_TRACE(throttle);
            RiderRig rig;
            for (SceneObject* g : {rig.controlsParent, rig.steerButtons, rig.steeringWheel,
                                   rig.throttleRight, rig.throttleSide})
                g->setActive(true);
            prefs().setInt("SteerMode", c.steerMode);
            prefs().setInt("ThrottleMode", throttle);
            rig.controls->useKeyboard = c.keyboard;
            rig.controls->UpdateSettings();
            EXPECT_EQ(rig.controlsParent->activeSelf(), c.parent);
            EXPECT_EQ(rig.steerButtons->activeSelf(), c.buttons);
            EXPECT_EQ(rig.steeringWheel->activeSelf(), c.wheel);
            EXPECT_EQ(rig.throttleRight->activeSelf(), c.right);
            EXPECT_EQ(rig.throttleSide->activeSelf(), c.side);
            EXPECT_EQ(rig.controls->throttleMode,
                      throttle == 0 ? ThrottleMode::Auto : ThrottleMode::Manual);
        }
    }
}

TEST(InputSystem, ControlsStayHiddenWhileTheRideIsNotLiveAndComeBackWithTheRevive) {
    RiderRig rig([] { prefs().setInt("SteerMode", 1); });
    ASSERT_TRUE(rig.controlsParent->activeInHierarchy());

    rig.manager->OnDead();
    ASSERT_FALSE(rig.controlsParent->activeSelf());
    // The player changes the steer mode in the in-race settings during the crash.
    prefs().setInt("SteerMode", 2);
    rig.controls->UpdateSettings();
    EXPECT_FALSE(rig.controlsParent->activeSelf());
    EXPECT_EQ(rig.controls->steerMode, SteerMode::SteeringWheel);
    EXPECT_TRUE(rig.steeringWheel->activeSelf());  // ready for when they come back

    rig.manager->Reivie();
    EXPECT_TRUE(rig.controlsParent->activeSelf());
    EXPECT_TRUE(rig.steeringWheel->activeInHierarchy());
}

}  // namespace
}  // namespace ot::test
