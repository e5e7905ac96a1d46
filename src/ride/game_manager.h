// The rule keeper of one ride: the ride's counters (coins, countdown, distance, wheelie
// seconds, overtakes), the countdown of the timed drive types, the coin and time awards, the
// two deaths (crash and time-out), the traffic freeze, the revive and the hand-over to the
// overlays. It draws nothing: every change the player must see goes out as a hub event.
//
// Drive types ("SelectedDriveType", read each time a rule needs it): 0 and 2 are timed (the
// countdown runs, overtakes add seconds), 1 and 3 endless (no countdown, overtakes pay 5 coins).
//
// Design decisions:
// - The coin total and the best distance are loaded when the component is created (and again
//   by the start routine), so a heads-up display that starts first still shows the stored total.
// - A death has at most one end routine waiting; a second crash inside those 3 s repeats every
//   other step of the crash, and a revive cancels a waiting end routine, so a ride is never
//   frozen again after the player came back.
// - A crash stops the countdown's warning sound, as a time-out does; the countdown starts it
//   again after a revive when less than 5 s are left.
// - Properties are a getter `Name()` and a setter `Name(value)`.
#pragma once

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/scene/component.h"

namespace ot {

class ArgArray;
class AudioSource;
class BikeController;
class CameraShake;
class InputSystem;
class VehicleSpawner;

class GameManager final : public Component {
  public:
    OT_COMPONENT(GameManager)

    // The live game manager of the ride; the overlays reach it here.
    static GameManager* Instance;

    int totalScore = 0;          // the player's coin total, saved as "Coins" at every award
    AudioClipPtr timeDownSound;  // countdown warning, looped below 5 s
    AudioClipPtr windSound;      // award sound, once per coin or time award
    AudioClipPtr deadSound;      // crash sound
    int checkpointTime = 30;     // countdown seconds at the start and after a time-out revive
    // Traffic cars found at the last freeze; the revive sets the surviving ones driving again.
    std::vector<Ref<SceneObject>> trafficVehicles;

    // Coins won in this ride.
    int CurRoundScore() const { return curRoundScore_; }
    void CurRoundScore(int value) { curRoundScore_ = value; }
    // The bike's forward speed, written by the bike.
    float CurrentSpeed() const { return currentSpeed_; }
    void CurrentSpeed(float value) { currentSpeed_ = value; }
    // Whole metres ridden this ride; a new best is stored as "MaxDistance" at once.
    float Distance() const { return dis; }
    void Distance(float value);
    // Best distance ever ridden.
    float MaxDistance() const { return maxDistance_; }
    void MaxDistance(float value) { maxDistance_ = value; }
    // Seconds of wheelie in the award band this ride.
    float WheelieSec() const { return wheelieSec_; }
    void WheelieSec(float value) { wheelieSec_ = value; }
    // Rewarded overtakes this ride.
    float OvertakeCarTimes() const { return overtakeCarTimes_; }
    void OvertakeCarTimes(float value) { overtakeCarTimes_ = value; }
    // True while the ride is live (from start or revive until a death).
    bool IsGameRunning() const { return bGameRunning; }
    // Seconds left on the countdown.
    float curCheckpointTimeLeft() const { return curCheckpointTime; }

    void OnStartGame();
    void AddScore(int Score);
    void OnAddScore(int Score);
    void AddTime(float timeAdd);
    void CheckpointTime(float timeAdd);
    void Pause();
    void Resume();
    void UseKeyboard(bool useKeyboard);
    void UpdateSteerSpeed(float steerSpeed);
    void UpdateGameControlSettings();
    void OnShowGameHealthImage(bool bActive);
    void OnTimeOutDead();
    void OnDead();
    void PauseAllTrafficCar();
    void Reivie();
    void OnGameRevive(const ArgArray& args);
    void EndGame();

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    Routine startRoutineBody();
    Routine endRoutineBody();
    void loadSavedProgress();  // totalScore and MaxDistance from the saved data
    void hideControls();       // hides the on-screen controls
    void stopWarningSound();

    int curRoundScore_ = 0;
    Ref<AudioSource> audioSourceTime;  // plays timeDownSound, looping
    Ref<AudioSource> audioSourceWind;  // plays windSound as one-shots
    Ref<AudioSource> deadSource;       // plays deadSound as a one-shot
    float curCheckpointTime = 0;       // seconds left on the countdown
    float currentSpeed_ = 0;
    float dis = 0;
    float maxDistance_ = 0;
    float wheelieSec_ = 0;
    float overtakeCarTimes_ = 0;
    Ref<BikeController> bikeController;
    Ref<CameraShake> camShake;
    Ref<InputSystem> inputSystem;
    Ref<VehicleSpawner> vehicleSpawner;
    bool bGameRunning = false;
    // The countdown ran out: a revive gives the whole clock back even if the bike coasted
    // through a checkpoint after it (which adds seconds to a clock no longer running).
    bool timeRanOut_ = false;
    RoutineHandle endRoutine;        // the waiting end routine of a crash
    bool endRoutineWaiting = false;  // true from EndGame until the routine ends or is cancelled
};

}  // namespace ot
