// The heads-up display: the clock texts, the award pop-ups, speed and distance, the wheelie
// counter, the first-ride help, and what a death hides.
#include "core/constants.h"
#include "core/pref_keys.h"
#include "platform/ui/scrollbar.h"
#include "race_ui.h"
#include "ui/race/game_scene.h"

namespace ot::test {
namespace {

using Event = Constants::EventName;

TEST_F(RaceUi, TheClockShowsWholeSecondsAndHundredthsAndNothingBelowZero) {
    struct Case {
        float time;
        const char* seconds;
        const char* hundredths;
    };
    // Whole minutes are dropped: 75.5 leaves 15 seconds and 50 hundredths. A negative time reads
    // as zero in both texts. The fractions .5 and .75 are exact in binary, so rounding cannot
    // shift the expected hundredths.
    const Case cases[] = {{75.5f, "15", "50"},
                          {5.0f, "05", "00"},
                          {0.0f, "00", "00"},
                          {-3.2f, "00", "00"},
                          {59.75f, "59", "75"}};
    for (const Case& c : cases) {
        emit(Event::OnUpdateGameCheckTime, {c.time});
        EXPECT_EQ(text("Hud/TimeTrial/Seconds"), c.seconds) << c.time;
        EXPECT_EQ(text("Hud/TimeTrial/Hundredths"), c.hundredths) << c.time;
    }
}

TEST_F(RaceUi, ACoinPopUpStaysUpUntilTwoSecondsAfterTheLatestAward) {
    emit(Event::OnAddScore, {5});
    EXPECT_TRUE(shown("Hud/CoinAward"));
    EXPECT_EQ(text("Hud/CoinAward/Label"), "+5");
    frames(15, 0.1f);  // 1.5 s
    emit(Event::OnAddScore, {10});
    // The label shows the latest award, not the sum of 15.
    EXPECT_EQ(text("Hud/CoinAward/Label"), "+10");
    // This is 3.4 s after the first award, so a timer still running from that one would have
    // closed the pop-up by now. The two frames after it reach 2.1 s, clear of rounding at exactly
    // 2.
    frames(19, 0.1f);  // 1.9 s after the second
    EXPECT_TRUE(shown("Hud/CoinAward"));
    frames(2, 0.1f);
    EXPECT_FALSE(shown("Hud/CoinAward"));
}

TEST_F(RaceUi, TimeAwardsShowOnlyInTheTimedDriveTypes) {
    emit(Event::OnAddTime, {0.25f});
    EXPECT_TRUE(shown("Hud/TimeAward"));
    EXPECT_EQ(text("Hud/TimeAward/Label"), "TIME +0.25S");

    // Drive type 1 has no clock, so a time award has nothing to add to and its pop-up stays hidden
    // even though the event still arrives.
    writePref(PrefKey::SelectedDriveType, 1);
    engine.loadSceneNow("Level1");
    frames(2);
    EXPECT_FALSE(shown("Hud/TimeTrial"));
    emit(Event::OnAddTime, {5.0f});
    EXPECT_FALSE(shown("Hud/TimeAward"));
}

TEST_F(RaceUi, SpeedAndDistanceFollowTheRide) {
    manager->CurrentSpeed(42.5f);
    manager->Distance(1234);
    // Unlike the event-driven texts, these figures are checked after a frame has passed since the
    // manager was given them.
    frame();
    EXPECT_EQ(text("Hud/Speed/Value"), "42.5 KMH");
    EXPECT_EQ(text("Hud/Distance/Value"), "1234 M");
}

// "Show distance": on for a player who never touched it, and off hides the read-out.
TEST_F(RaceUi, TheDistanceReadOutFollowsItsSwitch) {
    EXPECT_TRUE(shown("Hud/Distance"));
    writeFlag(PrefKey::ShowDistance, false);
    engine.loadSceneNow("Level1");
    frames(2);
    EXPECT_FALSE(shown("Hud/Distance"));
    // The speed stays up, which shows that the switch hides the distance alone and not the whole
    // display.
    EXPECT_TRUE(shown("Hud/Speed"));
    writeFlag(PrefKey::ShowDistance, true);
    engine.loadSceneNow("Level1");
    frames(2);
    EXPECT_TRUE(shown("Hud/Distance"));
}

TEST_F(RaceUi, TheWheelieCounterShowsSecondsCoinsAndBandAndKeepsThemWhenHidden) {
    EXPECT_FALSE(shown("Hud/Wheelie"));
    // The first argument is the wheelie's seconds and the second the size of the bar. 2.43 s reads
    // as 2.4, and its 2 whole seconds at 5 coins each make 10; the part second earns nothing.
    emit(Event::OnUpdateWheelieView, {2.43f, 0.4f});
    EXPECT_TRUE(shown("Hud/Wheelie"));
    EXPECT_EQ(text("Hud/Wheelie/Time"), "2.4S");
    EXPECT_EQ(text("Hud/Wheelie/Score"), "10");
    EXPECT_FLOAT_EQ(at("Hud/Wheelie/RotationBar").getComponent<Scrollbar>()->size(), 0.4f);
    // An event without arguments ends the wheelie. It hides the counter but leaves its last texts
    // in place.
    emit(Event::OnUpdateWheelieView, {});
    EXPECT_FALSE(shown("Hud/Wheelie"));
    EXPECT_EQ(text("Hud/Wheelie/Time"), "2.4S");
}

TEST_F(RaceUi, TheFirstRideHelpGoesAfterTenSecondsOnceAndForAll) {
    EXPECT_TRUE(shown("Hud/Help"));
    // 9.5 s in, the help is still up; ten more frames make 10.5 s, past the limit.
    frames(95, 0.1f);
    EXPECT_TRUE(shown("Hud/Help"));
    frames(10, 0.1f);
    EXPECT_FALSE(shown("Hud/Help"));
    EXPECT_EQ(readPref(PrefKey::FirstHelp), 3);

    // A fresh scene starts with no memory of the last ride, so only the stored preference can keep
    // the help away.
    engine.loadSceneNow("Level1");
    frames(2);
    EXPECT_FALSE(shown("Hud/Help"));
}

TEST_F(RaceUi, ACrashShowsItsImageAndHidesThePauseButtonUntilTheRevive) {
    EXPECT_TRUE(shown("Hud/PauseButton"));
    EXPECT_FALSE(shown("Hud/HealthImage"));
    emit(Event::OnShowGameHealthImage, {true});
    EXPECT_TRUE(shown("Hud/HealthImage"));
    EXPECT_FALSE(shown("Hud/PauseButton"));
    // The end of the ride takes the crash image down. The flag sent as false, as on a revive, is
    // what the pause button's return is checked against.
    emit(Event::OnEndGame, {});
    EXPECT_FALSE(shown("Hud/HealthImage"));
    emit(Event::OnShowGameHealthImage, {false});
    EXPECT_TRUE(shown("Hud/PauseButton"));
}

}  // namespace
}  // namespace ot::test
