// Input edges last exactly one frame; keyboard axes ease and snap; overrides win; the
// desktop tilt emulator.
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/input/tilt_emulator.h"

namespace ot {
namespace {

// Runs a real engine with the input as one of its systems. Tests feed raw device events, call
// engine.step to turn them into that frame's state, then read the getters. The engine must be
// declared before the input, because members are built in declaration order and the input is
// constructed from it.
class InputTest : public ::testing::Test {
  protected:
    InputTest() { engine.addSystem(&input); }
    Engine engine;
    Input input{engine};
};

TEST_F(InputTest, DownAndUpEdgesLastOneFrame) {
    input.feedKey(Key::W, true);
    engine.step(0.02f);
    EXPECT_TRUE(input.getKeyDown(Key::W));
    EXPECT_TRUE(input.getKey(Key::W));
    engine.step(0.02f);
    EXPECT_FALSE(input.getKeyDown(Key::W));
    EXPECT_TRUE(input.getKey(Key::W));
    input.feedKey(Key::W, false);
    engine.step(0.02f);
    EXPECT_TRUE(input.getKeyUp(Key::W));
    EXPECT_FALSE(input.getKey(Key::W));
    engine.step(0.02f);
    EXPECT_FALSE(input.getKeyUp(Key::W));
}

// Both events arrive before a single step. The release is held back to the following frame, since
// applying both at once would leave the key up and the tap unseen.
TEST_F(InputTest, TapBetweenFramesShowsDownThenUp) {
    input.feedKey(Key::LeftShift, true);
    input.feedKey(Key::LeftShift, false);
    engine.step(0.02f);
    EXPECT_TRUE(input.getKeyDown(Key::LeftShift));
    engine.step(0.02f);
    EXPECT_TRUE(input.getKeyUp(Key::LeftShift));
}

TEST_F(InputTest, KeyboardAxisEasesAndSnapsOnReversal) {
    input.feedKey(Key::D, true);
    engine.step(0.1f);
    // The eased value climbs by 3 per second, so 0.1 s gives 0.3, while the raw axis jumps
    // straight to 1.
    EXPECT_NEAR(input.getAxis("Horizontal"), 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ(input.getAxisRaw("Horizontal"), 1.0f);
    for (int i = 0; i < 10; ++i) engine.step(0.1f);
    EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 1.0f);
    input.feedKey(Key::D, false);
    input.feedKey(Key::LeftArrow, true);
    engine.step(0.1f);
    // Easing down from 1 would give 0.7 here. Pressing the opposite direction drops the value to
    // zero first, and the same step then eases it to -0.3.
    EXPECT_NEAR(input.getAxis("Horizontal"), -0.3f, 1e-5f);  // through zero at once
    // An override is seen without a step. Clearing it uncovers the eased keyboard value, which is
    // still -0.3.
    input.feedAxisOverride("Horizontal", 0.5f);
    EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 0.5f);
    input.feedAxisOverride("Horizontal", std::nullopt);
    EXPECT_NEAR(input.getAxis("Horizontal"), -0.3f, 1e-5f);
}

TEST_F(InputTest, GamepadStickWithDeadZoneAndDisconnect) {
    input.feedGamepadConnected(true);
    // A deflection of 0.1 falls inside the dead zone and reads as zero. Beyond the zone the value
    // is passed on unscaled and without easing, so -0.8 shows in full after one short step.
    input.feedGamepadAxis(GamepadAxis::LeftX, 0.1f);
    engine.step(0.02f);
    EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 0.0f);
    input.feedGamepadAxis(GamepadAxis::LeftX, -0.8f);
    input.feedGamepadButton(GamepadButton::South, true);
    engine.step(0.02f);
    EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), -0.8f);
    EXPECT_TRUE(input.getButtonDown(GamepadButton::South));
    // Disconnecting must also let go of what was held. The button gets a normal up edge, so code
    // waiting for the release still sees it.
    input.feedGamepadConnected(false);
    engine.step(0.02f);
    EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 0.0f);
    EXPECT_TRUE(input.getButtonUp(GamepadButton::South));
}

TEST_F(InputTest, ButtonAndPointerTapsBetweenFramesShowForOneFrame) {
    input.feedGamepadConnected(true);
    input.feedGamepadButton(GamepadButton::Start, true);
    input.feedGamepadButton(GamepadButton::Start, false);
    input.feedPointer({100, 200}, true);
    input.feedPointer({100, 200}, false);
    engine.step(0.02f);
    EXPECT_TRUE(input.getButtonDown(GamepadButton::Start));
    EXPECT_TRUE(input.pointerDown());
    EXPECT_EQ(input.pointerPosition(), Vec2(100, 200));
    // The release was fed before the first step but shows only now, one frame after the press, for
    // the button and the pointer alike.
    engine.step(0.02f);
    EXPECT_TRUE(input.getButtonUp(GamepadButton::Start));
    EXPECT_TRUE(input.pointerUp());
    engine.step(0.02f);
    EXPECT_FALSE(input.getButtonUp(GamepadButton::Start));
    EXPECT_FALSE(input.pointerHeld());
}

TEST_F(InputTest, ReleasedKeysEaseBackAndAxesRunWhilePaused) {
    // With the time scale at zero scaled time stands still, so the axes have to ease by unscaled
    // time. Five steps of 0.1 s at 3 per second would reach 1.5, which is capped at 1.
    engine.time().timeScale = 0;  // the pause overlay still steers its menus
    input.feedKey(Key::W, true);
    for (int i = 0; i < 5; ++i) engine.step(0.1f);
    EXPECT_FLOAT_EQ(input.getAxis("Vertical"), 1.0f);
    input.feedKey(Key::W, false);
    engine.step(0.1f);
    // Letting go eases back at the same rate, 1 - 0.3 = 0.7, while the raw axis is zero at once.
    EXPECT_NEAR(input.getAxis("Vertical"), 0.7f, 1e-5f);
    EXPECT_FLOAT_EQ(input.getAxisRaw("Vertical"), 0.0f);
    input.feedKey(Key::A, true);
    input.feedKey(Key::D, true);  // both ways at once: no way
    engine.step(0.1f);
    EXPECT_FLOAT_EQ(input.getAxisRaw("Horizontal"), 0.0f);
}

TEST_F(InputTest, MouseAxesArePointerMotionOfThisFrameOnly) {
    // Motions fed within one frame add up to (50, -20). The axes report a tenth of that with y
    // negated, giving 5 and 2.
    input.feedPointerMotion({30, -20});
    input.feedPointerMotion({20, 0});
    engine.step(0.02f);
    EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 5.0f);
    EXPECT_FLOAT_EQ(input.getAxis("Mouse Y"), 2.0f);  // up is positive
    // Nothing was fed for this frame, so the sum starts again from zero and the earlier motion
    // does not linger.
    engine.step(0.02f);
    EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 0.0f);
}

TEST_F(InputTest, OverridesClampAndUnknownAxesAreRefused) {
    input.feedAxisOverride("Vertical", 3.0f);
    EXPECT_FLOAT_EQ(input.getAxis("Vertical"), 1.0f);
    EXPECT_FLOAT_EQ(input.getAxisRaw("Vertical"), 1.0f);
    // A name that is not a known axis is dropped, so reading it back gives zero and not the fed 1.
    input.feedAxisOverride("Sideways", 1.0f);
    EXPECT_FLOAT_EQ(input.getAxis("Sideways"), 0.0f);
}

TEST_F(InputTest, ReleaseAllLetsGoOfEverything) {
    input.feedKey(Key::Space, true);
    input.feedPointer({1, 1}, true);
    engine.step(0.02f);
    input.releaseAll();
    // The releases become up edges in the step after releaseAll, as if each device had let go by
    // itself.
    engine.step(0.02f);
    EXPECT_TRUE(input.getKeyUp(Key::Space));
    EXPECT_TRUE(input.pointerUp());
}

TEST_F(InputTest, TiltKeysEaseTheEmulatedAccelerometer) {
    TiltEmulator tilt;
    input.setTiltEmulator(&tilt);
    engine.step(0.02f);
    EXPECT_EQ(input.acceleration(), Vec3(0, 0, -1));  // level
    input.feedKey(Key::RightArrow, true);
    engine.step(0.1f);
    // The tilt moves by 2 per second, so 0.1 s gives 0.2.
    EXPECT_NEAR(input.acceleration().x, 0.2f, 1e-5f);
    engine.step(0.3f);
    // Another 0.3 s would add 0.6 and reach 0.8, but the sideways tilt is capped at 0.6. The
    // vector keeps unit length, like gravity on a resting device.
    EXPECT_NEAR(input.acceleration().x, 0.6f, 1e-5f);
    EXPECT_NEAR(glm::length(input.acceleration()), 1.0f, 1e-5f);
    input.feedKey(Key::RightArrow, false);
    engine.step(0.1f);
    EXPECT_NEAR(input.acceleration().x, 0.4f, 1e-5f);
    // Back at rest a real sensor reading passes through, a stick overrides it.
    engine.step(0.3f);
    // The step before this took the tilt from 0.4 back to rest. Until then the emulated value
    // would hide the sensor reading.
    input.feedAcceleration({-0.25f, 0, -0.97f});
    engine.step(0.02f);
    EXPECT_FLOAT_EQ(input.acceleration().x, -0.25f);
    input.feedGamepadConnected(true);
    input.feedGamepadAxis(GamepadAxis::RightX, 0.5f);
    engine.step(0.02f);
    // Half deflection gives half of the 0.6 limit at once, without easing, and wins over the
    // sensor reading still in place.
    EXPECT_NEAR(input.acceleration().x, 0.3f, 1e-5f);
}

TEST(KeyNames, EveryKeyRoundTrips) {
    // The walk covers each value from 1 up to Count, so a key added to the enum without a name
    // that maps back to it fails here.
    for (int i = 1; i < static_cast<int>(Key::Count); ++i) {
        Key k = static_cast<Key>(i);
        auto back = keyFromName(keyName(k));
        // This has to be an ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(back) << keyName(k);
        EXPECT_EQ(*back, k);
    }
    EXPECT_FALSE(keyFromName("Shift"));
    EXPECT_FALSE(keyFromName(""));
    EXPECT_FALSE(keyFromName("None"));
    EXPECT_EQ(keyFromName("space"), Key::Space);  // scripts are typed by hand
    EXPECT_EQ(keyFromName("uparrow"), Key::UpArrow);
}

}  // namespace
}  // namespace ot
