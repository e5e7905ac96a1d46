// The advert implementation against a scripted SDK: the exact log lines, the order of the
// rewarded events (the answer is decided at close), and how every request is answered
// exactly once, whatever state the rewarded advert is in.
#include "services/mobile_ads.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../support/test_support.h"

namespace ot {
namespace {

// An SDK whose adverts do nothing by themselves: the test raises their events.
struct FakeSdk : ads::AdsSdk {
    // Loading does nothing here, so a new advert counts as still loading until the test raises one
    // of its events.
    struct Rewarded : ads::RewardedAd {
        bool loaded = false;
        int shows = 0;
        void loadAd(const ads::AdRequest&) override {}
        bool isLoaded() const override { return loaded; }
        void show() override { ++shows; }
    };
    struct Interstitial : ads::InterstitialAd {
        bool loaded = false;
        int shows = 0;
        bool destroyed = false;
        void loadAd(const ads::AdRequest&) override {}
        bool isLoaded() const override { return loaded; }
        void show() override { ++shows; }
        void destroy() override { destroyed = true; }
    };
    struct Banner : ads::BannerView {
        void loadAd(const ads::AdRequest&) override {}
    };

    // The completion callback is dropped without being called, so the loads seen at construction
    // cannot depend on the SDK reporting that it is ready.
    void initialize(std::function<void()>) override { ++initializations; }
    std::unique_ptr<ads::RewardedAd> createRewardedAd(const std::string& unit) override {
        units.push_back(unit);
        auto ad = std::make_unique<Rewarded>();
        // The caller owns the advert; this raw pointer only follows the newest one, so each load
        // redirects the event helpers below to the new advert.
        rewarded = ad.get();
        ++rewardedLoads;
        return ad;
    }
    std::unique_ptr<ads::InterstitialAd> createInterstitialAd(const std::string& unit) override {
        units.push_back(unit);
        auto ad = std::make_unique<Interstitial>();
        interstitial = ad.get();
        ++interstitialLoads;
        return ad;
    }
    std::unique_ptr<ads::BannerView> createBannerView(const std::string& unit, ads::AdSize,
                                                      ads::AdPosition) override {
        units.push_back(unit);
        return std::make_unique<Banner>();
    }

    // The events of the current rewarded advert, as the network would raise them.
    void rewardedLoaded() {
        // Set before the event, because the handler may show the advert straight away for a
        // waiting request and must find it loaded.
        rewarded->loaded = true;
        rewarded->onAdLoaded();
    }
    void rewardedFailedToLoad(const char* message) { rewarded->onAdFailedToLoad({message}); }
    void rewardedReward() { rewarded->onUserEarnedReward({1, "revive"}); }
    void rewardedClosed() {
        // Cleared before the event, because the close handler loads a replacement and so changes
        // the pointer; clearing afterwards would touch the new advert instead of the closed one.
        rewarded->loaded = false;
        rewarded->onAdClosed();
    }

    int initializations = 0;
    int rewardedLoads = 0;
    int interstitialLoads = 0;
    // Unit identifiers in order of creation, across all kinds of advert.
    std::vector<std::string> units;
    Rewarded* rewarded = nullptr;
    Interstitial* interstitial = nullptr;
};

class MobileAdsTest : public ::testing::Test {
  protected:
    // A request whose answers are collected.
    ProtocolAds::RewardedAdCallBack request() {
        // The callback holds the fixture's address, so it must not be called after the test has
        // ended. Answers are kept in the order they arrive, which lets a test see both a repeated
        // answer and a wrong order.
        return [this](bool success) { answers.push_back(success); };
    }

    // Declared ahead of the adverts, so it is already in place when their constructor runs; the
    // SDK likewise has to exist before it is passed to them.
    test::LogCapture log;
    FakeSdk sdk;
    MobileAds ads{sdk, {"pub/0000000001", "pub/0000000002", "pub/0000000003"}};
    std::vector<bool> answers;
};

TEST_F(MobileAdsTest, ConstructionStartsTheSdkAndLoadsBothAdverts) {
    EXPECT_EQ(sdk.initializations, 1);
    // The second identifier is requested before the first, and the third not at all: no banner is
    // created at construction.
    EXPECT_EQ(sdk.units, (std::vector<std::string>{"pub/0000000002", "pub/0000000001"}));
    EXPECT_TRUE(ads.IsRewardedAdLoading());
}

TEST_F(MobileAdsTest, RewardThenCloseAnswersTrueOnceAndLoadsTheNextAdvert) {
    sdk.rewardedLoaded();
    ads.ShowRewardedAd(request());
    EXPECT_EQ(sdk.rewarded->shows, 1);
    EXPECT_TRUE(answers.empty());  // the answer waits for the close
    // The reward only marks the request as earned. Answering here would let the game go on while
    // the advert still covers the screen.
    sdk.rewardedReward();
    EXPECT_TRUE(answers.empty());
    sdk.rewardedClosed();
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(sdk.rewardedLoads, 2);
    EXPECT_FALSE(ads.IsRewardedAdPending());

    // The next advert failing to load does not answer the old request again.
    sdk.rewardedFailedToLoad("No fill");
    // The close has already used up the request, so a later failure finds nobody to answer and the
    // list keeps its single entry.
    EXPECT_EQ(answers, std::vector<bool>{true});

    EXPECT_NE(log.find({"HandleRewardedAdLoaded event received"}), "");
    EXPECT_NE(log.find({"HandleRewardedAdRewarded event received for 1 revive"}), "");
    EXPECT_NE(log.find({"HandleRewardedAdClosed event received"}), "");
    EXPECT_NE(log.find({"HandleRewardedAdFailedToLoad event received with message: No fill"}), "");
}

TEST_F(MobileAdsTest, ClosedWithoutTheRewardAnswersFalse) {
    sdk.rewardedLoaded();
    ads.ShowRewardedAd(request());
    // With no reward event before it, the same close gives false, and the next advert is loaded
    // all the same.
    sdk.rewardedClosed();
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(sdk.rewardedLoads, 2);
}

TEST_F(MobileAdsTest, TwoQuickRequestsWhileLoadingAreBothAnsweredFalseWithNoExtraLoad) {
    ads.ShowRewardedAd(request());
    ads.ShowRewardedAd(request());
    // A request made during a load is refused at once instead of being queued, so nothing is
    // pending and the load already under way is left alone.
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_EQ(sdk.rewardedLoads, 1);
    EXPECT_FALSE(ads.IsRewardedAdPending());
    sdk.rewardedFailedToLoad("No fill");  // nothing waits for it
    EXPECT_EQ(answers.size(), 2u);
}

TEST_F(MobileAdsTest, ARequestWithNothingLoadedWaitsForTheLoadItStarts) {
    sdk.rewardedFailedToLoad("No fill");  // the preload failed: nothing loaded or loading
    ads.ShowRewardedAd(request());
    EXPECT_EQ(sdk.rewardedLoads, 2);
    // This is the one case where a request is held: nothing was loaded or loading, so it started a
    // load itself and waits for the outcome.
    EXPECT_TRUE(ads.IsRewardedAdPending());
    ads.ShowRewardedAd(request());  // a second request meanwhile is refused at once
    EXPECT_EQ(answers, std::vector<bool>{false});

    // The pointer now names the advert created by the request, not the one whose preload failed.
    sdk.rewardedLoaded();  // the load succeeds: the advert is shown for the waiting request
    EXPECT_EQ(sdk.rewarded->shows, 1);
    sdk.rewardedReward();
    sdk.rewardedClosed();
    // The refusal of the second request comes first, since it was immediate; the true belongs to
    // the first request, answered at the close.
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

TEST_F(MobileAdsTest, ARequestWaitingForAFailingLoadIsAnsweredFalseOnce) {
    // This first failure happens with no request waiting and adds no answer; only the second one,
    // after the request, produces the false.
    sdk.rewardedFailedToLoad("No fill");
    ads.ShowRewardedAd(request());
    sdk.rewardedFailedToLoad("Network error");
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(ads.IsRewardedAdPending());
}

TEST_F(MobileAdsTest, AFailedShowAnswersFalseAndTheNextRequestLoadsAgain) {
    sdk.rewardedLoaded();
    ads.ShowRewardedAd(request());
    // Mirrors an advert that is used up, so the next request finds nothing loaded and has to start
    // a load of its own.
    sdk.rewarded->loaded = false;
    sdk.rewarded->onAdFailedToShow({"Renderer lost"});
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(sdk.rewardedLoads, 1);  // no reload after a failed show
    EXPECT_NE(log.find({"HandleRewardedAdFailedToShow event received with message: Renderer lost"}),
              "");
    ads.ShowRewardedAd(request());
    EXPECT_EQ(sdk.rewardedLoads, 2);
}

TEST_F(MobileAdsTest, InterstitialShowsWhenLoadedElseLoadsForTheNextRequest) {
    ads.ShowInterstitialAd();  // still loading: nothing shown, a new load
    EXPECT_EQ(sdk.interstitialLoads, 2);
    // Kept in a local because the close below creates a third advert and moves the SDK's pointer
    // to it. The request above has already replaced the first advert with this one.
    FakeSdk::Interstitial* second = sdk.interstitial;
    second->loaded = true;
    second->onAdLoaded();
    ads.ShowInterstitialAd();
    EXPECT_EQ(second->shows, 1);
    second->onAdOpened();
    second->onAdClosed();
    EXPECT_EQ(sdk.interstitialLoads, 3);  // destroyed and replaced at close
    EXPECT_NE(log.find({"Interstitial HandleAdLoaded event received"}), "");
    EXPECT_NE(log.find({"Interstitial HandleAdOpened event received"}), "");
    EXPECT_NE(log.find({"Interstitial HandleAdClosed event received"}), "");
}

// Handlers are called directly, without an advert raising them, so only their text is tested. The
// interstitial lines differ from the plain ones by their prefix alone.
TEST_F(MobileAdsTest, EveryOtherHandlerWritesItsExactLine) {
    ads.HandleRewardedAdOpening();
    ads.HandleOnInterstitialAdFailedToLoad({"No fill"});
    ads.HandleOnInterstitialAdLeavingApplication();
    ads.HandleOnAdLoaded();
    ads.HandleOnAdFailedToLoad({"No fill"});
    ads.HandleOnAdOpened();
    ads.HandleOnAdClosed();
    ads.HandleOnAdLeavingApplication();
    ads.HandleUserEarnedReward({2.5, "coins"});
    const std::vector<std::string> expected = {
        "HandleRewardedAdOpening event received",
        "Interstitial HandleFailedToReceiveAd event received with message: No fill",
        "Interstitial HandleAdLeavingApplication event received",
        "HandleAdLoaded event received",
        "HandleFailedToReceiveAd event received with message: No fill",
        "HandleAdOpened event received",
        "HandleAdClosed event received",
        "HandleAdLeavingApplication event received",
        "HandleRewardedAdRewarded event received for 2.5 coins",
    };
    // Compares the whole captured log, so an extra line, a missing one or a changed order fails
    // too.
    EXPECT_EQ(log.lines(), expected);
}

}  // namespace
}  // namespace ot
