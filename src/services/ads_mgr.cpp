/*
 * Owns the one advertising implementation and creates it lazily: both show calls run Init first,
 * while the pending query creates nothing and answers false when there is none.
 */
#include "services/ads_mgr.h"

#include "platform/ads/ad_settings.h"
#include "services/mobile_ads.h"

namespace ot {

AdsMgr& AdsMgr::GetInstance() {
    static AdsMgr instance;
    return instance;
}

void AdsMgr::Init() {
    // Keeps a repeated Init from replacing the current implementation, including one put in by
    // SetProtocol, along with its waiting request.
    if (protocolAds) return;
    const ads::AdSettings& s = ads::adSettings();
    // AdUnits is filled by position and all three members are strings, so a swapped order would
    // still compile.
    protocolAds = std::make_unique<MobileAds>(
        ads::defaultSdk(),
        MobileAds::AdUnits{s.rewardedAdUnitId, s.interstitialAdUnitId, s.bannerAdUnitId});
}

void AdsMgr::ShowRewardedAd(ProtocolAds::RewardedAdCallBack rewardedAdCallBack) {
    Init();
    protocolAds->ShowRewardedAd(std::move(rewardedAdCallBack));
}

void AdsMgr::ShowInterstitialAd() {
    Init();
    protocolAds->ShowInterstitialAd();
}

bool AdsMgr::IsRewardedAdPending() const {
    return protocolAds && protocolAds->IsRewardedAdPending();
}

void AdsMgr::SetProtocol(std::unique_ptr<ProtocolAds> implementation) {
    protocolAds = std::move(implementation);
}

}  // namespace ot
