// The advert network of the desktop build: a stand-in for a real network that answers the
// way one does, so every advert path of the game can be played and tested.
//
// - A load answers after `loadSeconds` of wall-clock time: loaded, or failed with the
//   message "No fill" (mode nofill).
// - A rewarded advert is a full-screen overlay with a countdown of `rewardedSeconds`. Watched
//   to the end it raises the reward event, then closes; closed early (its Skip button, or
//   the skipping viewer of mode skip after `skipSeconds`) it closes without a reward.
// - An interstitial is an overlay with a close button (mode skip closes it after
//   `skipSeconds`).
// - The banner loads like the others and is never drawn: the game shows none.
// - Events are queued and delivered on the main thread when the network is pumped, once a
//   frame by the overlay object "_Ads" (ad_overlay.h), which keeps across scene loads.
//   Posting is safe from any thread; delivery only ever happens in the frame.
//
// Time is the wall clock (ot::wallClockMs), which runs while the game is frozen and advances
// with the frames in headless runs.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/ads/ad_settings.h"
#include "platform/ads/ads_sdk.h"

namespace ot::ads {

// What the network has on the screen.
struct ShownAd {
    enum class Kind { None, Rewarded, Interstitial };
    Kind kind = Kind::None;
    double secondsLeft = 0;  // rewarded: seconds until the reward
    double length = 0;       // rewarded: its whole length
};

class SimulatedAdNetwork : public AdsSdk {
  public:
    static SimulatedAdNetwork& instance();

    SimulatedAdNetwork();
    ~SimulatedAdNetwork() override;

    // The settings in use (adSettings(): assets/ads.json, read on first use).
    const AdSettings& settings() const;
    // The answer mode: this override (tests), else the command line's --ads, else the
    // settings' mode.
    void setModeOverride(std::optional<AnswerMode> mode);
    AnswerMode mode();

    void initialize(std::function<void()> onComplete) override;
    std::unique_ptr<RewardedAd> createRewardedAd(const std::string& adUnitId) override;
    std::unique_ptr<InterstitialAd> createInterstitialAd(const std::string& adUnitId) override;
    std::unique_ptr<BannerView> createBannerView(const std::string& adUnitId, AdSize size,
                                                 AdPosition position) override;

    // Advances every advert to NOW_MS and delivers the events that are due, in order.
    void pump(double nowMs);
    // What is on the screen at NOW_MS.
    ShownAd shown(double nowMs) const;
    // The player closes the advert on the screen (a rewarded one early: no reward).
    void closeShownAd();
    // Loads started since the network was made (every advert kind).
    int loadsStarted() const { return loadsStarted_; }

    // Queues FN for the main thread; it runs in the next pump unless advert AD_ID (0: none)
    // has been dropped by then. Safe from any thread.
    void post(uint64_t adId, std::function<void()> fn);

    struct SimAd;  // one advert object, any kind

  private:
    friend struct SimAd;
    void add(SimAd* ad);
    void remove(SimAd* ad);
    bool isLive(uint64_t adId) const;
    SimAd* showing() const;
    void ensureHost();
    double now() const;

    std::optional<AnswerMode> modeOverride_;
    std::vector<SimAd*> ads_;
    uint64_t nextId_ = 1;
    int loadsStarted_ = 0;
    bool pumping_ = false;

    struct Posted {
        uint64_t adId;
        std::function<void()> fn;
    };
    mutable std::mutex queueMutex_;
    std::vector<Posted> queue_;
    std::vector<Posted> delivering_;
};

}  // namespace ot::ads
