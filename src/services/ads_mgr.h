// The game's advertising facade: one instance for the whole run, over the implementation
// (MobileAds on the build's SDK), created by the first Init.
//
// Callers of ShowRewardedAd silence the sound first (AudioMgr::OnPause), restore it first
// thing in the callback, and show the failure toast on false. While IsRewardedAdPending()
// they start no second request.
#pragma once

#include <memory>

#include "services/protocol_ads.h"

namespace ot {

class AdsMgr {
  public:
    static AdsMgr& GetInstance();

    // Creates the implementation (which starts loading both adverts) unless there is one.
    void Init();
    // Forwarded to the implementation. A ride started straight into a level (the command
    // line's --scene) has not passed the menu's Init, so these make sure of it first.
    void ShowRewardedAd(ProtocolAds::RewardedAdCallBack rewardedAdCallBack);
    void ShowInterstitialAd();
    bool IsRewardedAdPending() const;

    // The implementation, or null before Init.
    ProtocolAds* Protocol() const { return protocolAds.get(); }
    // Replaces the implementation (null: none until the next Init). For tests and tools.
    void SetProtocol(std::unique_ptr<ProtocolAds> implementation);

  private:
    AdsMgr() = default;
    std::unique_ptr<ProtocolAds> protocolAds;
};

}  // namespace ot
