// The working advertising implementation: drives the SDK, keeps one rewarded advert and one
// interstitial loaded ahead of need, and turns the SDK's events into the answer of a
// rewarded request. Every SDK handler writes its log line first.
//
// How a rewarded request is answered (each request exactly once, none left waiting):
// - an advert is loaded: it is shown, and the answer comes when it closes (true when the
//   reward event arrived first) or when it fails to show (false);
// - a load is under way: false at once, and no second load starts;
// - nothing loaded and nothing loading (after a failed load or show): a load starts and the
//   request waits for it: shown as soon as it has loaded, false if it fails;
// - another request is still waiting: false at once; the waiting one keeps its turn.
// The callback is let go as it is called, so a later event (the failed preload that follows
// a close) finds no request to answer again.
#pragma once

#include <memory>
#include <string>

#include "platform/ads/ads_sdk.h"
#include "services/protocol_ads.h"

namespace ot {

class MobileAds : public ProtocolAds {
  public:
    // The ad-unit identifiers of the game's adverts.
    struct AdUnits {
        std::string rewarded, interstitial, banner;
    };

    // Initialises SDK, then preloads an interstitial and a rewarded advert.
    MobileAds(ads::AdsSdk& sdk, AdUnits units);
    ~MobileAds() override;

    const std::string RewardedAdUnitId;
    const std::string BannerAdUnitId;
    const std::string InterstitialAdUnitId;

    void ShowRewardedAd(RewardedAdCallBack rewardedAdCallBack) override;
    void ShowInterstitialAd() override;
    void preLoadRewardedAd();
    void preLoadInterstitialAd();
    void RequestBanner();

    bool IsRewardedAdLoading() const { return bRewardedAdLoading; }

    // SDK handlers.
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const ads::AdError& args);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const ads::AdError& args);
    void HandleUserEarnedReward(const ads::Reward& args);
    void HandleRewardedAdClosed();
    void HandleOnInterstitialAdLoaded();
    void HandleOnInterstitialAdFailedToLoad(const ads::AdError& args);
    void HandleOnInterstitialAdOpened();
    void HandleOnInterstitialAdClosed();
    void HandleOnInterstitialAdLeavingApplication();
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const ads::AdError& args);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleOnAdLeavingApplication();

  private:
    // Lets go of the waiting request and answers it (nothing when none waits).
    void answerRewarded(bool success);

    ads::AdsSdk& sdk;
    std::unique_ptr<ads::BannerView> bannerView;
    std::unique_ptr<ads::RewardedAd> rewardedAd;
    std::unique_ptr<ads::InterstitialAd> interstitial;
    bool bRewardedAdWatchComplete = false;  // the reward event arrived for this advert
    bool bRewardedAdLoading = false;        // a rewarded load is under way
    bool bShowWhenLoaded = false;           // the waiting request started that load
};

}  // namespace ot
