// The countdown of the timed drive types: its first value, the warning sound, the one expiry,
// the bike's coast-down and the time-out death that freezes the ride.
#include <gtest/gtest.h>

#include "ride_world.h"

namespace ot::test {
namespace {

AudioSource* warningSource(GameManager& m) {
    for (AudioSource* s : m.sceneObject().getComponents<AudioSource>())
        if (s->loop && s->clip == m.timeDownSound) return s;
    return nullptr;
}

struct DriveTypeCase {
    int driveType;
    bool countdownRuns;
};
void PrintTo(const DriveTypeCase& c, std::ostream* os) {
    *os << "drive type " << c.driveType;
}

class CountdownByDriveType : public ::testing::TestWithParam<DriveTypeCase> {};

// The start routine loads the countdown at the end of the first frame; the second frame is the
// first to count, and it emits 30 minus its own frame time.
TEST_P(CountdownByDriveType, FirstCountingFrameEmitsThirtyMinusItsFrameTime) {
    RideWorld w;
    writePref(PrefKey::SelectedDriveType, GetParam().driveType);
    w.addManager(30);
    w.addBike();
    EventLog log;
    log.listen(Event::OnUpdateGameCheckTime);

    w.frame(1.0f / 60.0f);
    EXPECT_EQ(log.count(Event::OnUpdateGameCheckTime), 0u);
    w.frame(0.05f);
    w.frame(0.04f);

    auto ticks = log.of(Event::OnUpdateGameCheckTime);
    if (!GetParam().countdownRuns) {
        EXPECT_TRUE(ticks.empty());
        return;
    }
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_FLOAT_EQ(ticks[0].args.getFloat(0), 30.0f - 0.05f);
    EXPECT_FLOAT_EQ(ticks[1].args.getFloat(0), 30.0f - 0.05f - 0.04f);
}

INSTANTIATE_TEST_SUITE_P(DriveTypes, CountdownByDriveType,
                         ::testing::Values(DriveTypeCase{0, true}, DriveTypeCase{1, false},
                                           DriveTypeCase{2, true}, DriveTypeCase{3, false}));

TEST(Countdown, WarningSoundPlaysFromTheFirstFrameBelowFiveSecondsAndStopsAtAnAward) {
    RideWorld w;
    GameManager& m = w.addManager(7);
    w.addBike();
    EventLog log;
    log.listen(Event::OnUpdateGameCheckTime);
    w.frame();
    AudioSource* warning = warningSource(m);
    ASSERT_NE(warning, nullptr);

    float left = 7;
    while (left >= 5.0f) {
        EXPECT_FALSE(warning->isPlaying()) << "at " << left << " s";
        w.frame(0.1f);
        left = log.of(Event::OnUpdateGameCheckTime).back().args.getFloat(0);
    }
    EXPECT_TRUE(warning->isPlaying()) << "first frame below 5 s: " << left;

    // Added seconds stop it; still below 5 s, the next countdown frame starts it again.
    m.CheckpointTime(0.05f);
    EXPECT_FALSE(warning->isPlaying());
    w.frame(0.1f);
    EXPECT_TRUE(warning->isPlaying());
    m.CheckpointTime(2.0f);
    w.frame(0.1f);
    EXPECT_FALSE(warning->isPlaying()) << "above 5 s again";
}

// The countdown reaches 0 once; the bike then coasts for 5 / 0.02 = 250 frames (counted in
// fixed-step lengths, whatever the frame time) and its end is the time-out death.
TEST(Countdown, ExpiryEndsOnceAndTheCoastDownLasts250FramesAt60BeforeTheTimeOut) {
    RideWorld w;
    GameManager& m = w.addManager(2);
    BikeController& bike = w.addBike();
    EventLog log;
    log.listen(Event::OnEndGame);
    w.frame();
    AudioSource* warning = warningSource(m);
    ASSERT_NE(warning, nullptr);

    ASSERT_TRUE(w.frameUntil([&] { return log.count(Event::OnEndGame) > 0; }, 600, 0.1f));
    const double expiryStart = Time::unscaledTime() - 0.1;  // the expiry frame coasts already
    auto ends = log.of(Event::OnEndGame);
    ASSERT_EQ(ends.size(), 1u);
    ASSERT_EQ(ends[0].args.size(), 1u);
    EXPECT_TRUE(ends[0].args.getBool(0));
    EXPECT_TRUE(bike.DiedByTimeNotEnough());
    EXPECT_TRUE(m.IsGameRunning()) << "still live while the bike slows";

    // Frames of other lengths do not change how long it lasts: as long as 250 frames at 60.
    double timeOut = 0;
    for (int i = 0; i < 400 && !timeOut; ++i) {
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
        w.frame(i % 2 ? 1.0f / 30.0f : 1.0f / 90.0f);
        if (Time::timeScale() == 0.0f) timeOut = Time::unscaledTime();
    }
    ASSERT_NE(timeOut, 0.0);
    // The bike's per-frame work runs after the manager's, so the expiry frame is the first of
    // the coast-down.
    EXPECT_NEAR(timeOut - expiryStart, 250.0 / 60, 1.0 / 30);
    EXPECT_FALSE(m.IsGameRunning());
    EXPECT_FALSE(bike.DiedByTimeNotEnough());
    EXPECT_FALSE(warning->isPlaying()) << "the time-out stops the warning";

    w.frames(20);
    EXPECT_EQ(log.count(Event::OnEndGame), 1u) << "one expiry, one event";
}

// The coasting bike may cross a checkpoint after the clock ran out: its seconds neither start
// the clock again (a second expiry) nor stand in for the whole clock at the revive.
class CountdownCoastCheckpoint : public ::testing::TestWithParam<float> {};

TEST_P(CountdownCoastCheckpoint, NeitherExpiresAgainNorShortensTheRevivedClock) {
    RideWorld w;
    GameManager& m = w.addManager(2);
    w.addBike();
    EventLog log;
    log.listen(Event::OnEndGame);
    w.frame();
    ASSERT_TRUE(w.frameUntil([&] { return log.count(Event::OnEndGame) > 0; }, 600, 0.1f));
    m.CheckpointTime(GetParam());
    ASSERT_TRUE(w.frameUntil([&] { return Time::timeScale() == 0.0f; }, 400));
    EXPECT_EQ(log.count(Event::OnEndGame), 1u);
    NotificationCenter::GetInstance().Emit(Event::OnGameRevive, {});
    EXPECT_FLOAT_EQ(m.curCheckpointTimeLeft(), static_cast<float>(m.checkpointTime));
}

// Seconds that would run out again during the coast, and more than the coast lasts.
INSTANTIATE_TEST_SUITE_P(SecondsAdded, CountdownCoastCheckpoint, ::testing::Values(1.0f, 10.0f));

}  // namespace
}  // namespace ot::test
