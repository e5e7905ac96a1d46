// The autopilot: rides a level the way a good player would, for long headless runs (soak
// tests, benchmarks). It keeps the throttle open, looks down every lane with ray casts, picks
// the lane with the most time before it would reach a car, and steers there, overtaking as it
// goes; oncoming lanes count only when they are clear far ahead.
//
// It drives the bike only through the player's own input, fed before each frame: the tilt
// (accelerometer x) for tilt steering, the "Horizontal" axis for the keyboard, W for a manual
// throttle and S to brake. Whichever the rider controls read, the bike gets the same command.
//
// Design decisions:
// - It is a component on an object that survives scene loads, so its figures (distance, game
//   time, overtakes, deaths, the live road pieces and traffic cars and their peaks) are in the
//   dump, and a summary line is logged when it goes.
// - Steering is a spring toward the target lane's centre, damped by the bike's sideways speed,
//   turned into a tilt beyond the controls' dead zone.
// - Lanes come from the traffic spawner's lane points; without a spawner (the drive types
//   without traffic) it holds the road's centre line.
#pragma once

#include <vector>

#include "platform/scene/component.h"

namespace ot {

class Engine;

class Autopilot : public Component {
  public:
    OT_COMPONENT(Autopilot)

    static constexpr float kLookAhead = 320;  // how far down each lane it looks
    static constexpr float kLookBehind = 7;   // rays start this far behind the bike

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
    struct Lane {
        float x = 0;
        bool oncoming = false;
        float gap = 0;        // free road ahead of the bike's nose
        float timeToCar = 0;  // seconds before the bike would reach the first car
    };

    void ride();
    void count();
    void look(const SceneObject& bike, float speed);
    int chooseLane(int current) const;

    Figures figures_;
    std::vector<Lane> lanes_;
    int target_ = -1;          // the lane being ridden to
    bool wasRunning_ = false;  // the ride was live last frame
    float steer_ = 0;          // the last steering command, -1 .. 1
    bool brake_ = false;
};

}  // namespace ot
