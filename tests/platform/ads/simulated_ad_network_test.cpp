// The desktop advert network: loads answer later (never inside the call), a rewarded advert
// pays only when watched to its end and then closes, a dropped advert raises nothing, and
// the settings file reports its bad fields.
#include "platform/ads/simulated_ad_network.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/test_support.h"
#include "platform/base/clock.h"

namespace ot::ads {
namespace {

// Time here is the nowMs member and moves only through after(), so loads and adverts progress
// exactly when a test says so. Settings and wall clock are set through free functions and outlive
// the fixture, which is why TearDown puts both back.
class SimulatedAdNetworkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AdSettings s;
        s.loadSeconds = 0.5;
        s.rewardedSeconds = 5;
        s.skipSeconds = 1;
        setAdSettings(s);
        // The callback captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        setWallClock([this] { return nowMs; });
    }
    void TearDown() override {
        setWallClock(nullptr);
        setAdSettings(AdSettings{});
    }
    // Advances the clock by SECONDS and pumps, as the frames would.
    void after(double seconds) {
        // One call is one pump however long the time, so everything that fell due in between is
        // delivered together, in order.
        nowMs += seconds * 1000.0;
        net.pump(nowMs);
    }
    // Each callback appends a word to events, which lets a test compare both what was raised and
    // in which order. The callbacks capture the fixture, so the advert must not outlive it.
    std::unique_ptr<RewardedAd> rewarded() {
        auto ad = net.createRewardedAd("pub/0000000001");
        ad->onAdLoaded = [this] { events.push_back("loaded"); };
        ad->onAdFailedToLoad = [this](const AdError& e) {
            events.push_back("failed:" + e.message);
        };
        ad->onAdOpening = [this] { events.push_back("opening"); };
        ad->onAdFailedToShow = [this](const AdError&) { events.push_back("failedToShow"); };
        ad->onUserEarnedReward = [this](const Reward&) { events.push_back("reward"); };
        ad->onAdClosed = [this] { events.push_back("closed"); };
        return ad;
    }

    test::LogCapture log;
    double nowMs = 1'000'000;
    SimulatedAdNetwork net;
    std::vector<std::string> events;
};

TEST_F(SimulatedAdNetworkTest, ALoadAnswersAfterItsTimeAndNeverInsideTheCall) {
    auto ad = rewarded();
    ad->loadAd({});
    // A pump with no time passed must not answer the load either.
    net.pump(nowMs);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(ad->isLoaded());
    // Exactly loadSeconds later, 500 ms on the clock, is already enough: the limit is inclusive.
    after(0.5);
    EXPECT_EQ(events, std::vector<std::string>{"loaded"});
    EXPECT_TRUE(ad->isLoaded());
    ad->show();
    EXPECT_EQ(events.size(), 1u);  // opening comes with the next pump
}

TEST_F(SimulatedAdNetworkTest, NoFillFailsEveryLoadWithAMessage) {
    // The override belongs to this network object and wins over the mode in the global settings,
    // so it needs no undoing.
    net.setModeOverride(AnswerMode::NoFill);
    auto ad = rewarded();
    ad->loadAd({});
    after(0.5);
    EXPECT_EQ(events, std::vector<std::string>{"failed:No fill"});
    // Showing an advert that never loaded is reported through its callback, and the pump below
    // gives that a chance to arrive.
    ad->show();
    after(0.1);
    EXPECT_EQ(events.back(), "failedToShow");
}

TEST_F(SimulatedAdNetworkTest, AWatchedAdvertCountsDownThenRewardsThenCloses) {
    auto ad = rewarded();
    ad->loadAd({});
    after(0.5);
    ad->show();
    after(0.1);
    ShownAd shown = net.shown(nowMs);
    EXPECT_EQ(shown.kind, ShownAd::Kind::Rewarded);
    // The countdown runs from the call to show(), not from the pump that raises opening: 0.1 s
    // later, 4.9 of the 5 seconds are left.
    EXPECT_NEAR(shown.secondsLeft, 4.9, 1e-6);
    EXPECT_FALSE(ad->isLoaded());  // spent once shown
    // This makes 4.9 s in all, just short of the end, so no reward yet. The 0.2 s below brings it
    // to 5.1, and one pump then delivers the reward followed by the close.
    after(4.8);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening"}));
    after(0.2);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "reward", "closed"}));
    EXPECT_EQ(net.shown(nowMs).kind, ShownAd::Kind::None);
}

TEST_F(SimulatedAdNetworkTest, ClosedEarlyOrSkippedItClosesWithoutAReward) {
    auto ad = rewarded();
    ad->loadAd({});
    after(0.5);
    ad->show();
    // Two of the five seconds are watched, so the reward is not yet earned.
    after(2);
    net.closeShownAd();  // the player's Skip
    after(0.01);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "closed"}));

    // The first advert is still alive and writes to the same list, so a late callback from it
    // would show up in the second half too.
    events.clear();
    net.setModeOverride(AnswerMode::Skip);
    auto next = rewarded();
    next->loadAd({});
    after(0.5);
    next->show();
    // One second reaches skipSeconds, where the advert closes by itself. The ten after it run past
    // the full five-second length, to show that no reward turns up later.
    after(1);
    after(10);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "closed"}));
}

TEST_F(SimulatedAdNetworkTest, ADroppedAdvertRaisesNothing) {
    auto ad = rewarded();
    ad->loadAd({});
    // The load is still pending when its advert is destroyed. Its time passes in the next pump,
    // which must not call back through the dead object.
    ad.reset();
    after(1);
    EXPECT_TRUE(events.empty());
}

TEST_F(SimulatedAdNetworkTest, AnInterstitialStaysUntilClosedOrDestroyed) {
    auto ad = net.createInterstitialAd("pub/0000000002");
    // Only this callback is set; loading and showing have to work with the others left unset.
    ad->onAdClosed = [this] { events.push_back("closed"); };
    ad->loadAd({});
    after(0.5);
    ad->show();
    // An interstitial has no end of its own: thirty seconds, far beyond the rewarded length, leave
    // it on the screen.
    after(30);
    EXPECT_EQ(net.shown(nowMs).kind, ShownAd::Kind::Interstitial);
    net.closeShownAd();
    after(0.01);
    EXPECT_EQ(events, std::vector<std::string>{"closed"});

    auto again = net.createInterstitialAd("pub/0000000002");
    again->loadAd({});
    after(0.5);
    again->show();
    // Destroyed before any pump could open it, the advert is gone from the screen at once.
    again->destroy();
    EXPECT_EQ(net.shown(nowMs).kind, ShownAd::Kind::None);
}

TEST(AdSettings, BadFieldsAreNamedAndKeepTheirBuiltInValues) {
    struct Case {
        const char* text;
        const char* message;  // part of the logged line; "" for none
    };
    // Each bad text has one fault, so the log line must name that field by its full path. The
    // parenthesis ending a raw string is not part of it, so the last text is an array with no
    // closing bracket.
    const Case cases[] = {
        {R"({"network": {"mode": "skip", "loadSeconds": 2}})", ""},
        {R"({"network": {"mode": "sometimes"}})", "\"network.mode\""},
        {R"({"network": {"loadSeconds": -1}})", "\"network.loadSeconds\""},
        {R"({"rewardedAdUnitId": 7})", "\"rewardedAdUnitId\""},
        {R"({"network": 3})", "\"network\""},
        {R"([1, 2)", "not a JSON object"},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        AdSettings s = parseAdSettings(c.text, "assets/ads.json");
        if (*c.message) {
            EXPECT_NE(log.find({"assets/ads.json", c.message}), "") << c.text;
            // A default-constructed AdSettings supplies the built-in values, so the test keeps no
            // copy of them.
            EXPECT_EQ(s.mode, AdSettings{}.mode) << c.text;
            EXPECT_EQ(s.rewardedAdUnitId, AdSettings{}.rewardedAdUnitId) << c.text;
        } else {
            EXPECT_TRUE(log.lines().empty()) << c.text;
            EXPECT_EQ(s.mode, AnswerMode::Skip);
            EXPECT_EQ(s.loadSeconds, 2);
        }
    }
}

TEST(AdSettings, TheShippedFileReadsCleanly) {
    test::LogCapture log;
    AdSettings s = parseAdSettings(test::readFile(std::string(OT_SOURCE_DIR) + "/assets/ads.json"),
                                   "assets/ads.json");
    EXPECT_TRUE(log.lines().empty());
    // A find result of 0 means the unit id starts with the publisher id and a slash.
    EXPECT_EQ(s.rewardedAdUnitId.find(s.publisherId + "/"), 0u);
}

}  // namespace
}  // namespace ot::ads

// The overlay on the screen: the advert of the shared network, pumped by the frames.
#include "platform/ads/ad_overlay.h"
#include "platform/input/input.h"
#include "platform/scene/engine.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_script.h"
#include "platform/ui/ui_system.h"

namespace ot::ads {
namespace {

TEST(AdOverlay, ShowsTheCountdownAndItsSkipButtonClosesWithoutAReward) {
    double nowMs = 2e12;
    setWallClock([&] { return nowMs; });
    setAdSettings(AdSettings{});
    Engine engine;
    std::vector<std::string> events;
    auto ad = defaultSdk().createRewardedAd("pub/0000000001");
    ad->onUserEarnedReward = [&](const Reward&) { events.push_back("reward"); };
    ad->onAdClosed = [&] { events.push_back("closed"); };
    ad->loadAd({});
    // The wall clock jumps by the given seconds while the engine steps a fixed sixtieth, so advert
    // times follow the wall clock and not the engine's step.
    auto frame = [&](double seconds) {
        nowMs += seconds * 1000;
        engine.step(1 / 60.0f);
    };
    frame(0);
    frame(1);
    ASSERT_TRUE(ad->isLoaded());
    ad->show();
    frame(0.5);
    SceneObject* panel = engine.findByPath("_Ads/Rewarded");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->activeInHierarchy());
    EXPECT_EQ(engine.findByPath("_Ads/Rewarded/Countdown")->getComponent<Text>()->text,
              "Reward in 5");
    EXPECT_EQ(uiClick(*engine.findByPath("_Ads/Rewarded/Skip")), "");
    // No time passes in this frame, so the close comes from the click and not from the countdown
    // running out.
    frame(0);
    EXPECT_EQ(events, std::vector<std::string>{"closed"});
    // The panel is hidden rather than destroyed, so the pointer found earlier is still usable.
    EXPECT_FALSE(panel->activeInHierarchy());
    // The clock callback refers to a local variable, so it must go before the function returns.
    setWallClock(nullptr);
}

// An interstitial, as a real one, can be closed only after a few seconds: then by its close
// button, Escape or the gamepad's B (each with a fresh advert).
TEST(AdOverlay, AnInterstitialClosesAfterAFewSecondsByButtonEscapeOrB) {
    double nowMs = 2e12;
    setWallClock([&] { return nowMs; });
    setAdSettings(AdSettings{});
    Engine engine;
    Input input(engine);
    engine.addSystem(&input);
    UiSystem ui(engine);
    auto frame = [&](double seconds) {
        nowMs += seconds * 1000;
        engine.step(1 / 60.0f);
    };
    enum class Way { Button, Escape, PadB };
    // The engine and network are shared by the three rounds, so each new advert must start its own
    // wait afresh.
    for (Way way : {Way::Button, Way::Escape, Way::PadB}) {
        SCOPED_TRACE(static_cast<int>(way));
        int closed = 0;
        auto ad = defaultSdk().createInterstitialAd("pub/0000000002");
        ad->onAdClosed = [&] { ++closed; };
        ad->loadAd({});
        frame(0);
        frame(1);
        ad->show();
        frame(0.1);
        SceneObject& close = *engine.findByPath("_Ads/Interstitial/Close");
        // A key goes down and up in separate frames, so the press is seen and is not still held at
        // the second try. One attempt takes at most 0.06 s, too little to use up the wait. The
        // click's result is ignored because the first try is made on a hidden button.
        auto tryClose = [&] {
            if (way == Way::Button) {
                uiClick(close);
            } else {
                const bool esc = way == Way::Escape;
                for (bool down : {true, false}) {
                    if (esc)
                        input.feedKey(Key::Escape, down);
                    else
                        input.feedGamepadButton(GamepadButton::East, down);
                    frame(0.02);
                }
            }
            frame(0.02);
        };
        EXPECT_FALSE(close.activeInHierarchy());
        EXPECT_EQ(engine.findByPath("_Ads/Interstitial/CloseIn")->getComponent<Text>()->text,
                  "Close in 3");
        tryClose();  // too early: nothing to press, and the keys do nothing
        EXPECT_EQ(closed, 0);
        // The network still has the advert on screen, so the early try was ignored and not merely
        // left unreported.
        EXPECT_EQ(SimulatedAdNetwork::instance().shown(nowMs).kind, ShownAd::Kind::Interstitial);
        // With the time already spent this passes three seconds since show(), so the button
        // appears.
        frame(3);
        EXPECT_TRUE(close.activeInHierarchy());
        tryClose();
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(SimulatedAdNetwork::instance().shown(nowMs).kind, ShownAd::Kind::None);
    }
    setWallClock(nullptr);
}

}  // namespace
}  // namespace ot::ads
