#include "bike/input_system.h"

#include <nlohmann/json.hpp>

#include "bike/bike_controller.h"
#include "bike/vehicle_audio.h"
#include "bike/wheelie.h"
#include "core/frame_rate.h"
#include "core/pref_keys.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/scene/engine.h"
#include "services/audio_mgr.h"
#include "platform/ui/selectable.h"
#include "ride/game_manager.h"

namespace ot {

namespace {

constexpr float kTiltDeadZone = 0.2f;  // tilt (in g) inside which the steering snaps straight

void setShown(const Ref<SceneObject>& group, bool shown) {
    if (SceneObject* o = group.get()) o->setActive(shown);
}

}  // namespace

// --- handlers of the on-screen controls -----------------------------------------------------

void InputSystem::Steer(float value) {
    BikeController* bike = bikeRider.get();
    if (!bike || steerMode == SteerMode::Accelerometer) return;
    // steerSpeed / 60 of the way every 1/60 s.
    bike->steerInput = lerp(bike->steerInput, value,
                            easeOver(bike->steerSpeed * kTunedFrameTime, Time::deltaTime()));
}

void InputSystem::SteerUp() {
    // Drops to zero at once, unlike the gradual approach in Steer(). In tilt steering GetInput()
    // writes the value again on its next run.
    if (BikeController* bike = bikeRider.get()) bike->steerInput = 0;
}

void InputSystem::Throttle(bool state) {
    if (BikeController* bike = bikeRider.get()) bike->isThrottle = state;
}

void InputSystem::Brake(bool state) {
    if (BikeController* bike = bikeRider.get()) bike->isBrake = state;
    // Recorded even without a bike, because GetInput() derives the automatic throttle from it.
    isBraking = state;
}

void InputSystem::StartWheelie() {
    if (Wheelie* w = wheelie.get()) w->WheelieBegin();
}

void InputSystem::EndWheelie() {
    if (Wheelie* w = wheelie.get()) w->WheelieEnd();
}

void InputSystem::Horn(bool state) {
    AudioSource* horn = hornSource.get();
    if (!horn) return;
    // The keyboard path calls this with true on every frame Space is held, so the isPlaying() test
    // is what keeps the clip from restarting each time. The source does not loop; a held key
    // starts the clip again once it has ended.
    if (state && !horn->isPlaying()) {
        horn->play();
    } else if (!state && horn->isPlaying()) {
        horn->stop();
    }
}

// --- settings ---------------------------------------------------------------------------------

void InputSystem::UpdateSettings() {
    switch (readPref(PrefKey::SteerMode)) {
        case 0:
            steerMode = SteerMode::Accelerometer;
            break;
        case 1:
            steerMode = SteerMode::Buttons;
            break;
        case 2:
            steerMode = SteerMode::SteeringWheel;
            break;
        default:
            break;  // an unknown stored value keeps the current mode
    }
    switch (readPref(PrefKey::ThrottleMode)) {
        case 0:
            // Nothing to write to the bike here: in this mode GetInput() sets the throttle every
            // frame.
            throttleMode = ThrottleMode::Auto;
            break;
        case 1:
            throttleMode = ThrottleMode::Manual;
            // The throttle waits for the player's press.
            if (BikeController* bike = bikeRider.get()) bike->isThrottle = false;
            break;
        default:
            break;
    }

    // The modes are loaded before this exit because the keyboard rules still consult throttleMode.
    if (useKeyboard) {
        setShown(controlsParent, false);
        return;
    }
    // A mode changed in the in-race settings during a crash's last seconds or on the revive
    // offer must not bring the controls back over a dead ride; the revive marks the ride live
    // before it reloads the settings, so it shows them again.
    GameManager* manager = engine().findObjectOfType<GameManager>();
    // Without a game manager the ride counts as live, so the controls show.
    bool rideLive = !manager || manager->IsGameRunning();
    setShown(controlsParent, rideLive);
    setShown(steerButtons, steerMode == SteerMode::Buttons);
    setShown(steeringWheel, steerMode == SteerMode::SteeringWheel);
    setShown(throttleRight, steerMode != SteerMode::Accelerometer);
    setShown(throttleSide, steerMode == SteerMode::Accelerometer);
}

// --- per frame --------------------------------------------------------------------------------

void InputSystem::start() {
    startRoutine(startRoutineBody());
}

// The bike and the wheelie exist by the end of the first frame, whatever the start order.
Routine InputSystem::startRoutineBody() {
    co_await endOfFrame();
    bikeRider = engine().findObjectOfType<BikeController>();
    wheelie = engine().findObjectOfType<Wheelie>();
    UpdateSettings();

    AudioSource& horn = sceneObject().addComponent<AudioSource>();
    horn.loop = false;
    horn.spatialBlend = 0;
    horn.volume = AudioMgr::EffectsVolume();
    if (BikeController* bike = bikeRider.get())
        if (VehicleAudio* audio = bike->getComponent<VehicleAudio>()) horn.clip = audio->horn;
    hornSource = &horn;
}

void InputSystem::update() {
    if (!bikeRider) return;
    if (Selectable* button = btnWheelie.get()) {
        Wheelie* w = wheelie.get();
        button->interactable = w && w->CanWheelie();
    }
    GetInput();
}

void InputSystem::GetInput() {
    BikeController* bike = bikeRider.get();
    if (!bike) return;
    const Input& in = Input::current();
    // The keys and the tilt give the command they gave at the tuned 60 frames a second, at
    // any frame rate (the bike reads it every fixed step).
    const float steerScale = kTunedFrameTime * bike->steerSpeed;

    if (useKeyboard) {
        bike->steerInput = in.getAxis("Horizontal") * steerScale * 2;

        if (throttleMode == ThrottleMode::Manual) {
            if (in.getKey(Key::W)) {
                bike->isThrottle = true;
            } else if (in.getKeyUp(Key::W)) {
                bike->isThrottle = false;
            }
        } else {
            // Taken from the brake as it was before this frame's keys: S releases the
            // throttle one frame after it sets the brake.
            bike->isThrottle = !isBraking;
        }

        if (in.getKey(Key::S)) {
            bike->isBrake = true;
            isBraking = true;
        } else if (in.getKeyUp(Key::S)) {
            bike->isBrake = false;
            isBraking = false;
        }

        if (Wheelie* w = wheelie.get()) {
            if (in.getKeyDown(Key::LeftShift)) w->WheelieBegin();
            if (in.getKeyUp(Key::LeftShift)) w->WheelieEnd();
        }

        if (in.getKey(Key::Space)) {
            Horn(true);
        } else if (in.getKeyUp(Key::Space)) {
            Horn(false);
        }
        return;
    }

    if (steerMode == SteerMode::Accelerometer) {
        float x = in.acceleration().x;
        bike->steerInput = (x > kTiltDeadZone || x < -kTiltDeadZone) ? x * steerScale : 0;
    }
    if (throttleMode == ThrottleMode::Auto) bike->isThrottle = !isBraking;
}

void InputSystem::dumpFields(nlohmann::json& f) const {
    // An absent object is written as null, so the keys stay the same whatever the scene holds.
    auto path = [this](const SceneObject* o) {
        return o ? nlohmann::json(engine().pathOf(*o)) : nlohmann::json(nullptr);
    };
    const Selectable* button = btnWheelie.get();
    f["btnWheelie"] = path(button ? &button->sceneObject() : nullptr);
    f["btnWheelieInteractable"] = button ? nlohmann::json(button->interactable) : nullptr;
    f["throttleMode"] = static_cast<int>(throttleMode);
    f["steerMode"] = static_cast<int>(steerMode);
    f["useKeyboard"] = useKeyboard;
    f["throttleRight"] = path(throttleRight.get());
    f["throttleSide"] = path(throttleSide.get());
    f["steerButtons"] = path(steerButtons.get());
    f["steeringWheel"] = path(steeringWheel.get());
    f["controlsParent"] = path(controlsParent.get());
    f["isBraking"] = isBraking;
    const BikeController* bike = bikeRider.get();
    f["bikeRider"] = path(bike ? &bike->sceneObject() : nullptr);
}

}  // namespace ot
