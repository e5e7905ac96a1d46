// The advertising SDK as the game drives it: rewarded adverts, interstitials and a banner,
// each made for an ad-unit identifier, loaded with a default request and shown when loaded,
// reporting what happened through event handlers.
//
// Contract every implementation keeps (the game's advert code relies on it):
// - Events are raised on the main thread, from the engine's frame, never from inside the
//   call that caused them (a load, a show): a handler can always assume the caller's own
//   state was set before the request.
// - An advert object that has been dropped (destroyed) raises nothing more, whatever it
//   had under way.
// - A watched rewarded advert raises its reward event before its closed event.
// - A shown advert is spent: it reports not loaded from its show on, and needs a new
//   object and a new load to be shown again.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ot::ads {

// A default request: no targeting, keywords or extras.
struct AdRequest {};

struct AdError {
    std::string message;  // why the network did not fill or show, for the log
};

struct Reward {
    double amount = 0;
    std::string type;
};

class RewardedAd {
  public:
    virtual ~RewardedAd() = default;

    std::function<void()> onAdLoaded;
    std::function<void(const AdError&)> onAdFailedToLoad;
    std::function<void()> onAdOpening;
    std::function<void(const AdError&)> onAdFailedToShow;
    std::function<void(const Reward&)> onUserEarnedReward;
    std::function<void()> onAdClosed;

    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;

    std::function<void()> onAdLoaded;
    std::function<void(const AdError&)> onAdFailedToLoad;
    std::function<void()> onAdOpened;
    std::function<void()> onAdClosed;
    std::function<void()> onAdLeavingApplication;

    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    // Takes it off the screen (if shown) and ends it: no further events.
    virtual void destroy() = 0;
};

enum class AdSize { Banner };  // the standard banner, 320 x 50
enum class AdPosition { Top, Bottom };

class BannerView {
  public:
    virtual ~BannerView() = default;

    std::function<void()> onAdLoaded;
    std::function<void(const AdError&)> onAdFailedToLoad;
    std::function<void()> onAdOpened;
    std::function<void()> onAdClosed;
    std::function<void()> onAdLeavingApplication;

    virtual void loadAd(const AdRequest& request) = 0;
};

class AdsSdk {
  public:
    virtual ~AdsSdk() = default;

    // Starts the SDK; ON_COMPLETE is called (from the frame) once it is ready.
    virtual void initialize(std::function<void()> onComplete) = 0;
    virtual std::unique_ptr<RewardedAd> createRewardedAd(const std::string& adUnitId) = 0;
    virtual std::unique_ptr<InterstitialAd> createInterstitialAd(const std::string& adUnitId) = 0;
    virtual std::unique_ptr<BannerView> createBannerView(const std::string& adUnitId, AdSize size,
                                                         AdPosition position) = 0;
};

// The SDK of this build: on desktop, the simulated network (simulated_ad_network.h).
AdsSdk& defaultSdk();

}  // namespace ot::ads
