// The player's bike templates "Bike0" .. "Bike7": one builder, the same physical set-up for
// every bike (the bike table's acceleration, top speed and side acceleration make them
// differ), the rider's cockpit view, hands, crash fall and dashboard.
//
// The tree of a bike (names as they appear in the dump):
//   Bike<i>                 tag "Player": Rigidbody, BoxCollider, BikeController,
//                           CollisionController
//     COM                   centre of mass marker
//     Pitch                 the wheelie's carBody: tips nose-up, over backwards at its death
//       Upright             the lean's upright reference (parentCar)
//       Body                the controller's carBody: leans into turns
//         Crash             Animator with the bool "Dead": the fall tips the view over
//           Cockpit
//             Dashboard
//               SpeedText   TextMesh " KM "
//             Hands         Animation with the clip "Throttle" (rolls the right grip)
//               LeftHand
//               RightHand
//           CameraPivot     the rider's head
//             MainCamera    Camera
//
// The wheelie and the lean each turn a body of their own, so neither undoes the other: the
// wheelie's return to level every frame leaves the lean alone, and the lean eases back toward
// an upright that tips with the wheelie.
#pragma once

#include <string>

namespace ot {
class Engine;
class SceneObject;
}  // namespace ot

namespace ot::content {

constexpr int kBikeCount = 8;  // bikes offered in the shop (table ids 1 to 8)

// Physical set-up shared by every bike; see the reasoning beside the values in the source.
extern const float kBikeMass;        // kilograms
extern const float kBikeDrag;        // 1/s, the rigid body's linear drag
extern const float kBikeRideHeight;  // world y of the bike's origin while riding

// "Bike0" .. "Bike7".
std::string bikeTemplateName(int bikeIndex);
// Builds the bike of index `bikeIndex` (an object tree rooted at the returned object).
SceneObject& buildBike(Engine& engine, int bikeIndex);
// Registers every bike template.
void registerBikeTemplates(Engine& engine);

}  // namespace ot::content
