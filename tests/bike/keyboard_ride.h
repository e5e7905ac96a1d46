// A keyboard ride of the shipped bike on an empty road, in-process: the game manager (endless
// drive type), the rider controls with the keyboard on and the bike template with all its
// cockpit parts. The steer mode the scene gives the controls is the buttons', so the lean
// effects lean by their whole step while the keys steer.
#pragma once

#include <functional>

#include "../ride/ride_world.h"
#include "bike/camera_lean.h"
#include "bike/input_system.h"
#include "bike/steering_wheel_lean.h"
#include "bike/wheelie.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"

namespace ot::test {

// Angle of a rotation away from none, degrees.
inline float angleOf(Quat q) {
    return Wheelie::tiltAngle(q);
}

struct KeyboardRide {
    RideWorld w;
    float dt;
    GameManager* manager = nullptr;
    BikeController* bike = nullptr;
    Wheelie* wheelie = nullptr;
    Transform* headLean = nullptr;
    Transform* handlebar = nullptr;
    Transform* camera = nullptr;

    // Saved settings of the test go in through `setup`, before the ride is built.
    explicit KeyboardRide(float frameTime, int bikeIndex = 0,
                          const std::function<void()>& setup = {})
        : dt(frameTime) {
        writePref(PrefKey::SelectedDriveType, 1);  // endless: no countdown
        writePref(PrefKey::UseKeyboard, 1);
        if (setup) setup();
        manager = &w.addManager();
        w.engine.createObject("Controls").addComponent<InputSystem>().steerMode =
            SteerMode::Buttons;
        bike = &w.addBike(bikeIndex);
        headLean = &bike->sceneObject().getComponentInChildren<CameraLean>()->target->transform();
        handlebar =
            &bike->sceneObject().getComponentInChildren<SteeringWheelLean>()->target->transform();
        wheelie = bike->sceneObject().getComponentInChildren<Wheelie>();
        camera = &bike->sceneObject().getComponentInChildren<Camera>()->transform();
    }

    // The visible body's lean into a turn: its angle from the upright reference, degrees.
    float lean() const {
        const Quat upright = bike->parentCar->transform().rotation();
        return angleOf(glm::inverse(upright) * bike->carBody->transform().rotation());
    }
    // The wheelie's tilt of the body, degrees.
    float tilt() const { return Wheelie::tiltAngle(wheelie->carBody->transform().rotation()); }

    // Rides on until `seconds` of game time have passed since the start, calling `each`
    // after every frame.
    void rideTo(double seconds, const std::function<void()>& each = {}) {
        while (Time::time() + dt * 0.5 < seconds) {
            w.frame(dt);
            if (each) each();
        }
    }
    void key(Key k, bool down) { w.input.feedKey(k, down); }
    float sideSpeed() const { return bike->getComponent<Rigidbody>()->velocity().x; }
};

}  // namespace ot::test
