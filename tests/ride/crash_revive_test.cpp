// A crash into a car and what follows it: the health image at once, the end of the ride 3 s
// of game time later (a pause holds it back), one end routine per death, the revive.
#include <gtest/gtest.h>

#include "platform/anim/animation.h"
#include "ride_world.h"
#include "world/traffic_car.h"

namespace ot::test {
namespace {

constexpr float kDt = 1.0f / 60.0f;

Rigidbody& bodyOf(BikeController& bike) {
    return *bike.getComponent<Rigidbody>();
}

GameManager& managerFor(RideWorld& w, int driveType, int checkpointTime) {
    writePref(PrefKey::SelectedDriveType, driveType);
    return w.addManager(checkpointTime);
}

// A ride with (unless told otherwise) a parked car in the bike's path; the bike is sent at it
// well above 30.
struct CrashRide {
    RideWorld w;
    GameManager& manager;
    BikeController& bike;
    EventLog log;

    explicit CrashRide(int driveType = 0, int checkpointTime = 30, bool car = true)
        : manager(managerFor(w, driveType, checkpointTime)), bike(w.addBike()) {
        if (car) {
            Rigidbody& body =
                w.addBody("Car", "Traffic Car", {0, 0.75f, 30}, {2, 1.5f, 4.4f}, 5000);
            body.sceneObject().addComponent<TrafficCar>();
        }
        for (auto e :
             {Event::OnShowGameHealthImage, Event::OnEndGame, Event::OnUpdateGameCheckTime})
            log.listen(e);
        w.frame();
        bodyOf(bike).setVelocity({0, 0, 45});
        bike.isThrottle = true;
    }
    // Rides into the car; the health image entry of the crash.
    EventLog::Entry crash() {
        EXPECT_TRUE(w.frameUntil([&] { return log.count(Event::OnShowGameHealthImage) > 0; }, 300));
        return log.of(Event::OnShowGameHealthImage).front();
    }
    bool over() {
        return w.frameUntil([&] { return log.count(Event::OnEndGame) > 0; }, 900);
    }
    void revive() { NotificationCenter::GetInstance().Emit(Event::OnGameRevive, {}); }
};

class CrashEnd : public ::testing::TestWithParam<float> {};

TEST_P(CrashEnd, HealthImageAtOnceAndTheEndThreeSecondsOfGameTimeLater) {
    const float pause = GetParam();
    CrashRide r;
    EventLog::Entry crash = r.crash();
    ASSERT_EQ(crash.args.size(), 1u);
    EXPECT_TRUE(crash.args.getBool(0));
    EXPECT_FALSE(r.manager.IsGameRunning());
    EXPECT_FALSE(r.bike.enabled()) << "the bike's control is off";
    EXPECT_TRUE(r.bike.deadAnimation->getBool("Dead"));
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f) << "the bike slides on for 3 s";

    if (pause > 0) {
        r.w.frames(60);
        Time::setTimeScale(0);  // the pause overlay
        r.w.frames(static_cast<int>(pause * 60));
        EXPECT_EQ(r.log.count(Event::OnEndGame), 0u);
        Time::setTimeScale(1);
    }
    ASSERT_TRUE(r.over());
    EventLog::Entry end = r.log.of(Event::OnEndGame).front();
    EXPECT_TRUE(end.args.empty());
    EXPECT_GE(end.time - crash.time, 3.0 - 1e-4);
    EXPECT_LT(end.time - crash.time, 3.0 + kDt + 1e-4);
    EXPECT_NEAR(end.unscaledTime - crash.unscaledTime, 3.0 + pause, kDt + 1e-3);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutPause, CrashEnd, ::testing::Values(0.0f, 1.5f));

// A second death while the first end routine waits (a slide into the edge, or a wheelie death
// in the same step) repeats the crash but not the end: one "OnEndGame" [], and nothing after
// the revive.
TEST(Crash, SecondDeathRepeatsTheCrashButEndsTheRideOnce) {
    CrashRide r;
    EventLog::Entry crash = r.crash();
    r.w.frames(60);
    r.manager.OnDead();
    EXPECT_EQ(r.log.count(Event::OnShowGameHealthImage), 2u);

    ASSERT_TRUE(r.over());
    EXPECT_NEAR(r.log.of(Event::OnEndGame).front().time - crash.time, 3.0, kDt + 1e-4)
        << "the first death's end";
    r.revive();
    r.w.frames(5 * 60);
    EXPECT_EQ(r.log.count(Event::OnEndGame), 1u);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f) << "the revived ride is not frozen again";
    EXPECT_TRUE(r.manager.IsGameRunning());
}

TEST(Crash, ReviveCancelsAWaitingEnd) {
    CrashRide r;
    r.crash();
    r.w.frames(60);
    r.revive();
    r.w.frames(5 * 60);
    EXPECT_EQ(r.log.count(Event::OnEndGame), 0u);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST(Crash, StopsTheCountdownWarningWhichTheCountdownRestartsAfterTheRevive) {
    CrashRide r(0, 4);  // under 5 s from the first counting frame
    AudioSource* warning = nullptr;
    for (AudioSource* s : r.manager.sceneObject().getComponents<AudioSource>())
        if (s->loop) warning = s;
    ASSERT_NE(warning, nullptr);
    r.w.frame();
    ASSERT_TRUE(warning->isPlaying());

    r.crash();
    EXPECT_FALSE(warning->isPlaying());
    ASSERT_TRUE(r.over());
    r.revive();
    r.w.frame();
    EXPECT_TRUE(warning->isPlaying()) << "less than 5 s are left";
}

TEST(Revive, PutsTheBikeBackOnTheCentreLineKeepingHeightPlaceAndSpeed) {
    CrashRide r;
    r.bike.steerInput = 0.02f;  // drift off the centre line, still into the car
    r.crash();
    ASSERT_TRUE(r.over());
    Rigidbody& body = bodyOf(r.bike);
    const Vec3 before = r.bike.transform().position();
    const Vec3 velocity = body.velocity();
    ASSERT_NE(before.x, 0.0f);

    r.revive();
    const Vec3 after = r.bike.transform().position();
    EXPECT_EQ(after.x, 0.0f);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.z, before.z);
    EXPECT_EQ(body.velocity().z, velocity.z) << "the forward velocity is not reset";
    EXPECT_EQ(body.velocity().y, velocity.y);
    EXPECT_EQ(body.velocity().x, 0.0f) << "the crash's sideways slide ends";
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(r.manager.IsGameRunning());
    EXPECT_TRUE(r.bike.enabled());
    EXPECT_EQ(r.bike.steerInput, 0.0f);
    EXPECT_FALSE(r.bike.deadAnimation->getBool("Dead"));
    EXPECT_EQ(r.log.of(Event::OnShowGameHealthImage).back().args.getBool(0), false);

    // The hands come back 0.3 s of game time later.
    SceneObject* hand = r.bike.handObjects.front().get();
    ASSERT_NE(hand, nullptr);
    EXPECT_FALSE(hand->activeSelf());
    r.w.frames(12);
    EXPECT_FALSE(hand->activeSelf());
    r.w.frames(8);
    EXPECT_TRUE(hand->activeSelf());
}

// The slide after the crash and the way back to the centre line are not ridden: the distance
// goes on from where the crash left it.
TEST(Revive, AddsNothingToTheDistance) {
    CrashRide r;
    r.bike.steerInput = 0.05f;  // well off the centre line by the crash
    r.crash();
    ASSERT_TRUE(r.over());
    const float atCrash = r.manager.Distance();
    ASSERT_GT(std::fabs(r.bike.transform().position().x), 1.0f);
    r.revive();
    r.w.frames(3);
    const float ridden = bodyOf(r.bike).velocity().z * 3 * kDt;
    EXPECT_LE(r.manager.Distance(), atCrash + ridden + 1);
    EXPECT_EQ(r.bike.Distance(), r.manager.Distance());
}

// The revive refills the countdown only when it had run out: after a time-out in a timed
// ride, and in the endless drive types, whose hidden clock is always at 0.
struct ReviveClockCase {
    int driveType;
    bool timeOut;       // the ride ended by the countdown, else by a crash
    bool refillsClock;  // the revive emits checkpointTime
};
void PrintTo(const ReviveClockCase& c, std::ostream* os) {
    *os << "drive type " << c.driveType << (c.timeOut ? ", time-out" : ", crash");
}

class ReviveClock : public ::testing::TestWithParam<ReviveClockCase> {};

TEST_P(ReviveClock, RestoresTheCountdownOnlyWhenItRanOut) {
    const ReviveClockCase c = GetParam();
    CrashRide r(c.driveType, c.timeOut ? 2 : 30, !c.timeOut);
    if (c.timeOut) {
        ASSERT_TRUE(r.w.frameUntil([] { return Time::timeScale() == 0.0f; }, 800));
    } else {
        r.crash();
        ASSERT_TRUE(r.over());
    }
    r.log.entries.clear();
    r.revive();
    auto clock = r.log.of(Event::OnUpdateGameCheckTime);
    if (c.refillsClock) {
        ASSERT_EQ(clock.size(), 1u);
        EXPECT_FLOAT_EQ(clock[0].args.getFloat(0), c.timeOut ? 2.0f : 30.0f);
    } else {
        EXPECT_TRUE(clock.empty());
        r.w.frame();
        clock = r.log.of(Event::OnUpdateGameCheckTime);
        ASSERT_EQ(clock.size(), 1u);
        EXPECT_LT(clock[0].args.getFloat(0), 29.9f) << "the seconds left after the crash";
    }
}

INSTANTIATE_TEST_SUITE_P(Deaths, ReviveClock,
                         ::testing::Values(ReviveClockCase{0, false, false},
                                           ReviveClockCase{0, true, true},
                                           ReviveClockCase{1, false, true}));

}  // namespace
}  // namespace ot::test
