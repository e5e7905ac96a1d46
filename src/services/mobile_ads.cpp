/*
 * Drives rewarded adverts through a small state machine: a request is parked in
 * pRewardedAdCallBack, SDK events move the loading, show-when-loaded and watched flags, and
 * answerRewarded ends the request with true or false. Closing an advert starts the load of its
 * successor, whereas a failed load is retried only by a later show request. Interstitials follow
 * the same load, show and reload cycle but carry no callback and no flags. Banner events are
 * logged and change nothing.
 */
#include "services/mobile_ads.h"

#include "platform/base/log.h"
#include "platform/base/std_compat.h"  // <charconv>

namespace ot {
namespace {

// A double as its shortest decimal text (1 reads "1", a half "0.5").
std::string decimal(double value) {
    // The shortest form of a double needs at most 24 characters, as in -2.2250738585072014e-308,
    // so 32 always suffice and the error code is not checked.
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    return std::string(buf, end);
}

}  // namespace

MobileAds::MobileAds(ads::AdsSdk& sdk, AdUnits units)
    : RewardedAdUnitId(std::move(units.rewarded)), BannerAdUnitId(std::move(units.banner)),
      InterstitialAdUnitId(std::move(units.interstitial)), sdk(sdk) {
    // The callback does nothing, so neither preload waits for it.
    sdk.initialize([] {});
    preLoadInterstitialAd();
    preLoadRewardedAd();
}

MobileAds::~MobileAds() = default;

void MobileAds::preLoadRewardedAd() {
    // Belongs to one advert: left set, it would make the next advert answer true on closing even
    // if no reward was earned.
    bRewardedAdWatchComplete = false;
    // Set before loadAd, so a loaded or failed event arriving during that call has the last word
    // on the flag.
    bRewardedAdLoading = true;
    rewardedAd = sdk.createRewardedAd(RewardedAdUnitId);
    ads::RewardedAd& ad = *rewardedAd;
    // Handlers are attached before loadAd so that no event is missed. They capture this, so the
    // advert must not raise events after this object is gone.
    ad.onAdLoaded = [this] { HandleRewardedAdLoaded(); };
    ad.onAdFailedToLoad = [this](const ads::AdError& e) { HandleRewardedAdFailedToLoad(e); };
    ad.onAdOpening = [this] { HandleRewardedAdOpening(); };
    ad.onAdFailedToShow = [this](const ads::AdError& e) { HandleRewardedAdFailedToShow(e); };
    ad.onUserEarnedReward = [this](const ads::Reward& r) { HandleUserEarnedReward(r); };
    ad.onAdClosed = [this] { HandleRewardedAdClosed(); };
    ad.loadAd(ads::AdRequest{});
}

void MobileAds::preLoadInterstitialAd() {
    interstitial = sdk.createInterstitialAd(InterstitialAdUnitId);
    ads::InterstitialAd& ad = *interstitial;
    ad.onAdLoaded = [this] { HandleOnInterstitialAdLoaded(); };
    ad.onAdFailedToLoad = [this](const ads::AdError& e) { HandleOnInterstitialAdFailedToLoad(e); };
    ad.onAdOpened = [this] { HandleOnInterstitialAdOpened(); };
    ad.onAdClosed = [this] { HandleOnInterstitialAdClosed(); };
    ad.onAdLeavingApplication = [this] { HandleOnInterstitialAdLeavingApplication(); };
    ad.loadAd(ads::AdRequest{});
}

void MobileAds::RequestBanner() {
    // Created on request, unlike the two adverts the constructor preloads; a further call replaces
    // the banner view held so far.
    bannerView = sdk.createBannerView(BannerAdUnitId, ads::AdSize::Banner, ads::AdPosition::Top);
    ads::BannerView& ad = *bannerView;
    ad.onAdLoaded = [this] { HandleOnAdLoaded(); };
    ad.onAdFailedToLoad = [this](const ads::AdError& e) { HandleOnAdFailedToLoad(e); };
    ad.onAdOpened = [this] { HandleOnAdOpened(); };
    ad.onAdClosed = [this] { HandleOnAdClosed(); };
    ad.onAdLeavingApplication = [this] { HandleOnAdLeavingApplication(); };
    ad.loadAd(ads::AdRequest{});
}

void MobileAds::ShowRewardedAd(RewardedAdCallBack rewardedAdCallBack) {
    if (pRewardedAdCallBack) {
        // One request at a time: the waiting one keeps its turn, this one is refused.
        if (rewardedAdCallBack) rewardedAdCallBack(false);
        return;
    }
    // Has to come before the branches, because answerRewarded and the events after show() take the
    // callback from pRewardedAdCallBack.
    ProtocolAds::ShowRewardedAd(std::move(rewardedAdCallBack));
    if (rewardedAd && rewardedAd->isLoaded()) {
        rewardedAd->show();
    } else if (bRewardedAdLoading) {
        answerRewarded(false);
    } else {
        // Set before the load starts, as its loaded event is what shows the advert for this
        // request.
        bShowWhenLoaded = true;
        preLoadRewardedAd();
    }
}

void MobileAds::ShowInterstitialAd() {
    // With nothing loaded, the call only starts a load and shows nothing. The wish to show is not
    // remembered, so it takes a later call to show that advert.
    if (interstitial && interstitial->isLoaded())
        interstitial->show();
    else
        preLoadInterstitialAd();
}

void MobileAds::answerRewarded(bool success) {
    // Dropped with the request; otherwise a later preload would show an advert nobody is waiting
    // for.
    bShowWhenLoaded = false;
    RewardedAdCallBack callback = std::move(pRewardedAdCallBack);
    // Emptied before the call, since moving alone need not clear it. A callback that asks for
    // another advert is then not refused as a second request.
    pRewardedAdCallBack = nullptr;
    if (callback) callback(success);
}

// --- rewarded --------------------------------------------------------------------------------

void MobileAds::HandleRewardedAdLoaded() {
    logDebug("HandleRewardedAdLoaded event received");
    bRewardedAdLoading = false;
    // False for an ordinary preload, which then stays loaded until a request shows it.
    if (bShowWhenLoaded) {
        bShowWhenLoaded = false;
        rewardedAd->show();
    }
}

void MobileAds::HandleRewardedAdFailedToLoad(const ads::AdError& args) {
    logDebug("HandleRewardedAdFailedToLoad event received with message: " + args.message);
    // Cleared before answering, so a new request made inside the callback starts a load instead of
    // being refused because one is under way. If a preload failed with no request waiting, the
    // answer below does nothing.
    bRewardedAdLoading = false;
    answerRewarded(false);
}

void MobileAds::HandleRewardedAdOpening() {
    logDebug("HandleRewardedAdOpening event received");
}

void MobileAds::HandleRewardedAdFailedToShow(const ads::AdError& args) {
    logDebug("HandleRewardedAdFailedToShow event received with message: " + args.message);
    // No replacement is loaded here; the next request starts one if this advert no longer reports
    // itself loaded.
    answerRewarded(false);
}

void MobileAds::HandleUserEarnedReward(const ads::Reward& args) {
    logDebug("HandleRewardedAdRewarded event received for " + decimal(args.amount) + " " +
             args.type);
    // Only noted here; the caller hears of it when the advert closes. Amount and type go to the
    // log alone, so the caller learns just true or false.
    bRewardedAdWatchComplete = true;
}

void MobileAds::HandleRewardedAdClosed() {
    logDebug("HandleRewardedAdClosed event received");
    // Must precede the preload, which resets the flag: reward then close answers true, close
    // without a reward answers false.
    answerRewarded(bRewardedAdWatchComplete);
    preLoadRewardedAd();
}

// --- interstitial ----------------------------------------------------------------------------

void MobileAds::HandleOnInterstitialAdLoaded() {
    logDebug("Interstitial HandleAdLoaded event received");
}

void MobileAds::HandleOnInterstitialAdFailedToLoad(const ads::AdError& args) {
    // Nothing is retried here; the next ShowInterstitialAd finds no loaded advert and starts a new
    // load.
    logDebug("Interstitial HandleFailedToReceiveAd event received with message: " + args.message);
}

void MobileAds::HandleOnInterstitialAdOpened() {
    logDebug("Interstitial HandleAdOpened event received");
}

void MobileAds::HandleOnInterstitialAdClosed() {
    logDebug("Interstitial HandleAdClosed event received");
    // Done while the closed advert is still held, because the preload overwrites the only pointer
    // to it.
    if (interstitial) interstitial->destroy();
    preLoadInterstitialAd();
}

void MobileAds::HandleOnInterstitialAdLeavingApplication() {
    logDebug("Interstitial HandleAdLeavingApplication event received");
}

// --- banner ----------------------------------------------------------------------------------

void MobileAds::HandleOnAdLoaded() {
    logDebug("HandleAdLoaded event received");
}

void MobileAds::HandleOnAdFailedToLoad(const ads::AdError& args) {
    logDebug("HandleFailedToReceiveAd event received with message: " + args.message);
}

void MobileAds::HandleOnAdOpened() {
    logDebug("HandleAdOpened event received");
}

void MobileAds::HandleOnAdClosed() {
    logDebug("HandleAdClosed event received");
}

void MobileAds::HandleOnAdLeavingApplication() {
    logDebug("HandleAdLeavingApplication event received");
}

}  // namespace ot
