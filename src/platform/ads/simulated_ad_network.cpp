/*
 * Plays the part of an advert network in memory: adverts register when built, move through load
 * and show states on the wall clock, and report back through queued events. Each pump ticks the
 * registered adverts, which change state and post, then runs the queued handlers in order. An
 * event carries the id of its advert, so dropping the advert cancels what is still queued for it.
 * Initialising the network or creating an advert also makes sure the overlay that does the pumping
 * exists.
 */
#include "platform/ads/simulated_ad_network.h"

#include <algorithm>

#include "platform/ads/ad_overlay.h"
#include "platform/app/app.h"
#include "platform/base/clock.h"
#include "platform/base/log.h"

namespace ot::ads {

// One advert object of the network: its load and show cycle, timed on the wall clock.
struct SimulatedAdNetwork::SimAd {
    enum class Kind { Rewarded, Interstitial, Banner };
    enum class State { Idle, Loading, Loaded, Failed, Showing, Spent };

    SimAd(SimulatedAdNetwork& network, Kind kind, std::string unitId)
        : net(network), kind(kind), adUnitId(std::move(unitId)) {
        net.add(this);
    }
    // In the classes below SimAd is the second base, so it is destroyed first: the advert leaves
    // the network while its handlers still exist.
    virtual ~SimAd() { retire(); }

    // Takes the advert out of the network: nothing it had under way is delivered.
    void retire() {
        // The flag makes a second call do nothing here, as when destroy on an interstitial is
        // followed by its destructor.
        if (registered) net.remove(this);
        registered = false;
        state = State::Spent;
    }

    void startLoad() {
        if (!registered) return;
        if (state == State::Showing) {
            logWarning("advert network: " + adUnitId + " is on the screen; load ignored");
            return;
        }
        state = State::Loading;
        // A repeated load while one is under way moves this time later and still gives a single
        // answer. With loadSeconds 0.8 and a start at 1000 ms, the first tick at or after 1800 ms
        // answers.
        dueMs = net.now() + net.settings().loadSeconds * 1000.0;
        ++net.loadsStarted_;
    }

    // Opens the advert on the screen; false when it is not loaded or another one shows.
    bool startShow(std::string& why) {
        if (state != State::Loaded) {
            why = "the advert is not loaded";
            return false;
        }
        if (net.showing()) {
            why = "another advert is on the screen";
            return false;
        }
        // Changes at once, so isLoaded is false as soon as show returns, while the opened event
        // waits for the pump.
        state = State::Showing;
        showStartMs = net.now();
        return true;
    }

    void tick(double nowMs) {
        if (state == State::Loading && nowMs >= dueMs) {
            // The mode is read when the load answers, not when it starts, so an override set in
            // between decides the result.
            if (net.mode() == AnswerMode::NoFill) {
                state = State::Failed;
                raiseFailedToLoad(AdError{"No fill"});
            } else {
                state = State::Loaded;
                raiseLoaded();
            }
        } else if (state == State::Showing) {
            const double shownMs = nowMs - showStartMs;
            // Skip is tested first, so in that mode no reward is given once skipSeconds have
            // passed, even if rewardedSeconds are over too. In the other modes an interstitial
            // matches neither test and stays up until closeShownAd.
            if (net.mode() == AnswerMode::Skip && shownMs >= net.settings().skipSeconds * 1000.0)
                close();
            else if (kind == Kind::Rewarded && shownMs >= net.settings().rewardedSeconds * 1000.0)
                finishWatched();
        }
    }

    void close() {
        state = State::Spent;
        raiseClosed();
    }
    virtual void finishWatched() { close(); }

    virtual void raiseLoaded() = 0;
    virtual void raiseFailedToLoad(const AdError& error) = 0;
    virtual void raiseClosed() = 0;

    SimulatedAdNetwork& net;
    Kind kind;
    std::string adUnitId;
    uint64_t id = 0;
    bool registered = false;
    State state = State::Idle;
    double dueMs = 0;        // when a load answers
    double showStartMs = 0;  // when it went on the screen
};

namespace {

using SimAd = SimulatedAdNetwork::SimAd;

// Posts a call of one of AD's handlers; the handler is copied at delivery, since it may
// drop the advert (and so itself) while it runs.
template <class Ad, class Handler, class... Args>
void raise(SimulatedAdNetwork& net, Ad* ad, uint64_t id, Handler Ad::*handler, Args... args) {
    // The raw pointer is used only after pump has found the id among the registered adverts. Ids
    // are not reused, so a new advert at the same address cannot receive an old event.
    net.post(id, [ad, handler, args...] {
        auto fn = ad->*handler;
        if (fn) fn(args...);
    });
}

class SimRewarded final : public RewardedAd, public SimAd {
  public:
    SimRewarded(SimulatedAdNetwork& net, const std::string& unit)
        : SimAd(net, Kind::Rewarded, unit) {}

    void loadAd(const AdRequest&) override { startLoad(); }
    bool isLoaded() const override { return state == State::Loaded; }
    void show() override {
        std::string why;
        if (startShow(why))
            raise<RewardedAd>(net, this, id, &RewardedAd::onAdOpening);
        else
            raise<RewardedAd>(net, this, id, &RewardedAd::onAdFailedToShow, AdError{why});
    }

    void finishWatched() override {
        const AdSettings& s = net.settings();
        // Queued ahead of the closed event that close posts, and the queue keeps its order. If the
        // reward handler drops the advert, the closed event is not delivered.
        raise<RewardedAd>(net, this, id, &RewardedAd::onUserEarnedReward,
                          Reward{s.rewardAmount, s.rewardType});
        close();
    }
    void raiseLoaded() override { raise<RewardedAd>(net, this, id, &RewardedAd::onAdLoaded); }
    void raiseFailedToLoad(const AdError& e) override {
        raise<RewardedAd>(net, this, id, &RewardedAd::onAdFailedToLoad, e);
    }
    void raiseClosed() override { raise<RewardedAd>(net, this, id, &RewardedAd::onAdClosed); }
};

class SimInterstitial final : public InterstitialAd, public SimAd {
  public:
    SimInterstitial(SimulatedAdNetwork& net, const std::string& unit)
        : SimAd(net, Kind::Interstitial, unit) {}

    void loadAd(const AdRequest&) override { startLoad(); }
    bool isLoaded() const override { return state == State::Loaded; }
    void show() override {
        std::string why;
        if (startShow(why))
            raise<InterstitialAd>(net, this, id, &InterstitialAd::onAdOpened);
        else
            logWarning("advert network: interstitial not shown: " + why);
    }
    void destroy() override { retire(); }

    void raiseLoaded() override {
        raise<InterstitialAd>(net, this, id, &InterstitialAd::onAdLoaded);
    }
    void raiseFailedToLoad(const AdError& e) override {
        raise<InterstitialAd>(net, this, id, &InterstitialAd::onAdFailedToLoad, e);
    }
    void raiseClosed() override {
        raise<InterstitialAd>(net, this, id, &InterstitialAd::onAdClosed);
    }
};

class SimBanner final : public BannerView, public SimAd {
  public:
    SimBanner(SimulatedAdNetwork& net, const std::string& unit) : SimAd(net, Kind::Banner, unit) {}

    void loadAd(const AdRequest&) override { startLoad(); }

    void raiseLoaded() override { raise<BannerView>(net, this, id, &BannerView::onAdLoaded); }
    void raiseFailedToLoad(const AdError& e) override {
        raise<BannerView>(net, this, id, &BannerView::onAdFailedToLoad, e);
    }
    void raiseClosed() override { raise<BannerView>(net, this, id, &BannerView::onAdClosed); }
};

}  // namespace

AdsSdk& defaultSdk() {
    return SimulatedAdNetwork::instance();
}

SimulatedAdNetwork& SimulatedAdNetwork::instance() {
    static SimulatedAdNetwork network;
    return network;
}

SimulatedAdNetwork::SimulatedAdNetwork() = default;

// Clearing the flag also stops a later ~SimAd from calling remove on a network that no longer
// exists.
SimulatedAdNetwork::~SimulatedAdNetwork() {
    // Adverts that outlive the network raise nothing more.
    for (SimAd* ad : ads_) ad->registered = false;
}

const AdSettings& SimulatedAdNetwork::settings() const {
    return adSettings();
}

void SimulatedAdNetwork::setModeOverride(std::optional<AnswerMode> mode) {
    modeOverride_ = mode;
}

AnswerMode SimulatedAdNetwork::mode() {
    if (modeOverride_) return *modeOverride_;
    if (auto fromCommandLine = parseAnswerMode(appOptions().ads)) return *fromCommandLine;
    return settings().mode;
}

double SimulatedAdNetwork::now() const {
    return wallClockMs();
}

void SimulatedAdNetwork::initialize(std::function<void()> onComplete) {
    ensureHost();
    // Called for its side effect: the settings are read now, if they were not yet, instead of
    // during the first load.
    settings();
    // Id 0 ties the event to no advert, so isLive lets it through.
    if (onComplete) post(0, std::move(onComplete));
}

std::unique_ptr<RewardedAd> SimulatedAdNetwork::createRewardedAd(const std::string& adUnitId) {
    ensureHost();
    return std::make_unique<SimRewarded>(*this, adUnitId);
}

std::unique_ptr<InterstitialAd> SimulatedAdNetwork::createInterstitialAd(
    const std::string& adUnitId) {
    ensureHost();
    return std::make_unique<SimInterstitial>(*this, adUnitId);
}

std::unique_ptr<BannerView> SimulatedAdNetwork::createBannerView(const std::string& adUnitId,
                                                                 AdSize, AdPosition) {
    ensureHost();
    return std::make_unique<SimBanner>(*this, adUnitId);
}

void SimulatedAdNetwork::add(SimAd* ad) {
    // Counts up from 1, which leaves 0 free to mean no advert.
    ad->id = nextId_++;
    ad->registered = true;
    ads_.push_back(ad);
}

void SimulatedAdNetwork::remove(SimAd* ad) {
    ads_.erase(std::remove(ads_.begin(), ads_.end(), ad), ads_.end());
}

bool SimulatedAdNetwork::isLive(uint64_t adId) const {
    if (adId == 0) return true;
    return std::any_of(ads_.begin(), ads_.end(), [&](SimAd* ad) { return ad->id == adId; });
}

SimAd* SimulatedAdNetwork::showing() const {
    for (SimAd* ad : ads_)
        if (ad->state == SimAd::State::Showing) return ad;
    return nullptr;
}

void SimulatedAdNetwork::post(uint64_t adId, std::function<void()> fn) {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(Posted{adId, std::move(fn)});
}

void SimulatedAdNetwork::pump(double nowMs) {
    // A nested pump would swap the queue into delivering_ while the loop below is walking it.
    if (pumping_) return;  // a handler that pumps again waits for the next frame
    pumping_ = true;
    // Ticks first (they only post), then every queued event in order.
    for (size_t i = 0; i < ads_.size(); ++i) ads_[i]->tick(nowMs);
    for (;;) {
        {
            // Held only for the swap: handlers run unlocked, since post takes the same mutex and
            // would deadlock if called from one.
            std::lock_guard lock(queueMutex_);
            if (queue_.empty()) break;
            delivering_.swap(queue_);
        }
        // Handlers may post again (a show from a loaded handler); those go round once more.
        for (Posted& p : delivering_)
            if (isLive(p.adId)) p.fn();
        // The next swap hands this vector to queue_, so it must be empty or delivered events would
        // run again.
        delivering_.clear();
    }
    pumping_ = false;
}

ShownAd SimulatedAdNetwork::shown(double nowMs) const {
    ShownAd out;
    SimAd* ad = showing();
    if (!ad) return out;
    if (ad->kind == SimAd::Kind::Rewarded) {
        out.kind = ShownAd::Kind::Rewarded;
        out.length = settings().rewardedSeconds;
        // An advert of length 5 shown at 10000 ms has 3 seconds left at 12000 ms; max holds it at
        // 0 if the end has passed but no tick has closed it yet.
        out.secondsLeft = std::max(0.0, out.length - (nowMs - ad->showStartMs) / 1000.0);
    } else {
        // A banner has no show call and so does not reach Showing, which leaves only the
        // interstitial here.
        out.kind = ShownAd::Kind::Interstitial;
    }
    return out;
}

void SimulatedAdNetwork::closeShownAd() {
    if (SimAd* ad = showing()) ad->close();
}

void SimulatedAdNetwork::ensureHost() {
    AdOverlay::ensure();
}

}  // namespace ot::ads
