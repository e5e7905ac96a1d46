// The rider controls: turns keyboard, touch, tilt and gamepad input into the bike's steering,
// throttle and brake, starts and ends wheelies, sounds the horn, and shows the on-screen control
// groups that fit the chosen steer and throttle modes.
//
// The on-screen controls call the handlers (Steer, SteerUp, Throttle, Brake, StartWheelie,
// EndWheelie, Horn); GetInput() runs every frame once the start routine has found the bike, and
// applies the keyboard rules or the tilt and automatic-throttle rules. The modes come from the
// saved settings and change only through UpdateSettings().
#pragma once

#include "platform/scene/component.h"

namespace ot {

class AudioSource;
class BikeController;
class Selectable;
class Wheelie;

enum class SteerMode { Accelerometer = 0, Buttons = 1, SteeringWheel = 2 };
enum class ThrottleMode { Auto = 0, Manual = 1 };

class InputSystem final : public Component {
  public:
    OT_COMPONENT(InputSystem)

    Ref<Selectable> btnWheelie;                      // pressable only while a wheelie is possible
    ThrottleMode throttleMode = ThrottleMode::Auto;  // current throttle mode
    SteerMode steerMode = SteerMode::Accelerometer;  // the scene's value until the first load
    bool useKeyboard = false;                        // keyboard instead of the touch controls
    Ref<SceneObject> throttleRight;   // throttle group of the button and wheel steer modes
    Ref<SceneObject> throttleSide;    // throttle group of the tilt steer mode
    Ref<SceneObject> steerButtons;    // the two steering buttons
    Ref<SceneObject> steeringWheel;   // the on-screen steering wheel
    Ref<SceneObject> controlsParent;  // parent of every on-screen control

    // --- handlers of the on-screen controls ---------------------------------------------------
    // Eases the steering toward `value` (-1 left .. 1 right) while a steering control is held;
    // ignored in tilt steering.
    void Steer(float value);
    // Straightens the steering (any mode).
    void SteerUp();
    void Throttle(bool state);
    void Brake(bool state);
    void StartWheelie();
    void EndWheelie();
    // Starts the horn on true, stops it on false; a running horn is not restarted.
    void Horn(bool state);

    // Reloads the steer and throttle modes from the saved settings and shows the matching
    // control groups. While the ride is not live the on-screen controls stay hidden.
    void UpdateSettings();
    // The per-frame reading of the keyboard, or of the tilt and the automatic throttle.
    void GetInput();

    void start() override;
    void update() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    Routine startRoutineBody();

    Ref<BikeController> bikeRider;  // found by the start routine
    Ref<Wheelie> wheelie;           // found by the start routine
    bool isBraking = false;         // the brake as set from here
    Ref<AudioSource> hornSource;    // created by the start routine
};

}  // namespace ot
