// The player's bike: turns the rider's steering, throttle and brake into continuous forces on
// the bike's rigid body, caps the forward speed at the bike's top speed, counts the distance
// ridden, shows the speed on the dashboard, rolls the throttle grip, and carries out the game
// manager's orders (die, revive, pause, resume).
//
// Design decisions:
// - The physics body never yaws, pitches or rolls: every fixed step its rotation is put back to
//   the one it had at start and its height is pinned to `distanceFromRoad`. All leaning happens
//   on the visible body `carBody`, which eases back toward `parentCar`'s rotation when the
//   rider steers straight (the wheelie tips a body of its own, which carries this one).
// - While no steering is commanded the sideways speed dies out within about half a second,
//   so a tap of a key moves the bike a set part of a lane; held steering pushes unchecked.
// - The forward force never falls to zero: the base term moveSpeed x 10000 stays even with the
//   throttle off and the brake held, so the speed only falls through the body's drag; the cap
//   is the only hard limit. The bike's mass and drag (scene data) decide how quickly it gets
//   to its top speed.
// - After the countdown runs out the bike coasts to a stop in real time (as long as 5 / fixed
//   step frames at 60 a second: 250 frames, 4.2 s, at 0.02 s), whatever the frame rate or the
//   time scale; then the ride ends through GameManager::OnTimeOutDead().
// - Properties are a getter `Name()` and a setter `Name(value)`.
#pragma once

#include <vector>

#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace ot {

class Animation;
class Animator;
class AudioSource;
class Camera;
class GameManager;
class Rigidbody;
class TextMesh;
class VehicleAudio;

class BikeController final : public Component {
  public:
    OT_COMPONENT(BikeController)

    static constexpr float DeltaTimeFactor = 10000;  // scale of every force and throttle rate
    static constexpr float wheelieSpeedDeta = 0.1f;  // a wheelie allows 10% more speed and force

    float steerSpeed = 30;           // steering responsiveness; the settings overwrite it
    float distanceFromRoad = 0.43f;  // height (world y) at which the body is held
    float speedFactor = 0;           // throttle term of the forward force; grows with throttle
    Ref<SceneObject> COM;            // its local position becomes the body's centre of mass
    std::vector<Ref<SceneObject>> handObjects;  // the rider's hands, shown and hidden together
    float steerInput = 0;         // steering command, -1 left .. 1 right; set by the controls
    bool Boost = false;           // boost force and field of view; only a scene sets it
    float currentSpeed = 0;       // forward speed (world z velocity), refreshed each step
    float moveSpeed = 30;         // acceleration; the bike table's "acceleration" at start
    float maxSpeed = 130;         // top speed; the table's "maxSpeed", +10% in a wheelie
    bool isWheelie = false;       // a wheelie is held; set by the wheelie
    Ref<SceneObject> carBody;     // the visible body that leans
    float leanValue = 0.43f;      // lean added per fixed step while steering, degrees
    float leanSpeed = 4.3f;       // rate of the body's return to upright, per second
    Ref<TextMesh> speedText;      // dashboard speed text
    Ref<Animation> handANim;      // clip player of the hands, holding the clip "Throttle"
    float animDelay = 1;          // seconds the grip rolls back at a gear change
    float animSpeed = 1;          // normal playback speed of the clip "Throttle"
    bool isThrottle = false;      // throttle held; set by the controls
    bool isBrake = false;         // brake held; set by the controls
    Ref<SceneObject> parentCar;   // its rotation counts as upright for the lean's return
    Ref<Animator> deadAnimation;  // crash animation, with the bool parameter "Dead"

    // Whole metres of path ridden this ride (sideways movement counts too).
    float Distance() const { return distance_; }
    void Distance(float value) { distance_ = value; }
    // Set by the game manager when the countdown runs out; starts the coast-down.
    bool DiedByTimeNotEnough() const { return diedByTimeNotEnough_; }
    void DiedByTimeNotEnough(bool value) { diedByTimeNotEnough_ = value; }

    // Shows the hands and starts the ride.
    void OnStartGame();
    // Shows or hides every hand object, in order.
    void UpdateHandVisible(bool visible);
    // Eases the main camera's field of view toward 60 (67 with Boost).
    void CameraFOV();
    // Restarts the gear-change hand routine (the engine sound calls it at every upshift).
    void ChangeGearAnimation();
    // The gear-change hand routine: the grip rolls back for animDelay seconds, then forward.
    Routine ChangeAnim();

    // The game manager's orders.
    void OnDead();
    void OnReivie();
    void Pause();
    void Resume();

    void start() override;
    void fixedUpdate() override;
    void update() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    AudioSource* engineSource() const;   // the engine sound's looping source, or null
    bool steersByAccelerometer() const;  // the scene's controls steer by tilt
    void showSpeed(float speed);         // dashboard text: integer part followed by " KM "
    void settleSideways(Rigidbody& body, float dt);  // no steering: the sideways speed dies out

    Ref<Rigidbody> rigid;               // the bike's rigid body
    Ref<Camera> mainCamera;             // the scene's main camera
    float sideAcc = 430;                // side acceleration; the table's "sideAcc" at start
    float moveSpeedTemp = 0;            // acceleration at start (boost force, coasting floor)
    float backUpMaxSpeed = 0;           // the table's top speed, restored after a wheelie
    Quat rotationTemp{1, 0, 0, 0};      // the body's rotation at start
    float accelInput = 0;               // lean scale: tilt x in tilt steering, else 1
    Ref<GameManager> manager;           // the scene's game manager
    float distance_ = 0;                // Distance
    bool diedByTimeNotEnough_ = false;  // DiedByTimeNotEnough
    bool bAccelerometer = false;        // the lean follows the accelerometer
    float distanceTravelled = 0;        // accumulated path length
    Vec3 lastPosition{0, 0, 0};         // position at the previous fixed step
    Ref<VehicleAudio> vehicleAudio;     // the engine sound on this object
    float diedTimeCount = 0;            // coast-down progress, 0 to 1
    RoutineHandle changeAnimRoutine;    // the running ChangeAnim, if any
};

}  // namespace ot
