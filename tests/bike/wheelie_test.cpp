// The wheelie through the real engine: the speed gate, the lift of a short tap, the award
// band's edges, the death past 50 degrees, and a speed drop in the middle of a wheelie.
#include <gtest/gtest.h>

#include <algorithm>

#include "rider_rig.h"

namespace ot::test {
namespace {

// Frames until `done` holds, at most `limit`; -1 when it never did.
template <class Fn>
int framesUntil(RiderRig& rig, int limit, Fn done) {
    for (int i = 1; i <= limit; ++i) {
        rig.step();
        if (done()) return i;
    }
    return -1;
}

TEST(Wheelie, PressBelowWheelieSpeedDoesNothingAndTheButtonCannotBePressed) {
    RiderRig rig;
    rig.bike->currentSpeed = 42.9f;
    rig.step();
    EXPECT_FALSE(rig.wheelie->CanWheelie());
    EXPECT_FALSE(rig.wheelieButton->interactable);

    rig.controls->StartWheelie();
    rig.step(120);
    EXPECT_FLOAT_EQ(rig.tilt(), 0.0f);
    EXPECT_FALSE(rig.bike->isWheelie);
    EXPECT_NE(rig.animator->currentStateName(), "Wheelie__Start");

    // At exactly the wheelie speed the button comes alive and a press lifts.
    rig.bike->currentSpeed = 43;
    rig.step();
    EXPECT_TRUE(rig.wheelieButton->interactable);
    rig.controls->StartWheelie();
    EXPECT_EQ(rig.animator->currentStateName(), "Wheelie__Start");
}

TEST(Wheelie, ShortTapLiftsTo28DegreesThenComesBackLevel) {
    RiderRig rig;
    rig.bike->currentSpeed = 60;
    rig.step();
    rig.controls->StartWheelie();
    rig.step();
    rig.controls->EndWheelie();  // released long before the start animation ends

    float peak = 0;
    int peakFrame = 0;
    for (int i = 1; i <= 180; ++i) {
        rig.step();
        if (rig.tilt() > peak) {
            peak = rig.tilt();
            peakFrame = i;
        }
    }
    // The whole lift: 0.8 s at 35 degrees a second after the 0.3 s start.
    EXPECT_NEAR(peak, 28.0f, 0.6f);
    EXPECT_NEAR(peakFrame * kFrame, kWheelieStartLength + 0.8f, 0.1f);
    EXPECT_GT(rig.manager->WheelieSec(), 0.0f);

    rig.step(600);
    EXPECT_LE(rig.tilt(), 1.0f);
    EXPECT_FALSE(rig.bike->isWheelie);
    EXPECT_TRUE(rig.manager->IsGameRunning());
    EXPECT_TRUE(rig.hub.wheelieViews.back().empty());  // the band was left
}

TEST(Wheelie, AwardBandCountsFromExactly20AndStopsBefore50) {
    RiderRig rig;
    rig.bike->currentSpeed = 60;
    struct Case {
        float degrees;
        bool counts;
    };
    const Case cases[] = {
        {19.99f, false}, {20.0f, true}, {35.0f, true}, {49.99f, true}, {50.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        rig.body->transform().setRotation(angleAxis(-c.degrees, vec3::right));
        const float before = rig.manager->WheelieSec();
        rig.hub.wheelieViews.clear();
        rig.step();
        if (c.counts) {
            ASSERT_FALSE(rig.hub.wheelieViews.empty());
            EXPECT_NEAR(rig.manager->WheelieSec() - before, kFrame, 1e-6f);
            const ArgArray& view = rig.hub.wheelieViews.back();
            ASSERT_EQ(view.size(), 2u);
            EXPECT_NEAR(view.getFloat(1), (c.degrees - 20.0f) / 30.0f, 1e-4f);
        } else {
            EXPECT_EQ(rig.manager->WheelieSec(), before);
        }
    }
    // 50 degrees after a counted frame: the band's end is announced with no arguments.
    ASSERT_EQ(rig.hub.wheelieViews.size(), 1u);
    EXPECT_TRUE(rig.hub.wheelieViews[0].empty());
}

TEST(Wheelie, HeldTo50DegreesEndsTheRideThroughOnDead) {
    RiderRig rig;
    rig.bike->currentSpeed = 60;
    rig.step();
    rig.controls->StartWheelie();

    float lastTiltAlive = 0;
    int deathFrame = framesUntil(rig, 600, [&] {
        if (rig.manager->IsGameRunning()) lastTiltAlive = rig.tilt();
        return !rig.manager->IsGameRunning();
    });
    ASSERT_GT(deathFrame, 0) << "the wheelie never tipped over";
    // 0.3 s start, 0.8 s lift to 28 degrees, then 0.1 degree a frame up to 50.
    EXPECT_NEAR(deathFrame * kFrame, 0.3f + 0.8f + 220 * kFrame, 0.1f);
    EXPECT_GE(lastTiltAlive, 50.0f);  // the frame that found 50 or more was the last
    EXPECT_EQ(rig.hub.healthShown, 1);
    EXPECT_FALSE(rig.bike->isWheelie);
    EXPECT_GT(rig.tilt(), 170.0f);  // over backwards
    ASSERT_FALSE(rig.hub.wheelieViews.empty());
    EXPECT_TRUE(rig.hub.wheelieViews.back().empty());
    // In the band from 20 degrees in the lift (0.23 s) and through the 220 held frames.
    EXPECT_NEAR(rig.manager->WheelieSec(), 0.23f + 220 * kFrame, 0.1f);
}

TEST(Wheelie, SpeedDroppingUnder43EndsTheWheelieAtOnce) {
    RiderRig rig;
    rig.bike->currentSpeed = 60;
    rig.step();
    rig.controls->StartWheelie();
    rig.step(90);  // lifted and held
    ASSERT_TRUE(rig.bike->isWheelie);
    const float held = rig.tilt();
    ASSERT_GT(held, 28.0f);

    rig.bike->currentSpeed = 42;
    rig.step();
    EXPECT_FALSE(rig.bike->isWheelie);
    EXPECT_FALSE(rig.wheelie->CanWheelie());
    EXPECT_EQ(rig.animator->currentStateName(), "Wheelie__Off");
    nlohmann::json f = rig.fieldsOf(*rig.wheelie);
    EXPECT_FALSE(f["state"].get<bool>());
    EXPECT_FALSE(f["wheelieRollBack"].get<bool>());
    EXPECT_FALSE(f["wheelieAwardRollBack"].get<bool>());

    // Still held, but the front comes down.
    rig.step(120);
    EXPECT_LT(rig.tilt(), held);
    EXPECT_FALSE(rig.bike->isWheelie);
    EXPECT_TRUE(rig.manager->IsGameRunning());
}

TEST(Wheelie, SettlingBelowTheBandIgnoresPressesUntilNearlyLevel) {
    RiderRig rig;
    rig.bike->currentSpeed = 60;
    rig.step();
    rig.controls->StartWheelie();
    rig.step();
    rig.controls->EndWheelie();
    // Up to 28 degrees, then down: wait for the front to come under the band.
    ASSERT_GT(framesUntil(rig, 120, [&] { return rig.tilt() > 27.0f; }), 0);
    ASSERT_GT(framesUntil(rig, 600, [&] { return rig.tilt() < 19.0f; }), 0);
    rig.step();

    // Settling: a press goes nowhere.
    rig.controls->StartWheelie();
    EXPECT_NE(rig.animator->currentStateName(), "Wheelie__Start");
    rig.step(30);
    EXPECT_FALSE(rig.bike->isWheelie);
    EXPECT_TRUE(rig.fieldsOf(*rig.wheelie)["wheelieAwardRollBack"].get<bool>());

    // Within a degree of level the settling is over and a press starts a new wheelie.
    ASSERT_GT(framesUntil(rig, 600, [&] { return rig.tilt() <= 1.0f; }), 0);
    rig.step();
    rig.controls->StartWheelie();
    EXPECT_EQ(rig.animator->currentStateName(), "Wheelie__Start");
}

}  // namespace
}  // namespace ot::test
