// The wheelie: while the wheelie control is held above the wheelie speed the visible body tips
// nose-up and the camera slides back; seconds in the award band (20 to 50 degrees) count toward
// the ride's wheelie award; at 50 degrees the bike flips over backwards and the ride ends.
//
// The tilt is the size of the body's world rotation (axis-angle, whatever the axis); the nose
// goes up by a negative rotation about the body's own x axis. The states, in order: down,
// starting ("Wheelie__Start" playing), lifting (0.8 s at 35 degrees a second), held (6 degrees a
// second more, 0.1 a frame at 60), released (0.1 s hold), rolling back (a press resumes at once),
// settling (below 20 degrees after a release: presses ignored until within 1 degree of level).
// Every step is a rate per second, so the wheelie plays the same at any frame rate.
//
// The body it tips is its own, not the one the steering leans, so the return to level never
// undoes the lean. Over backwards at the death angle it stays so until a revive
// ("OnGameRevive") puts it level.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class Animator;
class BikeController;
class GameManager;

class Wheelie final : public Component {
  public:
    OT_COMPONENT(Wheelie)

    static constexpr float WheelieStayTime = 0.1f;     // hold after release, seconds
    static constexpr float WheelieStartTime = 0.8f;    // lift phase, seconds
    static constexpr float WheelieBeginAngle = 35.0f;  // lift rate, degrees per second of lift
    static constexpr float WheelieAwardAngle = 20.0f;  // start of the award band, degrees
    static constexpr float DiedAngle = 50.0f;          // tipping over backwards, degrees

    Ref<SceneObject> carBody;       // the body that tilts (its transform)
    Ref<SceneObject> cameraParent;  // the camera's parent, slid back along its local z
    float targetSpeed = 43;         // slowest forward speed for a wheelie

    // True while the bike is fast enough for a wheelie (refreshed every live frame).
    bool CanWheelie() const { return canWheelie; }
    // The wheelie control was pressed / released.
    void WheelieBegin();
    void WheelieEnd();
    // Plays the animation state that matches the wheelie and tells the bike.
    void CheckWheelie();
    // Waits for the start animation, then lifts.
    Routine test();

    // The body's tilt away from level, in degrees (0 to 180), to a ten-thousandth of a degree.
    static float tiltAngle(Quat worldRotation);

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    Ref<BikeController> controller;     // found among this object's ancestors
    Ref<GameManager> manager;           // the scene's game manager
    Ref<Animator> animator;             // the state machine beside this component
    bool state = false;                 // the wheelie is up (lifting or held)
    float WheelieStayTimeTmp = 0;       // hold time left after a release
    float WheelieStartTimeTmp = 0;      // lift time left
    bool wheelieTouchEnded = false;     // released during this wheelie
    bool wheelieRollBack = false;       // coming down after a release; a press resumes
    bool wheelieAwardRollBack = false;  // settling below the award band; presses ignored
    bool canWheelie = false;
    float curRoundWheelieSec = 0;    // seconds in the award band this wheelie
    float wheelieRollBackDeta = 0;   // factor of the return to level, grows while down
    float WheelieBeginAngleTmp = 0;  // tilt at the end of the lift
    RoutineHandle testRoutine;
};

}  // namespace ot
