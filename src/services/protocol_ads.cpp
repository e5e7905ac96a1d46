/*
 * Keeps just the newest callback, so an override must refuse a second request before calling this.
 */
#include "services/protocol_ads.h"

namespace ot {

void ProtocolAds::ShowRewardedAd(RewardedAdCallBack rewardedAdCallBack) {
    pRewardedAdCallBack = std::move(rewardedAdCallBack);
}

}  // namespace ot
