// The advertising interface the game's facade talks to: a rewarded request with a
// completion callback, and an interstitial request. MobileAds is the working implementation.
#pragma once

#include <functional>

namespace ot {

class ProtocolAds {
  public:
    // The completion of a rewarded request: true when the advert was watched to its end and
    // closed, false when it could not be shown or was skipped.
    using RewardedAdCallBack = std::function<void(bool success)>;

    virtual ~ProtocolAds() = default;

    // Stores the callback of this request.
    virtual void ShowRewardedAd(RewardedAdCallBack rewardedAdCallBack);
    virtual void ShowInterstitialAd() {}
    // True while a rewarded request waits for its answer.
    virtual bool IsRewardedAdPending() const { return bool(pRewardedAdCallBack); }

  protected:
    RewardedAdCallBack pRewardedAdCallBack;  // the request waiting for its answer
};

}  // namespace ot
