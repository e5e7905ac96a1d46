#include "automation/soak_rider.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/input/input.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_script.h"
#include "ride/game_manager.h"
#include "ui/race/game_pause.h"
#include "ui/race/game_result.h"
#include "ui/race/game_revive.h"

namespace ot {
namespace {

// Seconds of riding between two pauses, and between two crashes steered on purpose.
constexpr double kPauseMin = 15, kPauseMax = 50;
constexpr double kCrashMin = 20, kCrashMax = 60;
// The first of each comes sooner, so even a short soak ride sees them.
constexpr double kFirstPauseMin = 4, kFirstPauseMax = 12;
constexpr double kFirstCrashMin = 8, kFirstCrashMax = 20;
// A crash steered for this long without dying (a road without traffic) is given up.
constexpr double kCrashGiveUp = 25;
// A phase that makes no progress for this long is stuck: logged, and the ride restarted.
constexpr double kStuck = 90;

Ref<SoakRider>& currentRider() {
    static Ref<SoakRider> ref;
    return ref;
}

const char* phaseName(int phase) {
    static const char* names[] = {"riding", "paused", "crashing", "dead", "garage"};
    return names[phase];
}

}  // namespace

void SoakRider::drive(Engine& engine, RideFn ride) {
    SoakRider* rider = currentRider().get();
    if (!rider || &rider->engine() != &engine) {
        SceneObject& o = engine.createObject("SoakRider");
        engine.dontDestroyOnLoad(&o);
        rider = &o.addComponent<SoakRider>();
        currentRider() = rider;
        const double now = engine.time().unscaledTime;
        rider->nextPause_ = now + rider->draw(kFirstPauseMin, kFirstPauseMax);
        rider->nextCrash_ = now + rider->draw(kFirstCrashMin, kFirstCrashMax);
    }
    rider->step(ride);
}

double SoakRider::draw(double minSeconds, double maxSeconds) {
    return globalRandom().range(static_cast<float>(minSeconds), static_cast<float>(maxSeconds));
}

bool SoakRider::click(const std::string& name, SceneObject* root) {
    SceneObject* found = nullptr;
    auto look = [&](SceneObject& o) {
        if (o.name() == name) found = &o;
        return found == nullptr;
    };
    if (root) {
        root->visit(false, look);
    } else {
        for (SceneObject* r : engine().activeScene().roots)
            if (!r->visit(false, look)) break;
    }
    return found && uiClick(*found).empty();
}

void SoakRider::releaseInput() {
    Input& in = Input::current();
    in.feedKey(Key::W, false);
    in.feedKey(Key::S, false);
    in.feedAxisOverride("Horizontal", std::nullopt);
    in.feedAcceleration({0, 0, 0});
}

void SoakRider::enter(Phase phase, double now) {
    phase_ = phase;
    phaseStart_ = now;
    actAt_ = now + draw(0.5, 2.5);
    choice_ = globalRandom().range(0, 4);
    offerSeen_ = false;
    if (phase != Phase::Riding && phase != Phase::Crashing) releaseInput();
}

void SoakRider::step(RideFn ride) {
    const double now = engine().time().unscaledTime;
    if (now - phaseStart_ > kStuck && phase_ != Phase::Riding) {
        logWarning(std::string("soak rider: stuck ") + phaseName(static_cast<int>(phase_)) +
                   " in " + engine().activeSceneName() + "; restarting the ride");
        if (!rideScene_.empty()) engine().loadScene(rideScene_);
        wasRunning_ = false;
        enter(Phase::Riding, now);
        return;
    }
    switch (phase_) {
        case Phase::Riding:
            riding(ride, now);
            break;
        case Phase::Paused:
            paused(now);
            break;
        case Phase::Crashing:
            crashing(now);
            break;
        case Phase::Dead:
            dead(now);
            break;
        case Phase::InGarage:
            inGarage(now);
            break;
    }
}

void SoakRider::riding(RideFn ride, double now) {
    GameManager* manager = GameManager::Instance;
    if (!manager) {
        // Between scenes, or the garage.
        if (!rideScene_.empty() && engine().activeSceneName() != rideScene_)
            enter(Phase::InGarage, now);
        return;
    }
    if (rideScene_.empty()) rideScene_ = engine().activeSceneName();
    const bool running = manager->IsGameRunning();
    if (ride) ride(engine());
    if (wasRunning_ && !running) {
        // The ride ended on its own: the countdown, or the ride function crashed.
        ++counts_.deaths;
        wasRunning_ = false;
        enter(Phase::Dead, now);
        return;
    }
    wasRunning_ = running;
    if (!running) return;
    if (now >= nextPause_ && click("PauseButton")) {
        nextPause_ = now + draw(kPauseMin, kPauseMax);
        enter(Phase::Paused, now);
    } else if (now >= nextCrash_) {
        ++counts_.crashAttempts;
        steer_ = -steer_;
        enter(Phase::Crashing, now);
    }
}

void SoakRider::paused(double now) {
    if (now < actAt_) return;
    GamePause* pause = engine().findObjectOfType<GamePause>();
    SceneObject* menu = pause ? &pause->sceneObject() : nullptr;
    if (!menu) return;
    // One pause in four restarts the ride through the menu.
    if (choice_ == 0) {
        if (click("Retry", menu)) {
            ++counts_.restarts;
            wasRunning_ = false;
            enter(Phase::Riding, now);
        }
    } else if (click("Resume", menu)) {
        ++counts_.pauses;
        enter(Phase::Riding, now);
    }
}

void SoakRider::crashing(double now) {
    GameManager* manager = GameManager::Instance;
    if (!manager || !manager->IsGameRunning()) {
        ++counts_.deaths;
        wasRunning_ = false;
        enter(Phase::Dead, now);
        return;
    }
    if (now - phaseStart_ > kCrashGiveUp) {
        nextCrash_ = now + draw(kCrashMin, kCrashMax);
        enter(Phase::Riding, now);
        return;
    }
    // Full throttle across the lanes, into whatever is there.
    Input& in = Input::current();
    in.feedKey(Key::W, true);
    in.feedKey(Key::S, false);
    in.feedAxisOverride("Horizontal", steer_);
    in.feedAcceleration({steer_, 0, 0});
}

void SoakRider::dead(double now) {
    GameManager* manager = GameManager::Instance;
    if (manager && manager->IsGameRunning()) {
        // Revived: the ride goes on where it was.
        ++counts_.revives;
        nextCrash_ = now + draw(kCrashMin, kCrashMax);
        enter(Phase::Riding, now);
        wasRunning_ = true;
        return;
    }
    if (now < actAt_) return;
    GameRevive* revive = engine().findObjectOfType<GameRevive>();
    if (revive && revive->sceneObject().activeInHierarchy()) {
        offerSeen_ = true;
        // Three offers in four ask for the advert; the fourth runs out.
        if (choice_ != 0 && !revive->IsWaitingForAd() && click("WatchAd", &revive->sceneObject())) {
            ++counts_.adverts;
            choice_ = 0;  // one advert per offer; a failed one lets the offer run on
            phaseStart_ = now;
        }
        return;
    }
    GameResult* result = engine().findObjectOfType<GameResult>();
    if (result && result->sceneObject().activeInHierarchy()) {
        SceneObject& screen = result->sceneObject();
        if (offerSeen_) ++counts_.offersEnded;
        offerSeen_ = false;
        // Every second result goes to the garage and back.
        if (counts_.deaths % 2 == 0 && click("Exit", &screen)) {
            enter(Phase::InGarage, now);
        } else if (click("Retry", &screen)) {
            ++counts_.restarts;
            nextCrash_ = now + draw(kCrashMin, kCrashMax);
            wasRunning_ = false;
            enter(Phase::Riding, now);
        }
    }
}

void SoakRider::inGarage(double now) {
    if (GameManager::Instance && engine().activeSceneName() == rideScene_) {
        ++counts_.garageTrips;
        wasRunning_ = false;
        nextCrash_ = now + draw(kCrashMin, kCrashMax);
        enter(Phase::Riding, now);
        return;
    }
    if (now < actAt_) return;
    // The main menu's play button, then the level panel's start; a garage without them (or a
    // level not owned) goes back to the ride's scene directly.
    if (click("Play") || click("Start")) {
        actAt_ = now + 1;
        return;
    }
    if (now - phaseStart_ > 8) {
        engine().loadSceneAsync(rideScene_);
        actAt_ = now + 5;
    }
}

void SoakRider::onDestroy() {
    char line[256];
    std::snprintf(line, sizeof line,
                  "soak rider: %d pauses, %d restarts, %d crash attempts, %d deaths, %d adverts, "
                  "%d revives, %d offers ended, %d garage trips",
                  counts_.pauses, counts_.restarts, counts_.crashAttempts, counts_.deaths,
                  counts_.adverts, counts_.revives, counts_.offersEnded, counts_.garageTrips);
    logInfo(line);
}

void SoakRider::dumpFields(nlohmann::json& f) const {
    f["phase"] = phaseName(static_cast<int>(phase_));
    f["pauses"] = counts_.pauses;
    f["restarts"] = counts_.restarts;
    f["crashAttempts"] = counts_.crashAttempts;
    f["deaths"] = counts_.deaths;
    f["adverts"] = counts_.adverts;
    f["revives"] = counts_.revives;
    f["offersEnded"] = counts_.offersEnded;
    f["garageTrips"] = counts_.garageTrips;
}

}  // namespace ot
