// Input edges last exactly one frame; keyboard axes ease and snap; overrides win.
#include <gtest/gtest.h>

#include "platform/input/input.h"

namespace ot {
namespace {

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
    EXPECT_NEAR(input.getAxis("Horizontal"), 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ(input.getAxisRaw("Horizontal"), 1.0f);
    for (int i = 0; i < 10; ++i) engine.step(0.1f);
    EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 1.0f);
    input.feedKey(Key::D, false);
    input.feedKey(Key::LeftArrow, true);
    engine.step(0.1f);
    EXPECT_NEAR(input.getAxis("Horizontal"), -0.3f, 1e-5f);  // through zero at once
    input.feedAxisOverride("Horizontal", 0.5f);
    EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 0.5f);
    input.feedAxisOverride("Horizontal", std::nullopt);
    EXPECT_NEAR(input.getAxis("Horizontal"), -0.3f, 1e-5f);
}

TEST_F(InputTest, GamepadStickWithDeadZoneAndDisconnect) {
    input.feedGamepadConnected(true);
    input.feedGamepadAxis(GamepadAxis::LeftX, 0.1f);
    engine.step(0.02f);
    EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 0.0f);
    input.feedGamepadAxis(GamepadAxis::LeftX, -0.8f);
    input.feedGamepadButton(GamepadButton::South, true);
    engine.step(0.02f);
    EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), -0.8f);
    EXPECT_TRUE(input.getButtonDown(GamepadButton::South));
    input.feedGamepadConnected(false);
    engine.step(0.02f);
    EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 0.0f);
    EXPECT_TRUE(input.getButtonUp(GamepadButton::South));
}

TEST(KeyNames, EveryKeyRoundTrips) {
    for (int i = 1; i < static_cast<int>(Key::Count); ++i) {
        Key k = static_cast<Key>(i);
        auto back = keyFromName(keyName(k));
        ASSERT_TRUE(back) << keyName(k);
        EXPECT_EQ(*back, k);
    }
    EXPECT_FALSE(keyFromName("Shift"));
    EXPECT_FALSE(keyFromName(""));
}

}  // namespace
}  // namespace ot
