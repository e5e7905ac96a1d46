#include "automation/autopilot.h"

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
constexpr float kControlsDeadZone = 0.2f;  // the controls ignore a smaller tilt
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
    // without them. The spawner found before is kept while it is there and active.
    VehicleSpawner* spawner = spawner_.get();
    if (!spawner || !spawner->alive() || !spawner->sceneObject().activeInHierarchy()) {
        spawner = e.findObjectOfType<VehicleSpawner>();
        spawner_ = spawner;
    }
    const size_t lanes = spawner ? spawner->Lines.size() : 0;
    if (lanes == 0) {
        lanes_.clear();
        places_.assign(1, {});
        return;
    }
    // The places are made again only when the lanes have changed: they move along the road
    // with the spawner, but not across it.
    std::vector<Place>& seen = lanesSeen_;
    seen.clear();
    for (size_t i = 0; i < lanes && seen.size() < kMaxPlaces; ++i) {
        const SceneObject* point = spawner->Lines[i].get();
        if (point)
            seen.push_back(
                {point->transform().position().x, point->transform().forward().z < 0, false});
    }
    if (seen.empty()) {  // no lane point left: the centre line
        lanes_.clear();
        places_.assign(1, {});
        return;
    }
    const auto same = [](const Place& a, const Place& b) {
        return a.x == b.x && a.oncoming == b.oncoming;
    };
    if (!places_.empty() &&
        std::equal(seen.begin(), seen.end(), lanes_.begin(), lanes_.end(), same))
        return;
    lanes_ = seen;
    places_ = seen;
    std::sort(places_.begin(), places_.end(),
              [](const Place& a, const Place& b) { return a.x < b.x; });
    for (size_t i = places_.size() - 1; i > 0 && places_.size() < kMaxPlaces; --i) {
        const Place& a = places_[i - 1];
        const Place& b = places_[i];
        places_.insert(places_.begin() + static_cast<long>(i),
                       {(a.x + b.x) / 2, a.oncoming || b.oncoming, true});
    }
    // Half a lane out beside each outer lane: the way past a car that stops across two lanes
    // beside a slower one ahead, still clear of the road's edge. Costed as a line.
    if (places_.size() + 2 <= kMaxPlaces) {
        const Place left = places_.front(), right = places_.back();
        places_.insert(places_.begin(), {left.x - kLaneWidth / 2, left.oncoming, true});
        places_.push_back({right.x + kLaneWidth / 2, right.oncoming, true});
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

// Steps kPlanSteps - 1 down to 1 of the plan, for W places at once (W at least the places there
// are, so the loops have a fixed length and run in vector instructions). Every place gets the
// best of staying or moving one place over, with ties going to staying, then to the move toward
// the first place: the order in which they are weighed for step 0.
template <int W> void Autopilot::planSteps(int n, const std::array<float, kMaxPlaces>& stepCost) {
    int32_t canLeft[W], canRight[W];
    for (int p = 0; p < W; ++p) {
        canLeft[p] = p > 0 && p < n;
        canRight[p] = p + 1 < n;
    }
    // Each step's inputs are copied out of the tables first: the loops then work on arrays
    // that cannot overlap, which is what lets them run in vector instructions.
    for (int t = kPlanSteps - 1; t >= 1; --t) {
        int32_t freeNow[W + 1], bothNext[W + 2], both[W + 2];  // counts at a place's index + 1
        std::copy_n(free_[t].begin(), W + 1, freeNow);
        std::copy_n(bothFree_[t + 1].begin(), W + 2, bothNext);
        both[0] = 0;
        for (int p = 0; p < W; ++p)
            both[p + 1] = (bothNext[p + 1] + 1) & -(freeNow[p] & freeNow[p + 1]);
        both[W + 1] = 0;
        std::copy_n(both, W + 2, bothFree_[t].begin());
        const int end = std::min(t + kMoveSteps, kPlanSteps);
        const int span = end - t;
        const float moveCost = kMoveCost * (1 + kPlanStep * static_cast<float>(t));
        // What a move into a place comes to when both places stay free all along, at the
        // place's index + 1 (the place before the first is never moved to).
        int32_t wholeSurvive[W + 2] = {};
        float wholeCost[W + 2] = {};
        int32_t nextSurvive[W];
        float nextCost[W];
        {
            const PlanRow& afterMove = plans_[end];
            for (int q = 0; q < W; ++q) {
                wholeSurvive[q + 1] = span + afterMove.survive[q];
                wholeCost[q + 1] =
                    moveCost + (afterMove.cost[q] + stepCost[q] * static_cast<float>(span));
            }
            std::copy_n(plans_[t + 1].survive, W, nextSurvive);
            std::copy_n(plans_[t + 1].cost, W, nextCost);
        }
        int32_t rowSurvive[W];
        float rowCost[W];
        for (int p = 0; p < W; ++p) {
            int32_t survive = 1 + nextSurvive[p];
            float cost = nextCost[p] + stepCost[p];
            // `run`: the steps after t on which both places stay free.
            const int32_t runLeft = bothNext[p];
            const int32_t leftSurvive = runLeft >= span ? wholeSurvive[p] : runLeft + 1;
            const float leftCost = runLeft >= span ? wholeCost[p] : moveCost;
            // Weighed without branches (the compiler turns them into vector masks): a move
            // wins when it survives longer, or as long for less.
            const bool left = canLeft[p] & ((leftSurvive > survive) |
                                            ((leftSurvive == survive) & (leftCost < cost)));
            survive = left ? leftSurvive : survive;
            cost = left ? leftCost : cost;
            const int32_t runRight = bothNext[p + 1];
            const int32_t rightSurvive = runRight >= span ? wholeSurvive[p + 2] : runRight + 1;
            const float rightCost = runRight >= span ? wholeCost[p + 2] : moveCost;
            const bool right = canRight[p] & ((rightSurvive > survive) |
                                              ((rightSurvive == survive) & (rightCost < cost)));
            survive = right ? rightSurvive : survive;
            cost = right ? rightCost : cost;
            rowSurvive[p] = freeNow[p] ? survive : 0;
            rowCost[p] = freeNow[p] ? cost : 0.0f;
        }
        std::copy_n(rowSurvive, W, plans_[t].survive);
        std::copy_n(rowCost, W, plans_[t].cost);
    }
}

// True when staying in `current`, free all along, to the end is the best plan: any plan with a
// move costs more whatever the steps hold. A plan's last move, at step t into place q, costs at
// least what the move itself comes to at t (the bonus for going on with a move counts only at
// step 0) and every step from t on in q, and ends with q's room; each earlier move costs at
// least a move with the bonus. What the steps cost in between is left out, so the bound holds
// for every plan; the margin covers the rounding of the plan's float sums.
bool Autopilot::stayIsBest(int current, const std::array<float, kMaxPlaces>& room,
                           const std::array<float, kMaxPlaces>& stepCost) const {
    const int n = static_cast<int>(places_.size());
    const float steps = static_cast<float>(kPlanSteps);
    const float leastMove = kMoveCost - kKeepBonus;
    const float stay = steps * stepCost[current] - 0.5f * room[current];
    for (int q = 0; q < n; ++q) {
        // The cost of the last move and the steps after it is linear in t from step 1 on, so
        // its least is at step 0, 1 or the last.
        const float s = stepCost[q];
        float least =
            std::min({leastMove + steps * s, kMoveCost * (1 + kPlanStep) + (steps - 1) * s,
                      kMoveCost * (1 + kPlanStep * (steps - 1)) + s});
        // Moves before the last: at least one place over per move, and a way back needs two.
        const int over = std::abs(q - current);
        least += leastMove * static_cast<float>(q == current ? 1 : over - 1);
        if (stay + 0.01f >= least - 0.5f * room[q]) return false;
    }
    return true;
}

int Autopilot::plan(int current) {
    const int n = static_cast<int>(places_.size());
    const float horizon = kPlanStep * kPlanSteps;
    std::array<int32_t, kMaxPlaces + 1> open{};  // a step with every place free
    std::fill(open.begin(), open.begin() + n, 1);
    for (auto& row : free_) row = open;
    std::array<float, kMaxPlaces> room{};  // free seconds after the horizon
    room.fill(4);
    // Oncoming cars close fast: past what the rays reach, an oncoming lane may hold anything.
    const float seen = (kLookAhead - kLookBehind) / (std::max(speed_, 1.0f) + kOncomingSpeed);
    std::array<bool, kMaxPlaces> blocked{};  // taken at some step of the plan
    for (int p = 0; p < n; ++p)
        if (places_[p].oncoming)
            for (int t = static_cast<int>(seen / kPlanStep); t <= kPlanSteps; ++t)
                if (t >= 0) {
                    free_[t][p] = 0;
                    blocked[p] = true;
                }
    for (const Block& b : blocks_) {
        if (b.from > horizon) {
            room[b.place] = std::min(room[b.place], b.from - horizon);
            continue;
        }
        const int first = std::max(0, static_cast<int>(std::ceil(b.from / kPlanStep)));
        const int last = std::min(kPlanSteps, static_cast<int>(std::floor(b.to / kPlanStep)));
        for (int t = first; t <= last; ++t) free_[t][b.place] = 0;
        blocked[b.place] = blocked[b.place] || first <= last;
        room[b.place] = 0;
    }
    std::array<float, kMaxPlaces> stepCost{};  // of a step spent in each place
    for (int p = 0; p < n; ++p)
        stepCost[p] =
            (places_[p].oncoming ? kOncomingCost : 0.0f) + (places_[p].line ? kLineCost : 0.0f);
    // The end of the plan: one step survived where free, and the room beyond it.
    PlanRow& last = plans_[kPlanSteps];
    auto& lastBoth = bothFree_[kPlanSteps];
    lastBoth.fill(0);
    for (int p = 0; p < kMaxPlaces; ++p) {
        last.survive[p] = free_[kPlanSteps][p];
        last.cost[p] = -0.5f * room[p];
        // Steps from the end on which a place and the next one over are both free.
        lastBoth[p + 1] = free_[kPlanSteps][p] & free_[kPlanSteps][p + 1];
    }
    // Most plans stay put: the bike's place is free all the way, and no plan with a move can
    // come out cheaper than staying. Then the answer is known without working out the steps.
    if (!blocked[current] && stayIsBest(current, room, stepCost)) {
        survive_ = kPlanSteps + 1;
        return current;
    }
    if (n <= 8)
        planSteps<8>(n, stepCost);
    else
        planSteps<kMaxPlaces>(n, stepCost);

    // Step 0 from the bike's place alone, with the move that goes on with the one under way
    // weighed a little better. A move lasts until `end` and costs more the later it comes, so
    // the bike gets out of the way early rather than at the last moment.
    const int span = std::min(kMoveSteps, kPlanSteps);
    const PlanRow& next = plans_[1];
    const PlanRow& afterMove = plans_[span];
    const auto& bothNext = bothFree_[1];  // a place's count at its index + 1
    const float moveCost = kMoveCost;
    Plan best{0, 0, current};
    if (free_[0][current]) {
        best = {1 + next.survive[current], next.cost[current] + stepCost[current], current};
        // `run`: the steps after the first on which both places stay free.
        auto consider = [&](int q, int run) {
            const float bonus = q == target_ ? kKeepBonus : 0.0f;
            const Plan move =
                run >= span ? Plan{span + afterMove.survive[q],
                                   (moveCost +
                                    (afterMove.cost[q] + stepCost[q] * static_cast<float>(span))) -
                                       bonus,
                                   q}
                            : Plan{run + 1, moveCost - bonus, q};
            if (move.survive != best.survive ? move.survive > best.survive : move.cost < best.cost)
                best = move;
        };
        if (current > 0) consider(current - 1, bothNext[current]);
        if (current + 1 < n) consider(current + 1, bothNext[current + 1]);
    }
    survive_ = best.survive;
    return best.next;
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
    // The game manager too, while it is there and active.
    GameManager* manager = manager_.get();
    if (!manager || !manager->alive() || !manager->sceneObject().activeInHierarchy()) {
        manager = e.findObjectOfType<GameManager>();
        manager_ = manager;
    }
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
    if (std::fabs(steer_) <= kControlsDeadZone) {
        tiltCarry_ += steer_;
        tilt = 0;
        if (std::fabs(tiltCarry_) > kControlsDeadZone) {
            tilt = tiltCarry_ > 0 ? kControlsDeadZone * 1.05f : -kControlsDeadZone * 1.05f;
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
