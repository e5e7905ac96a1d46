// The race overlays: the end of a ride through the time-over panel and the revive offer to
// the result screen, the offer's wall-clock countdown, presses and adverts, the awards, the
// pause menu, and the faults of the ride's end that must not come back.
#include <functional>
#include <vector>

#include "core/constants.h"
#include "core/pref_keys.h"
#include "platform/audio/audio_source.h"
#include "platform/ui/button.h"
#include "race_ui.h"
#include "ui/race/game_pause.h"
#include "ui/race/game_result.h"
#include "ui/race/game_revive.h"

namespace ot::test {
namespace {

using Event = Constants::EventName;

TEST_F(RaceUi, TheEndOfATimedRideShowsTimeOverFirstAndACrashOpensTheOfferAtOnce) {
    emit(Event::OnEndGame, {true});
    EXPECT_TRUE(shown("Overlays/TimeOver"));
    EXPECT_FALSE(shown("Overlays/Revive"));
    frames(260);
    EXPECT_FALSE(shown("Overlays/TimeOver"));
    EXPECT_TRUE(shown("Overlays/Revive"));

    engine.loadSceneNow("Level1");
    frames(2);
    emit(Event::OnEndGame, {});
    EXPECT_TRUE(shown("Overlays/Revive"));
    EXPECT_FALSE(shown("Overlays/TimeOver"));
}

TEST_F(RaceUi, TheTimeOverPanelLastsTheSameTimeAtAnyTimeScaleAndFrameRate) {
    // Seconds of real time until the panel has closed, at a time scale and a frame time.
    auto secondsUp = [this](float timeScale, float dt) {
        engine.loadSceneNow("Level1");
        frames(2);
        Time::setTimeScale(timeScale);
        emit(Event::OnEndGame, {true});
        int n = 0;
        for (; shown("Overlays/TimeOver") && n < 10000; ++n) frame(dt);
        return n * dt;
    };
    for (const float fps : {30.0f, 60.0f, 144.0f, 240.0f}) {
        SCOPED_TRACE(fps);
        const float dt = 1 / fps;
        // As long as 250 frames at 60 (5 s of 0.02 s steps, one a frame), to the frame.
        EXPECT_NEAR(secondsUp(1, dt), 250 / 60.0f, dt + 1e-4f);
        EXPECT_NEAR(secondsUp(0, dt), 250 / 60.0f, dt + 1e-4f);
    }
}

TEST_F(RaceUi, TheOfferCountsDownOnTheWallClockAndEndsInTheResult) {
    Time::setTimeScale(0);  // frozen, as after a crash
    emit(Event::OnEndGame, {});
    frame();
    EXPECT_EQ(text("Overlays/Revive/Card/Countdown/Seconds"), "4");
    frames(58);  // about 1 s
    EXPECT_EQ(text("Overlays/Revive/Card/Countdown/Seconds"), "4");
    frames(4 * 60 - 4);  // about 4.95 s in
    EXPECT_EQ(text("Overlays/Revive/Card/Countdown/Seconds"), "0");
    EXPECT_TRUE(shown("Overlays/Revive"));
    frames(6);
    EXPECT_FALSE(shown("Overlays/Revive"));
    EXPECT_TRUE(shown("Overlays/Result"));
}

TEST_F(RaceUi, EachPressOnTheOfferTakesThirtyFixedStepsOffIt) {
    emit(Event::OnEndGame, {});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(uiPress(at("Overlays/Revive")), "");
        frames(3);  // held: it counts once
        EXPECT_EQ(uiRelease(at("Overlays/Revive")), "");
        frame();
    }
    // 12 frames (0.2 s) and three presses of 0.6 s: 3.2 s were left; 2.2 s later, 1 s is.
    frames(132);
    EXPECT_EQ(text("Overlays/Revive/Card/Countdown/Seconds"), "0");
    frames(6);
    EXPECT_TRUE(shown("Overlays/Revive"));
    frames(60);
    EXPECT_FALSE(shown("Overlays/Revive"));
}

TEST_F(RaceUi, AFailedAdvertGivesTheOfferBackItsTimeAndSaysSo) {
    emit(Event::OnEndGame, {});
    frames(60);  // 1 s of the offer gone
    click("Overlays/Revive/Card/WatchAd");
    ASSERT_EQ(ads->rewardedRequests, 1);
    frames(600);  // the advert takes 10 s: the offer is held
    EXPECT_TRUE(shown("Overlays/Revive"));
    ads->answer(false);
    EXPECT_NE(log.find({"Toast: Failed to load Ads"}), "");
    frame();
    EXPECT_EQ(text("Overlays/Revive/Card/Countdown/Seconds"), "3");  // 4 s were left
    frames(3 * 60);
    EXPECT_TRUE(shown("Overlays/Revive"));
    frames(60);
    EXPECT_FALSE(shown("Overlays/Revive"));
}

TEST_F(RaceUi, WhileAnAdvertIsAskedForTheOfferTakesNoSecondRequest) {
    emit(Event::OnEndGame, {});
    click("Overlays/Revive/Card/WatchAd");
    click("Overlays/Revive/Card/WatchAd");
    EXPECT_EQ(ads->rewardedRequests, 1);
    emit(Event::OnEndGame, {});  // asks for the offer again: nothing changes
    ads->answer(true);
    EXPECT_FALSE(shown("Overlays/Revive"));
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

TEST_F(RaceUi, AWatchedAdvertRevivesAndTheFourthDeathGoesStraightToTheResult) {
    GameRevive* revive = at("Overlays/Revive").getComponent<GameRevive>();
    for (int death = 1; death <= 3; ++death) {
        Time::setTimeScale(0);
        emit(Event::OnShowGameHealthImage, {true});
        emit(Event::OnEndGame, {});
        ASSERT_TRUE(shown("Overlays/Revive")) << death;
        click("Overlays/Revive/Card/WatchAd");
        ads->answer(true);
        EXPECT_FALSE(shown("Overlays/Revive"));
        EXPECT_EQ(revive->CurReviveTimes(), death);
        EXPECT_TRUE(manager->IsGameRunning());
        EXPECT_FLOAT_EQ(Time::timeScale(), 1);
        frame();
    }
    emit(Event::OnEndGame, {});
    EXPECT_FALSE(shown("Overlays/Revive"));
    EXPECT_TRUE(shown("Overlays/Result"));
}

TEST_F(RaceUi, ACrashDuringTheTimeOverPanelOpensTheOfferOnce) {
    emit(Event::OnEndGame, {true});
    frames(60);
    emit(Event::OnEndGame, {});  // the crash's end routine
    EXPECT_FALSE(shown("Overlays/TimeOver"));
    EXPECT_TRUE(shown("Overlays/Revive"));
    frames(250);  // when the panel would have handed over
    EXPECT_EQ(text("Overlays/Revive/Card/Countdown/Seconds"), "0");  // not started again
}

TEST_F(RaceUi, TheEndAwardsArePaidOncePerRide) {
    struct Case {
        float metres, wheelie;
        int distanceAward, wheelieAward;
    };
    constexpr int kMost = std::numeric_limits<int>::max();
    for (const Case& c : {Case{2999, 7.9f, 40, 35}, Case{999, 0.9f, 0, 0}, Case{1000, 1, 20, 5},
                          Case{3e14f, 1e12f, kMost, kMost}}) {
        EXPECT_EQ(GameResult::DistanceAward(c.metres), c.distanceAward) << c.metres;
        EXPECT_EQ(GameResult::WheelieAward(c.wheelie), c.wheelieAward) << c.wheelie;
    }

    writePref(PrefKey::Coins, 100);
    engine.loadSceneNow("Level1");
    frames(2);
    GameManager* gm = GameManager::Instance;
    int scoreEvents = 0;
    int marker = 0;
    NotificationCenter::GetInstance().On(
        &marker, [&](const ArgArray&) { ++scoreEvents; }, Event::OnUpdateGameScore);
    gm->Distance(2999);
    gm->WheelieSec(7.9f);
    gm->OvertakeCarTimes(12);
    gm->CurRoundScore(10);
    emit(Event::GameReviveTimeOut);
    EXPECT_TRUE(shown("Overlays/Result"));
    EXPECT_EQ(scoreEvents, 2);
    EXPECT_EQ(readPref(PrefKey::Coins), 175);
    EXPECT_EQ(text("Overlays/Result/Card/Coins"), "85");
    EXPECT_EQ(text("Overlays/Result/Card/Distance"), "2999M");
    EXPECT_EQ(text("Overlays/Result/Card/Overtakes"), "12");
    EXPECT_EQ(text("Overlays/Result/Card/Wheelie"), "7.9S");
    EXPECT_EQ(ads->interstitialRequests, 1);

    // Resumed (the screen's own resume, which no button offers any more), the ride ends again
    // later: only what was earned since is paid.
    at("Overlays/Result").getComponent<GameResult>()->OnBtnResume();
    EXPECT_FALSE(shown("Overlays/Result"));
    gm->Distance(4100);
    gm->WheelieSec(9.2f);
    emit(Event::GameReviveTimeOut);
    EXPECT_EQ(readPref(PrefKey::Coins), 225);  // 40 more for the distance, 10 for wheelies
    EXPECT_EQ(text("Overlays/Result/Card/Coins"), "135");
    EXPECT_EQ(ads->interstitialRequests, 2);
    NotificationCenter::GetInstance().UnRegisterAllObserver(&marker);
}

TEST_F(RaceUi, PauseSettingsBackAndResumeThroughTheButtons) {
    click("Hud/PauseButton");
    EXPECT_TRUE(shown("Overlays/Pause"));
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    click("Overlays/Pause/Card/Settings");
    EXPECT_FALSE(shown("Overlays/Pause"));
    EXPECT_TRUE(shown("Overlays/PauseSettings"));
    click("Overlays/PauseSettings/Card/Back");
    EXPECT_TRUE(shown("Overlays/Pause"));
    EXPECT_FALSE(shown("Overlays/PauseSettings"));
    click("Overlays/Pause/Card/Resume");
    EXPECT_FALSE(shown("Overlays/Pause"));
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

TEST_F(RaceUi, TheRideOverThePauseDoesNothingUntilARevive) {
    GamePause* pause = at("Overlays/Pause").getComponent<GamePause>();
    emit(Event::OnEndGame, {true});  // the countdown ran out: the bike coasts at time scale 1
    pause->Pause();
    EXPECT_FALSE(shown("Overlays/Pause"));
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    emit(Event::OnShowGameHealthImage, {false});  // revived
    pause->Pause();
    EXPECT_TRUE(shown("Overlays/Pause"));
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
}

// Away from the window a running ride pauses behind its menu, unless the player turned that
// off; where time already stands still, or the ride is over, nothing changes.
TEST_F(RaceUi, LosingTheWindowPausesARunningRideOnly) {
    struct Case {
        const char* name;
        std::function<void()> before;
        bool pauses;
    };
    const Case cases[] = {
        {"riding", [] {}, true},
        {"switched off", [] { writeFlag(PrefKey::PauseOnFocusLoss, false); }, false},
        {"switched on again", [] { writeFlag(PrefKey::PauseOnFocusLoss, true); }, true},
        {"in the pause settings",
         [this] {
             click("Hud/PauseButton");
             click("Overlays/Pause/Card/Settings");
         },
         false},
        {"coasting after the countdown", [this] { emit(Event::OnEndGame, {true}); }, false},
        {"revive offer up",
         [this] {
             emit(Event::OnEndGame, {});
             Time::setTimeScale(0);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.loadSceneNow("Level1");
        frames(2);
        manager->OnStartGame();
        c.before();
        const bool settingsUp = shown("Overlays/PauseSettings");
        const float scale = Time::timeScale();
        EXPECT_EQ(GamePause::PauseWhenAway(engine), c.pauses);
        EXPECT_EQ(shown("Overlays/Pause"), c.pauses);
        EXPECT_FLOAT_EQ(Time::timeScale(), c.pauses ? 0.0f : scale);
        EXPECT_EQ(shown("Overlays/PauseSettings"), settingsUp);
        frame();
        EXPECT_EQ(shown("Overlays/Pause"), c.pauses);  // back in focus, it stays paused
        Time::setTimeScale(1);
    }
}

// The coin chime follows its switch (on until the player turns it off); every effect sound
// of the ride plays at the effects volume, and not at all with the effects switch off.
TEST_F(RaceUi, CoinSoundAndEffectsVolumeReachTheRide) {
    auto chime = std::make_shared<AudioClip>();
    chime->samples.assign(4410, 0);
    auto shots = [&] {
        size_t n = 0;
        for (AudioSource* s : AudioSource::allOf(engine))
            if (&s->sceneObject() == &manager->sceneObject()) n += s->oneShots().size();
        return n;
    };
    auto chimesFor = [&](int score) {
        manager->windSound = chime;
        const size_t before = shots();
        manager->OnAddScore(score);
        return shots() - before;
    };
    EXPECT_EQ(chimesFor(5), 1u);
    writeFlag(PrefKey::CoinAudio, false);
    frame();
    EXPECT_EQ(chimesFor(5), 0u);

    writePref(PrefKey::FXVolume, 0.2f);
    engine.loadSceneNow("Level1");
    frames(2);
    std::vector<float> volumes;
    for (AudioSource* s : AudioSource::allOf(engine))
        if (&s->sceneObject() == &manager->sceneObject()) volumes.push_back(s->volume);
    EXPECT_EQ(volumes, (std::vector<float>{0.7f * 0.2f, 0.2f, 0.7f * 0.2f}));

    writeFlag(PrefKey::Effect, false);  // the effects switch off silences them
    engine.loadSceneNow("Level1");
    frames(2);
    volumes.clear();
    for (AudioSource* s : AudioSource::allOf(engine))
        if (&s->sceneObject() == &manager->sceneObject()) volumes.push_back(s->volume);
    EXPECT_EQ(volumes, (std::vector<float>{0, 0, 0}));
}

TEST_F(RaceUi, RetryLoadsTheRideAfresh) {
    emit(Event::OnEndGame, {});
    click("Overlays/Revive/Card/WatchAd");
    ads->answer(true);
    emit(Event::GameReviveTimeOut);
    Time::setTimeScale(0);
    click("Overlays/Result/Card/Retry");
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    frames(2);
    EXPECT_EQ(at("Overlays/Revive").getComponent<GameRevive>()->CurReviveTimes(), 0);
    EXPECT_FALSE(shown("Overlays/Result"));
    EXPECT_EQ(engine.activeSceneName(), "Level1");
}

// Every way off the result screen leads where the player can act: a fresh ride or the
// garage. (A resume there once closed the screen over the fallen rider: no menu, no pause
// button, nothing the keys or the pointer could reach.)
TEST_F(RaceUi, EveryButtonOfTheResultScreenLeadsSomewhereThePlayerCanAct) {
    bool garageLoaded = false;
    engine.registerScene("Garage", [&](Engine&) { garageLoaded = true; });
    std::vector<std::string> buttons;
    auto endTheRide = [&] {
        engine.loadSceneNow("Level1");
        frames(2);
        manager->OnStartGame();
        manager->OnDead();
        for (int i = 0; i < 400 && !shown("Overlays/Revive"); ++i) frame();
        at("Overlays/Revive").getComponent<GameRevive>()->GameOver();
        frame();
        ASSERT_TRUE(shown("Overlays/Result"));
    };
    endTheRide();
    for (Button* b : at("Overlays/Result").getComponentsInChildren<Button>())
        buttons.push_back(b->sceneObject().name());
    EXPECT_EQ(buttons, (std::vector<std::string>{"Retry", "Exit", "WatchReplay"}));
    for (const std::string& name : buttons) {
        SCOPED_TRACE(name);
        endTheRide();
        const GameManager* before = GameManager::Instance;
        garageLoaded = false;
        click("Overlays/Result/Card/" + name);
        frames(10);
        if (name == "WatchReplay") {
            // The replay plays in a viewer of its own: the result stays, with its ways on.
            EXPECT_TRUE(shown("Overlays/Result"));
            continue;
        }
        const bool freshRide = GameManager::Instance != before;
        EXPECT_TRUE(freshRide || garageLoaded);
        EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    }
}

}  // namespace
}  // namespace ot::test
