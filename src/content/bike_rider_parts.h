// The rider's cockpit parts that ride on every bike template: engine sound, wheelie, camera
// lean and shake, handlebar turn, speedometer needle, wheels. The bike template builder calls
// addRiderParts() once the bike's own parts exist.
#pragma once

namespace ot {
class BikeController;
class SceneObject;
}  // namespace ot

namespace ot::content {

// The objects of a bike template that the rider's parts hang on to.
struct BikeParts {
    int bikeIndex = 0;
    SceneObject* root = nullptr;  // tagged "Player": rigid body, collider, controller
    BikeController* controller = nullptr;
    SceneObject* pitch = nullptr;        // the wheelie's body: tips nose-up (child of root)
    SceneObject* parentCar = nullptr;    // upright reference of the lean (child of pitch)
    SceneObject* body = nullptr;         // the controller's carBody: leans (child of pitch)
    SceneObject* crash = nullptr;        // crash animation (Animator, "Dead"), inside body
    SceneObject* cockpit = nullptr;      // dashboard and handlebar, inside crash
    SceneObject* dashboard = nullptr;    // the speed text's panel, inside cockpit
    SceneObject* hands = nullptr;        // clip player of the hands ("Throttle"), inside cockpit
    SceneObject* cameraPivot = nullptr;  // the rider's head, inside crash
    SceneObject* camera = nullptr;       // the main camera, inside cameraPivot
};

// Adds the rider's parts to a bike template under construction.
void addRiderParts(BikeParts& parts);

}  // namespace ot::content
