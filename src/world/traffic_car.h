// A traffic car: pushes itself along its own forward direction with a force drawn when it
// starts, never runs faster than the rider's bike, brakes (through its body's drag) while its
// look-ahead ray finds something, and, if the spawner made it a lane-changer, decides once,
// shortly after it starts, to change one lane: right when its right side zone is free, else
// left. The indicator on that side shows for a moment before the car slides sideways; a side
// ray that finds something beside the car stops the change where the car is. The indicator
// blinks on until the rider has passed the car, so a rider coming up from far behind still
// reads it.
//
// The game manager freezes and releases the car through `isActive`; a collision with the bike
// switches the whole component off (its two routines go on: they only touch the speed factor,
// the drag and the move flags).
//
// Design decisions:
// - The sideways slide follows the car's own right and left, as its side zones and side rays
//   do: for a car facing down the road (+z) that is +x and -x; a car of the oncoming lanes
//   (turned round) slides the other way, so it never swerves toward a side it did not check.
// - Rays never hit the car's own colliders. The side rays look for cars: the road's edge is
//   within their reach of the outermost lane's centre, and the side zones watch it already.
#pragma once

#include <string_view>

#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace ot {

class BikeController;
class Rigidbody;

class TrafficCar final : public Component {
  public:
    OT_COMPONENT(TrafficCar)

    float moveSpeed = 0;            // force factor in use: startSpeed, or 0 while blocked
    float startSpeed = 0;           // the car's own force factor, drawn at start
    bool isActive = true;           // the car drives; cleared at a freeze, set at a revive
    Ref<SceneObject> steeringObjR;  // right indicator
    Ref<SceneObject> steeringObjL;  // left indicator
    float minForce = 10;            // range of the force factor
    float maxForce = 20;
    Ref<SceneObject> raycastSpot;  // origin and direction of the look-ahead and side rays
    float raycastLength = 30;      // look-ahead ray, world units
    float raycastLRLength = 5;     // side rays, world units
    float raycastUpdate = 0;       // seconds between two ray checks
    float sideMoveAmount = 10;     // sideways distance of a lane change
    bool canRight = true;          // the right side zone is free
    bool canLeft = true;           // the left side zone is free
    bool moveRight = false;        // a change to the right is decided and not yet finished
    bool moveLeft = false;         // a change to the left is decided and not yet finished

    static constexpr float kForceScale = 100000;  // force = forward x moveSpeed x this x dt
    static constexpr float kSideSpeed = 0.7f;     // sideways speed, sideMoveAmount per second
    static constexpr float kSideRayBack = 5;      // side rays start this far back (world z)
    static constexpr float kClearDrag = 1;        // drag the body eases to while the way is clear
    static constexpr float kBlockedDrag = 3;      // and while the look-ahead ray is blocked
    static constexpr std::string_view kRoadTag = "Road";  // the road's edge colliders

    // The spawner marks lane-changers right after creating the car.
    bool IsChangeLaneCar() const { return isChangeLaneCar_; }
    void IsChangeLaneCar(bool value) { isChangeLaneCar_ = value; }
    // Hides an indicator that is showing.
    void hideSteeringObj(SceneObject* obj);

    void start() override;
    void update() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    Routine RayCast();
    Routine AI_State();
    void showSteeringObj(SceneObject* obj);
    float sideSign() const;  // +1 when the car's right is world +x, -1 when turned round
    // Whether the rider's bike is ahead of the car (or there is none).
    bool passedByRider() const;
    // Whether a side ray from `origin` finds something in the way (the road's edge is not).
    bool sideBlocked(Vec3 origin, Vec3 direction) const;

    Ref<Rigidbody> car;                // the car's rigid body
    float sideMovingRandomize = 0.2f;  // seconds after start of the lane-change decision
    float sideMoveTemp = 0;            // x where the lane change was decided
    float sideMoveDelayTime = 0.8f;    // seconds the indicator shows before the car moves
    float sideMoveDelayTimeTmp = 0;    // countdown of that delay
    bool isChangeLaneCar_ = false;     // IsChangeLaneCar
    bool preSteering = false;          // the indicator phase is running
    Ref<BikeController> controller;    // the rider's bike, for its speed
    int randomValue = 0;               // the last lane-change draw, 0 or 1
};

}  // namespace ot
