// The traffic car templates: a hatchback, a saloon, a pick-up, a van, a lorry and a bus, each a
// strong colour and a shape that reads at a glance from the saddle.
//
// The tree of a car (names as they appear in the dump):
//   Car<Kind>        tag "Traffic Car": Rigidbody, BoxCollider, TrafficCar, DestroyByDistance,
//                    MeshRenderer (body)
//     HeadLamps      MeshRenderer, glowing white
//     TailLamps      MeshRenderer, glowing red
//     IndicatorR/L   MeshRenderer + IndicatorBlink; hidden until a lane change is announced
//     RaycastSpot    the look-ahead point at the front bumper
//     SideR/SideL    trigger volumes a lane to either side (AIMoveTrigger)
//     Overtake       trigger volume across the neighbouring lanes at the tail (ScoreTrigger)
//
// Physics: no gravity, height and rotation frozen (the road is flat and the cars never tip),
// the collider's bottom a little above the road so a car never rubs the ground. The push is
// moveSpeed x 100000 newtons per second of frame time, so against the body's drag of 1 a car
// cruises at about 2000 x moveSpeed / mass units a second; each kind's force range is chosen
// from its mass for the cruising speeds noted beside it.
#pragma once

#include <array>
#include <string_view>

namespace ot {
class Engine;
}  // namespace ot

namespace ot::content {

constexpr float kLaneWidth = 4.5f;  // every level's lanes; a lane change moves one lane

inline constexpr std::array<std::string_view, 6> kTrafficCarNames = {
    "CarHatchback", "CarSaloon", "CarPickup", "CarVan", "CarLorry", "CarBus"};

// Registers every traffic car template.
void registerTrafficCars(Engine& engine);

}  // namespace ot::content
