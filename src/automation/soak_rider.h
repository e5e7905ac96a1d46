// The soak rider: a long headless run that lives the whole life of a ride over and over, for
// the reliability soak (`--soak`). Between its events a ride function (the autopilot) rides;
// now and then it pauses and resumes, restarts through the pause menu, steers into trouble
// until the bike dies, answers the revive offer (watching the advert, or letting it run
// out), and leaves the result screen by retrying or through the garage back to a ride.
//
// Design decisions:
// - It works the game only as a player does: the player's input for the ride and the race
//   interface's own buttons, clicked by name as a script would click them by path. A button
//   that cannot be clicked yet (still hidden, not interactable) is tried again next frame.
// - Its timers run on the unscaled clock, since a pause or a frozen ride holds scaled time.
// - Its draws come from the game's seeded random numbers, so a run with --seed repeats.
// - It is a component on an object that survives scene loads; its counts are in the dump and
//   in a summary line when it goes, so a soak can check that every event really happened.
#pragma once

#include <string>

#include "platform/scene/component.h"

namespace ot {

class Engine;
class SceneObject;

class SoakRider : public Component {
  public:
    OT_COMPONENT(SoakRider)

    using RideFn = void (*)(Engine&);

    // Feeds this frame's input and clicks; creates the rider on its first call. RIDE rides
    // the bike while no event is under way. Called before every frame (the app's beforeFrame).
    static void drive(Engine& engine, RideFn ride);

    struct Counts {
        int pauses = 0;    // paused and resumed
        int restarts = 0;  // scene reloads: retry from the pause menu or the result screen
        int crashAttempts = 0;
        int deaths = 0;       // rides that ended (crash or time-out)
        int adverts = 0;      // adverts asked for from the revive offer
        int revives = 0;      // rides that went on after a death
        int offersEnded = 0;  // revive offers that ended without a revive (run out, no advert)
        int garageTrips = 0;  // left to the garage and back to a ride
    };
    const Counts& counts() const { return counts_; }

    void onDestroy() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    enum class Phase { Riding, Paused, Crashing, Dead, InGarage };

    void step(RideFn ride);
    void riding(RideFn ride, double now);
    void paused(double now);
    void crashing(double now);
    void dead(double now);
    void inGarage(double now);
    void enter(Phase phase, double now);
    double draw(double minSeconds, double maxSeconds);
    // Clicks the first active object named NAME under ROOT (the whole scene when null);
    // false when there is none or it cannot be clicked now.
    bool click(const std::string& name, SceneObject* root = nullptr);
    void releaseInput();

    Phase phase_ = Phase::Riding;
    double phaseStart_ = 0;
    double nextPause_ = 0, nextCrash_ = 0;
    double actAt_ = 0;  // when the current phase acts next
    int choice_ = 0;    // what the current phase chose to do
    bool wasRunning_ = false;
    bool offerSeen_ = false;  // the revive offer showed since the death
    float steer_ = 1;
    std::string rideScene_;  // the level to return to from the garage
    Counts counts_;
};

}  // namespace ot
