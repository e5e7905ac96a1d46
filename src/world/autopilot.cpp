#include "world/autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "bike/bike_controller.h"
#include "bike/input_system.h"
#include "platform/base/log.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"
#include "ride/game_manager.h"
#include "world/next_trigger.h"
#include "world/traffic_car.h"
#include "world/vehicle_spawner.h"

namespace ot {

namespace {

constexpr float kLookHeight = 0.8f;  // through every car's body
constexpr float kBikeLength = 2.2f;
constexpr float kBikeHalfWidth = 0.4f;
constexpr float kSideMargin = 0.3f;      // kept clear beside a car
constexpr float kRoomMargin = 3;         // units kept clear ahead and behind a car
constexpr float kMinClosing = 8;         // units per second a car ahead is taken to close
constexpr float kTimeMargin = 0.2f;      // seconds kept clear either side of a car
constexpr float kLaneWidth = 4.5f;       // a changing car moves this far
constexpr float kMoveCost = 0.6f;        // a move to the next place, in the plan's costs
constexpr float kOncomingCost = 0.2f;    // each step in an oncoming lane
constexpr float kOncomingSpeed = 45;     // what an oncoming car is taken to do when unseen
constexpr float kLineCost = 0.012f;      // each step on a lane line
constexpr float kKeepBonus = 0.3f;       // for going on with the move under way
constexpr float kBraking = 0.7f;         // share of a full tilt used to stop at the place
constexpr float kSpeedGain = 7;          // sideways speed error to acceleration, 1/s
constexpr float kSettle = 3.5f;          // near the place: sideways speed per unit off it, 1/s
constexpr float kThreat = 3;             // seconds: a car this close in its place makes it brake
constexpr float kTiltAcceleration = 30;  // sideways acceleration of a full tilt, about
constexpr float kTiltDeadZone = 0.2f;    // the controls ignore a smaller tilt
constexpr float kSlowest = 46;           // braking stops here: overtakes count from 43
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

void Autopilot::findPlaces(Engine& e) {
    // The lanes from the spawner's lane points (sorted across the road); the centre line
    // without them.
    const VehicleSpawner* spawner = e.findObjectOfType<VehicleSpawner>();
    const size_t lanes = spawner ? spawner->Lines.size() : 0;
    places_.clear();
    if (lanes == 0) {
        places_.push_back({});
        return;
    }
    for (size_t i = 0; i < lanes && places_.size() < kMaxPlaces; ++i) {
        const SceneObject* point = spawner->Lines[i].get();
        if (point)
            places_.push_back(
                {point->transform().position().x, point->transform().forward().z < 0, false});
    }
    std::sort(places_.begin(), places_.end(),
              [](const Place& a, const Place& b) { return a.x < b.x; });
    for (size_t i = places_.size() - 1; i > 0 && places_.size() < kMaxPlaces; --i) {
        const Place& a = places_[i - 1];
        const Place& b = places_[i];
        places_.insert(places_.begin() + static_cast<long>(i),
                       {(a.x + b.x) / 2, a.oncoming || b.oncoming, true});
    }
}

void Autopilot::look(const SceneObject& bike, float speed) {
    cars_.clear();
    blocks_.clear();
    const Vec3 at = bike.transform().position();
    const float nose = at.z + kBikeLength / 2;
    // Everything solid at body height across the lanes, from just behind the bike to as far as
    // it looks: the same that a fan of rays down the road would meet, at one query's cost.
    const Vec3 lo{places_.front().x - kLaneWidth / 2, kLookHeight, at.z - kLookBehind};
    const Vec3 hi{places_.back().x + kLaneWidth / 2, kLookHeight, lo.z + kLookAhead};
    Physics::overlapBounds(lo, hi, seen_, &bike);
    for (const OverlapHit& hit : seen_) {
        if (hit.object->compareTag("Road")) continue;  // the road's own edges
        Car seen{hit.lo.x, hit.hi.x, hit.lo.z - nose, hit.hi.z - hit.lo.z,
                 speed - (hit.body ? hit.body->velocity().z : 0.0f)};
        // A car about to change lanes covers the lane it is moving into as well.
        if (const TrafficCar* traffic = hit.object->getComponent<TrafficCar>())
            if (traffic->moveRight || traffic->moveLeft) {
                const float side = hit.object->transform().right().x < 0 ? -1.0f : 1.0f;
                const float toward = (traffic->moveRight ? side : -side) * kLaneWidth;
                seen.left = std::min(seen.left, seen.left + toward);
                seen.right = std::max(seen.right, seen.right + toward);
            }
        cars_.push_back(seen);
    }
    const float reach = kBikeHalfWidth + kSideMargin;
    for (const Car& c : cars_) {
        // A car going about as fast as the bike may brake at any moment: count it as closing
        // at least at a walking pace.
        const float closing = std::max(c.closing, kMinClosing);
        const float from = (c.gap - kRoomMargin) / closing - kTimeMargin;
        const float to = (c.gap + c.length + kBikeLength + kRoomMargin) / closing + kTimeMargin;
        if (to < 0) continue;  // already behind
        for (int p = 0; p < static_cast<int>(places_.size()); ++p)
            if (places_[p].x > c.left - reach && places_[p].x < c.right + reach)
                blocks_.push_back({p, std::max(from, 0.0f), to});
    }
}

int Autopilot::plan(int current) {
    const int n = static_cast<int>(places_.size());
    const float horizon = kPlanStep * kPlanSteps;
    for (auto& row : free_) row.fill(true);
    std::array<float, kMaxPlaces> room{};  // free seconds after the horizon
    room.fill(4);
    // Oncoming cars close fast: past what the rays reach, an oncoming lane may hold anything.
    const float seen = (kLookAhead - kLookBehind) / (std::max(speed_, 1.0f) + kOncomingSpeed);
    for (int p = 0; p < n; ++p)
        if (places_[p].oncoming)
            for (int t = static_cast<int>(seen / kPlanStep); t <= kPlanSteps; ++t)
                if (t >= 0) free_[t][p] = false;
    for (const Block& b : blocks_) {
        if (b.from > horizon) {
            room[b.place] = std::min(room[b.place], b.from - horizon);
            continue;
        }
        const int first = std::max(0, static_cast<int>(std::ceil(b.from / kPlanStep)));
        const int last = std::min(kPlanSteps, static_cast<int>(std::floor(b.to / kPlanStep)));
        for (int t = first; t <= last; ++t) free_[t][b.place] = false;
        room[b.place] = 0;
    }
    std::array<float, kMaxPlaces> stepCost{};  // of a step spent in each place
    for (int p = 0; p < n; ++p)
        stepCost[p] =
            (places_[p].oncoming ? kOncomingCost : 0.0f) + (places_[p].line ? kLineCost : 0.0f);
    for (int p = 0; p < n; ++p) {
        plans_[kPlanSteps][p] = {free_[kPlanSteps][p] ? 1 : 0, -0.5f * room[p], p};
        // Steps from the end on which a place and the next one over are both free.
        bothFree_[kPlanSteps][p] = free_[kPlanSteps][p] && p + 1 < n && free_[kPlanSteps][p + 1];
    }
    for (int t = kPlanSteps - 1; t >= 0; --t) {
        const auto& freeNow = free_[t];
        const auto& next = plans_[t + 1];
        const auto& bothNext = bothFree_[t + 1];
        auto& both = bothFree_[t];
        for (int p = 0; p + 1 < n; ++p)
            both[p] = static_cast<uint8_t>((freeNow[p] & freeNow[p + 1]) * (bothNext[p] + 1));
        both[n - 1] = 0;
        // A move lasts until `end` and costs more the later it comes, so the bike gets out of
        // the way early rather than at the last moment. What a move into a place comes to
        // depends on that place alone when both places stay free all along (`whole`), and on
        // how long they do otherwise (`cut` short): worked out once per place, not per side.
        const int end = std::min(t + kMoveSteps, kPlanSteps);
        const int span = end - t;
        const auto& afterMove = plans_[end];
        const float moveCost = kMoveCost * (1 + kPlanStep * static_cast<float>(t));
        int wholeSurvive[kMaxPlaces];
        float wholeCost[kMaxPlaces], cutCost[kMaxPlaces];
        for (int q = 0; q < n; ++q) {
            wholeSurvive[q] = span + afterMove[q].survive;
            wholeCost[q] = moveCost + (afterMove[q].cost + stepCost[q] * static_cast<float>(span));
            cutCost[q] = moveCost;
        }
        if (t == 0 && target_ >= 0 && target_ < n) {
            wholeCost[target_] -= kKeepBonus;
            cutCost[target_] -= kKeepBonus;
        }
        auto& row = plans_[t];
        for (int p = 0; p < n; ++p) {
            if (!freeNow[p]) {
                row[p] = {0, 0, p};
                continue;
            }
            Plan best{1 + next[p].survive, next[p].cost + stepCost[p], p};
            // `run`: the steps after t on which both places stay free.
            auto consider = [&](int q, int run) {
                const Plan move = run >= span ? Plan{wholeSurvive[q], wholeCost[q], q}
                                              : Plan{run + 1, cutCost[q], q};
                if (move.survive != best.survive ? move.survive > best.survive
                                                 : move.cost < best.cost)
                    best = move;
            };
            if (p > 0) consider(p - 1, bothNext[p - 1]);
            if (p + 1 < n) consider(p + 1, bothNext[p]);
            row[p] = best;
        }
    }
    survive_ = plans_[0][current].survive;
    return plans_[0][current].next;
}

void Autopilot::ride() {
    Engine& e = engine();
    ++figures_.frames;
    figures_.gameTime = Time::time();
    if (figures_.frames % kCountEvery == 1) count();

    Input& in = Input::current();
    in.feedKey(Key::W, true);  // a manual throttle is held open; the automatic one is anyway

    // The bike is looked up again only once the one found before is gone.
    SceneObject* bike = bike_.get();
    if (!bike || !bike->activeInHierarchy() || !bike->compareTag("Player")) {
        bike = e.findWithTag("Player");
        bike_ = bike;
    }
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

    findPlaces(e);
    if (target_ >= static_cast<int>(places_.size())) target_ = -1;

    const Vec3 at = bike->transform().position();
    const float speed = std::max(controller->currentSpeed, 0.0f);
    speed_ = speed;

    int current = 0;
    for (size_t i = 1; i < places_.size(); ++i)
        if (std::fabs(places_[i].x - at.x) < std::fabs(places_[current].x - at.x))
            current = static_cast<int>(i);
    // While the way ahead is clear and the bike holds its place, a plan is made afresh for each
    // of its steps and ridden in between (frames come faster than the plan's grid, and the plan
    // is most of the autopilot's cost); otherwise every frame.
    const double now = Time::time();
    const bool settled = target_ == current && survive_ > kPlanSteps;
    if (!settled || now >= nextPlan_ || now < nextPlan_ - kPlanStep) {
        nextPlan_ = now + kPlanStep;
        look(*bike, speed);
        // On the way over to the target, the plan starts from the next place that way.
        int from = current;
        if (target_ >= 0 && target_ != current) from = current + (target_ > current ? 1 : -1);
        const int chosen = plan(from);
        if (chosen != target_) {
            if (target_ >= 0) ++figures_.laneChanges;
            target_ = chosen;
        }
    }

    const float goal = places_[target_].x;
    // As fast as a full tilt allows while it can still stop at the place: the sideways speed
    // that brakes to rest there, and the acceleration that holds the bike to it.
    const float vx = body->velocity().x;
    const float dx = goal - at.x;
    const float approach = std::min(std::sqrt(2 * kBraking * kTiltAcceleration * std::fabs(dx)),
                                    kSettle * std::fabs(dx));
    const float wanted = kSpeedGain * ((dx < 0 ? -approach : approach) - vx);
    steer_ = clamp(wanted / kTiltAcceleration, -1.0f, 1.0f);
    // With the keyboard it can brake: while a car is coming up in its place, or the plan sees
    // no way clear to its end, it sheds speed (never below what an overtake needs); the plans
    // take the speed as it is, so slowing only ever makes them safer.
    bool threat = survive_ <= kPlanSteps;
    for (int t = 0; t <= static_cast<int>(kThreat / kPlanStep) && !threat; ++t)
        threat = !free_[t][current];
    brake_ = threat && speed > kSlowest;

    // The same command for whichever steering the controls read: the tilt, or the keyboard's
    // axis, which the controls count double.
    // A tilt inside the dead zone does nothing, so small corrections go out as the odd tilt
    // just past it, as often as makes the same push on average.
    float tilt = steer_;
    if (std::fabs(steer_) <= kTiltDeadZone) {
        tiltCarry_ += steer_;
        tilt = 0;
        if (std::fabs(tiltCarry_) > kTiltDeadZone) {
            tilt = tiltCarry_ > 0 ? kTiltDeadZone * 1.05f : -kTiltDeadZone * 1.05f;
            tiltCarry_ -= tilt;
        }
    } else {
        tiltCarry_ = 0;
    }
    in.feedAcceleration({tilt, 0, 0});
    in.feedAxisOverride("Horizontal", steer_ * 0.5f);
    in.feedKey(Key::S, brake_);
}

void Autopilot::onDestroy() {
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
    f["targetPlace"] = target_;
    f["steer"] = steer_;
    f["brake"] = brake_;
    f["planSurvives"] = survive_ * kPlanStep;
    f["carsSeen"] = cars_.size();
}

}  // namespace ot
