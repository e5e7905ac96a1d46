#include "world/autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "bike/bike_controller.h"
#include "bike/input_system.h"
#include "platform/base/log.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"
#include "ride/game_manager.h"
#include "world/next_trigger.h"
#include "world/vehicle_spawner.h"

namespace ot {

namespace {

constexpr float kRayHeight = 0.8f;                 // through every car's body
constexpr float kRayOffsets[] = {-0.9f, 0, 0.9f};  // across the lane, a bike's width and more
constexpr float kBikeHalfLength = 1.1f;
constexpr float kClearTime = 9;          // seconds of free lane that count as wide open
constexpr float kSpring = 2.6f;          // sideways pull toward the lane centre, 1/s^2
constexpr float kDamping = 3.2f;         // against the sideways speed, 1/s
constexpr float kTiltAcceleration = 30;  // sideways acceleration of a full tilt, about
constexpr float kTiltDeadZone = 0.2f;    // the controls ignore a smaller tilt
constexpr int kCountEvery = 25;          // frames between two counts of pieces and cars

Ref<Autopilot>& currentAutopilot() {
    static Ref<Autopilot> ref;
    return ref;
}

}  // namespace

void Autopilot::drive(Engine& engine) {
    Autopilot* pilot = currentAutopilot().get();
    if (!pilot || &pilot->engine() != &engine) {
        SceneObject& o = engine.createObject("Autopilot");
        engine.dontDestroyOnLoad(&o);
        pilot = &o.addComponent<Autopilot>();
        currentAutopilot() = pilot;
    }
    pilot->ride();
}

void Autopilot::count() {
    figures_.livePieces = static_cast<int>(engine().findObjectsOfType<NextTrigger>().size());
    figures_.liveCars = static_cast<int>(engine().findObjectsWithTag("Traffic Car").size());
    figures_.maxPieces = std::max(figures_.maxPieces, figures_.livePieces);
    figures_.maxCars = std::max(figures_.maxCars, figures_.liveCars);
}

void Autopilot::look(const SceneObject& bike, float speed) {
    const Vec3 at = bike.transform().position();
    for (Lane& lane : lanes_) {
        float nearest = kLookAhead;
        float carSpeed = 0;
        for (float off : kRayOffsets) {
            RaycastHit hit;
            const Vec3 origin{lane.x + off, kRayHeight, at.z - kLookBehind};
            if (!Physics::raycast(origin, vec3::forward, kLookAhead, &hit, &bike)) continue;
            if (hit.distance >= nearest) continue;
            nearest = hit.distance;
            const Rigidbody* body = hit.collider ? hit.collider->attachedRigidbody() : nullptr;
            carSpeed = body ? body->velocity().z : 0;
        }
        lane.gap = nearest - kLookBehind - kBikeHalfLength;
        if (nearest >= kLookAhead)
            lane.timeToCar = kClearTime;
        else if (lane.gap <= 0)
            lane.timeToCar = 0;
        else
            lane.timeToCar = std::min(kClearTime, lane.gap / std::max(speed - carSpeed, 2.0f));
    }
}

int Autopilot::chooseLane(int current) const {
    const int n = static_cast<int>(lanes_.size());
    auto score = [&](int j) {
        const Lane& l = lanes_[j];
        float s = l.timeToCar - 0.35f * static_cast<float>(std::abs(j - current));
        if (l.oncoming) s -= 3.0f;  // only when it is clear far ahead
        return s;
    };
    // A lane is reachable when every lane on the way has room beside and just ahead.
    auto reachable = [&](int j) {
        const int step = j > current ? 1 : -1;
        for (int k = current + step; k != j + step; k += step)
            if (lanes_[k].gap < 6 || lanes_[k].timeToCar < 1.2f) return false;
        return true;
    };
    int best = target_ >= 0 && target_ < n ? target_ : current;
    float bestScore = score(best) + 0.6f;  // stay unless another lane is clearly better
    for (int j = 0; j < n; ++j) {
        if (j == best || (j != current && !reachable(j))) continue;
        if (score(j) > bestScore) {
            best = j;
            bestScore = score(j);
        }
    }
    return best;
}

void Autopilot::ride() {
    Engine& e = engine();
    ++figures_.frames;
    figures_.gameTime = Time::time();
    if (figures_.frames % kCountEvery == 1) count();

    Input& in = Input::current();
    in.feedKey(Key::W, true);  // a manual throttle is held open; the automatic one is anyway

    SceneObject* bike = e.findWithTag("Player");
    BikeController* controller = bike ? bike->getComponent<BikeController>() : nullptr;
    Rigidbody* body = bike ? bike->getComponent<Rigidbody>() : nullptr;
    GameManager* manager = e.findObjectOfType<GameManager>();
    if (manager) {
        const bool running = manager->IsGameRunning();
        if (wasRunning_ && !running) ++figures_.deaths;
        wasRunning_ = running;
        figures_.distance = manager->Distance();
        figures_.overtakes = manager->OvertakeCarTimes();
    }
    if (!bike || !controller || !body) return;

    // The lanes, from the spawner's lane points; the centre line without them.
    const VehicleSpawner* spawner = e.findObjectOfType<VehicleSpawner>();
    const size_t n = spawner ? spawner->Lines.size() : 0;
    lanes_.resize(std::max<size_t>(n, 1));
    if (n == 0) {
        lanes_[0] = {};
    } else {
        for (size_t i = 0; i < n; ++i) {
            const SceneObject* point = spawner->Lines[i].get();
            lanes_[i].x = point ? point->transform().position().x : 0;
            lanes_[i].oncoming = point && point->transform().forward().z < 0;
        }
        std::sort(lanes_.begin(), lanes_.end(),
                  [](const Lane& a, const Lane& b) { return a.x < b.x; });
    }

    const Vec3 at = bike->transform().position();
    const float speed = std::max(controller->currentSpeed, 0.0f);
    look(*bike, speed);

    int current = 0;
    for (size_t i = 1; i < lanes_.size(); ++i)
        if (std::fabs(lanes_[i].x - at.x) < std::fabs(lanes_[current].x - at.x))
            current = static_cast<int>(i);
    const int chosen = chooseLane(current);
    if (chosen != target_) {
        if (target_ >= 0) ++figures_.laneChanges;
        target_ = chosen;
    }

    // Nothing alongside on the way over: a short ray toward the target at the bike's flank.
    float goal = lanes_[target_].x;
    if (std::fabs(goal - at.x) > 0.5f) {
        const Vec3 side{goal > at.x ? 1.0f : -1.0f, 0, 0};
        for (float dz : {-5.0f, -2.0f, 1.0f, 4.0f}) {
            const Vec3 origin{at.x, kRayHeight, at.z + dz};
            if (Physics::raycast(origin, side, std::fabs(goal - at.x) + 1.2f, nullptr, bike)) {
                goal = lanes_[current].x;  // hold the lane until the flank is clear
                break;
            }
        }
    }

    const float vx = body->velocity().x;
    const float wanted = kSpring * (goal - at.x) - kDamping * vx;
    steer_ = clamp(wanted / kTiltAcceleration, -1.0f, 1.0f);
    brake_ = lanes_[current].timeToCar < 0.8f && target_ == current;

    // The same command for whichever steering the controls read: the tilt, or the keyboard's
    // axis, which the controls count double.
    in.feedAcceleration({std::fabs(steer_) > kTiltDeadZone ? steer_ : 0.0f, 0, 0});
    in.feedAxisOverride("Horizontal", steer_ * 0.5f);
    in.feedKey(Key::S, brake_);
}

void Autopilot::onDestroy() {
    count();
    char line[256];
    std::snprintf(line, sizeof line,
                  "autopilot: %ld frames, %.1f s of game time, %.0f m, %.0f overtakes, %d deaths, "
                  "%d lane changes; road pieces %d (most %d), traffic cars %d (most %d)",
                  figures_.frames, figures_.gameTime, figures_.distance, figures_.overtakes,
                  figures_.deaths, figures_.laneChanges, figures_.livePieces, figures_.maxPieces,
                  figures_.liveCars, figures_.maxCars);
    logInfo(line);
}

void Autopilot::dumpFields(nlohmann::json& f) const {
    f["frames"] = figures_.frames;
    f["gameTime"] = figures_.gameTime;
    f["distance"] = figures_.distance;
    f["overtakes"] = figures_.overtakes;
    f["deaths"] = figures_.deaths;
    f["laneChanges"] = figures_.laneChanges;
    f["livePieces"] = figures_.livePieces;
    f["liveCars"] = figures_.liveCars;
    f["maxPieces"] = figures_.maxPieces;
    f["maxCars"] = figures_.maxCars;
    f["targetLane"] = target_;
    f["steer"] = steer_;
    f["brake"] = brake_;
}

}  // namespace ot
