// The autopilot: rides a level the way a good player would, for long headless runs (soak
// tests, benchmarks). It keeps the throttle open, looks down every lane, plans a
// few seconds of lane changes that keep clear of every car it saw, and steers along that plan,
// overtaking as it goes; oncoming lanes are used only when nothing else is clear.
//
// It drives the bike only through the player's own input, fed before each frame: the tilt
// (accelerometer x) for tilt steering, the "Horizontal" axis for the keyboard, W for a manual
// throttle and S to brake. Whichever the rider controls read, the bike gets the same command.
//
// Design decisions:
// - Looking: everything solid at body height across the lanes, from just behind the bike to
//   540 units ahead, in one bounds query of the physics world (what a fan of rays down the
//   road would meet, without their cost). Each car becomes a window
//   of time in which it blocks the places it covers: from when the bike's nose reaches its tail
//   to when the bike's tail clears its nose, at the speed they close. A car showing an indicator
//   covers the lane it is about to move into as well.
// - Places: every lane's centre and every line between two lanes, for when the cars of two
//   neighbouring lanes leave no lane free: a bike fits between them; and half a lane out beside
//   each outer lane, for when a slow car ahead and one stopped across two lanes beside it box
//   the bike in along the edge.
// - Planning: over the next few seconds in small steps, for every place, the best of staying or
//   moving to the next place over (a move blocks both places while it lasts), worked back from
//   the end: first survive longest, then fewest moves, least time on lane lines and in oncoming
//   lanes, then the most room after the planned stretch. What the rays cannot reach of an
//   oncoming lane counts as taken, so the bike leaves such a lane before it runs out of sight. The
//   first step of the best plan is ridden, and the plan is made afresh every step.
// - Steering: toward the target place as fast as a full tilt allows while the bike can still
//   stop there, turned into a tilt beyond the controls' dead zone (small corrections go out as
//   the odd tilt just past it).
// - It is a component on an object that survives scene loads, so its figures (distance, game
//   time, overtakes, deaths, the live road pieces and traffic cars and their peaks) are in the
//   dump, and a summary line is logged when it goes (with the last counts taken while riding).
// - Lanes come from the traffic spawner's lane points; without a spawner (the drive types
//   without traffic) it holds the road's centre line.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/scene/component.h"

namespace ot {

class Engine;
class GameManager;
class VehicleSpawner;

class Autopilot final : public Component {
  public:
    OT_COMPONENT(Autopilot)

    static constexpr float kLookAhead = 540;   // how far down the road it looks
    static constexpr float kLookBehind = 14;   // rays start this far behind the bike's nose
    static constexpr float kPlanStep = 0.05f;  // seconds per planning step
    static constexpr int kPlanSteps = 120;     // the plan's horizon: 6 s
    static constexpr int kMoveSteps = 11;      // a move to the next place blocks both this long

    // Feeds this frame's input; creates the autopilot on its first call. Called before every
    // frame (the app's beforeFrame).
    static void drive(Engine& engine);

    // The figures of the ride so far.
    struct Figures {
        long frames = 0;
        double gameTime = 0;  // seconds
        float distance = 0;   // metres ridden (the game manager's Distance)
        float overtakes = 0;  // rewarded overtakes (the game manager's count)
        int deaths = 0;       // rides that ended in a crash or a time-out
        int laneChanges = 0;
        int livePieces = 0;  // road pieces alive now
        int liveCars = 0;    // traffic cars alive now
        int maxPieces = 0;   // the most seen at once
        int maxCars = 0;
    };
    const Figures& figures() const { return figures_; }

    void onDestroy() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    static constexpr int kMaxPlaces = 16;

    // A car seen down the road.
    struct Car {
        float left, right;  // x it covers (both lanes while it changes lanes)
        float gap;          // from the bike's nose to the car's tail
        float length;
        float closing;  // how fast the bike gains on it
    };
    // The stretch of time in which a car blocks a place.
    struct Block {
        int place;
        float from, to;  // seconds from now
    };
    // A lane's centre, or the line between two lanes.
    struct Place {
        float x = 0;
        bool oncoming = false;
        bool line = false;
    };
    // The best plan from one (step, lane): how many steps it survives and what it costs.
    struct Plan {
        int survive = 0;
        float cost = 0;
        int next = -1;  // the place of the first move, or the same place to stay
    };

    void ride();
    void count();
    void findPlaces(Engine& engine);
    void look(const SceneObject& bike, float speed);
    int plan(int current);
    bool stayIsBest(int current, const std::array<float, kMaxPlaces>& room,
                    const std::array<float, kMaxPlaces>& stepCost) const;
    template <int W> void planSteps(int n, const std::array<float, kMaxPlaces>& stepCost);

    Figures figures_;
    std::vector<Place> places_;
    std::vector<OverlapHit> seen_;
    std::vector<Car> cars_;
    std::vector<Block> blocks_;
    // The plans' tables are laid out place by place in rows of fixed width, so the steps are
    // worked out for all places at once (the compiler's vector instructions); places past the
    // last are never free.
    // 1 where a place is free at a step.
    std::array<std::array<int32_t, kMaxPlaces + 1>, kPlanSteps + 1> free_{};
    // From each step on, how many steps a place and the next place over are both free; a place's
    // count is at its index + 1, so the place before the first reads as 0 too.
    std::array<std::array<int32_t, kMaxPlaces + 2>, kPlanSteps + 1> bothFree_{};
    // The best plans from each step and place, but for which place the first move goes to:
    // only the bike's own place at the first step needs that, and it is worked out alone.
    struct PlanRow {
        int32_t survive[kMaxPlaces];
        float cost[kMaxPlaces];
    };
    std::array<PlanRow, kPlanSteps + 1> plans_{};
    std::vector<Place> lanes_;      // the lane points the places were made from, in their order
    std::vector<Place> lanesSeen_;  // this frame's lane points
    Ref<VehicleSpawner> spawner_;   // the traffic spawner, as last found
    Ref<GameManager> manager_;      // the game manager, as last found
    Ref<SceneObject> bike_;         // the player's bike, as last found
    int target_ = -1;               // the place being ridden to
    double nextPlan_ = 0;           // game time of the next plan
    bool wasRunning_ = false;       // the ride was live last frame
    float steer_ = 0;               // the last steering command, -1 .. 1
    float tiltCarry_ = 0;           // steering owed to the tilt's dead zone
    bool brake_ = false;
    int survive_ = 0;  // steps the chosen plan survives
    float speed_ = 0;  // the bike's speed this frame
};

}  // namespace ot
