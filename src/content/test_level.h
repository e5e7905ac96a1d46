// "TestLevel": a straight stretch of road for trying the ride's rules headless. Edges tagged
// "Road", the chosen bike at the start, a game manager, the rider controls (keyboard, tilt,
// on-screen controls or a gamepad), a checkpoint and a few parked cars tagged
// "Traffic Car" (one carries an overtake trigger).
//
// Layout (world units; the road runs along +z from z = -100):
//   lanes at x = -6, -2, 2, 6; edges at x = -8.25 and 8.25; the bike starts at (0, 0.43, 0)
//   checkpoint across the road at z = 300
//   parked cars at (2, 0, 150) with the overtake trigger, (-6, 0, 400), (6, 0, 650),
//   (-2, 0, 900)
#pragma once

#include "platform/base/math.h"

namespace ot {
class Engine;
class SceneObject;
}  // namespace ot

namespace ot::content {

constexpr float kTestRoadLength = 8000;  // long enough for every bike to reach top speed
constexpr float kTestRoadHalfWidth = 8;  // half the paved width, lanes of 4
constexpr float kTestCheckpointZ = 300;

// Builds the scene into the engine's active scene.
void buildTestLevel(Engine& engine);
// A parked traffic car (tag "Traffic Car", box collider, rigid body, TrafficCar) at
// `position`; with `overtakeTrigger` it carries a ScoreTrigger reaching the bike's path at x=0.
SceneObject& buildParkedCar(Engine& engine, Vec3 position, bool overtakeTrigger);
// Registers "TestLevel".
void registerTestLevel(Engine& engine);

}  // namespace ot::content
