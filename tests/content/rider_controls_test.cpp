// The on-screen rider controls worked as a player would: the arrow keys hold the steering
// buttons, the wheel turns with the finger, and letting go straightens the bike.
#include <gtest/gtest.h>

#include "bike/bike_controller.h"
#include "bike/input_system.h"
#include "content/controls/steering_wheel_control.h"
#include "content/rider_controls.h"
#include "core/pref_keys.h"
#include "platform/input/input.h"
#include "platform/prefs/pref_store.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_system.h"

namespace ot::test {
namespace {

struct ControlsRig {
    Engine engine;
    Input input{engine};
    BikeController* bike = nullptr;
    InputSystem* controls = nullptr;

    explicit ControlsRig(int steerMode) {
        engine.addSystem(&input);
        resetPrefsInMemory();
        writePref(PrefKey::SteerMode, steerMode);
        SceneObject& b = engine.createObject("Bike");
        b.setTag("Player");
        bike = &b.addComponent<BikeController>();
        bike->setEnabled(false);  // holds the commands only
        controls = &content::buildRiderControls(uiCanvas(engine, "RaceUI").transform());
        step();
    }
    ~ControlsRig() {
        engine.removeSystem(&input);
        resetPrefsInMemory();
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.step(1.0f / 60);
    }
    SceneObject& object(const char* path) {
        SceneObject* o = engine.findByPath(std::string("RaceUI/RiderControls/Controls/") + path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
};

TEST(RiderControls, ArrowKeysHoldTheSteeringButtons) {
    ControlsRig rig(1);
    UiSystem ui(rig.engine);
    ASSERT_TRUE(rig.object("SteerButtons").activeInHierarchy());

    rig.input.feedKey(Key::LeftArrow, true);
    rig.step(10);
    EXPECT_LT(rig.bike->steerInput, -0.9f);
    rig.input.feedKey(Key::LeftArrow, false);
    rig.step();
    EXPECT_EQ(rig.bike->steerInput, 0.0f);

    rig.input.feedKey(Key::RightArrow, true);
    rig.step(10);
    EXPECT_GT(rig.bike->steerInput, 0.9f);
    rig.input.feedKey(Key::RightArrow, false);
    rig.step();
    EXPECT_EQ(rig.bike->steerInput, 0.0f);

    // The throttle button of the button mode answers to Up.
    rig.controls->throttleMode = ThrottleMode::Manual;
    rig.input.feedKey(Key::UpArrow, true);
    rig.step();
    EXPECT_TRUE(rig.bike->isThrottle);
    rig.input.feedKey(Key::UpArrow, false);
    rig.step();
    EXPECT_FALSE(rig.bike->isThrottle);
}

TEST(RiderControls, WheelTurnedClockwiseSteersRightAndLettingGoStraightens) {
    ControlsRig rig(2);
    UiSystem ui(rig.engine);
    SceneObject& wheel = rig.object("SteeringWheel/Wheel");
    ASSERT_TRUE(wheel.activeInHierarchy());
    const Rect r = uiRectOf(wheel);
    const Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
    const float reach = r.w * 0.4f;

    // Grab the rim at the top and drag it a quarter turn clockwise, to the right side.
    rig.input.feedPointer(centre + Vec2(0, -reach), true);
    rig.step();
    rig.input.feedPointer(centre + Vec2(reach, 0), true);
    rig.step(10);
    auto* turn = wheel.getComponent<SteeringWheelControl>();
    EXPECT_NEAR(turn->turn(), 90.0f, 0.5f);
    EXPECT_GT(rig.bike->steerInput, 0.9f);

    // A quarter turn back the other way past the top: steering left.
    rig.input.feedPointer(centre + Vec2(-reach, 0), true);
    rig.step(10);
    EXPECT_LT(rig.bike->steerInput, -0.9f);

    rig.input.feedPointer(centre + Vec2(-reach, 0), false);
    rig.step();
    EXPECT_EQ(rig.bike->steerInput, 0.0f);
    rig.step(30);
    EXPECT_EQ(turn->turn(), 0.0f);  // sprung back to centre
}

TEST(RiderControls, GamepadSteersThrottlesBrakesAndLetsGoWhenTheControlsHide) {
    ControlsRig rig(1);
    rig.step();
    rig.controls->throttleMode = ThrottleMode::Manual;
    rig.input.feedGamepadConnected(true);

    rig.input.feedGamepadAxis(GamepadAxis::LeftX, 1.0f);
    rig.input.feedGamepadAxis(GamepadAxis::RightTrigger, 1.0f);
    rig.input.feedGamepadAxis(GamepadAxis::LeftTrigger, 1.0f);
    rig.step(10);
    EXPECT_GT(rig.bike->steerInput, 0.9f);
    EXPECT_TRUE(rig.bike->isThrottle);
    EXPECT_TRUE(rig.bike->isBrake);

    rig.input.feedGamepadAxis(GamepadAxis::LeftX, 0.0f);
    rig.step();
    EXPECT_EQ(rig.bike->steerInput, 0.0f);

    // The controls hide (a crash): the pad lets go of what it held.
    rig.controls->controlsParent->setActive(false);
    rig.step();
    EXPECT_FALSE(rig.bike->isThrottle);
    EXPECT_FALSE(rig.bike->isBrake);
}

}  // namespace
}  // namespace ot::test
