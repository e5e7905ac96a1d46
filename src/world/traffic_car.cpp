/*
 * Runs a car through a per-frame update and two routines that steer it through shared fields.
 * RayCast() sets the force factor and the drag and can cancel a lane change; AI_State() decides at
 * most one change and records its direction, start x and signal countdown. update() applies the
 * force, waits out the countdown, then slides the car until the distance is covered or the move
 * flag is cleared.
 */
#include "world/traffic_car.h"

#include <nlohmann/json.hpp>

#include "bike/bike_controller.h"
#include "platform/base/random.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"

namespace ot {

// Both routines start last, since RayCast() uses the body and restores moveSpeed from startSpeed.
// The bike is looked up once: if none is found, the speed cap is skipped and passedByRider() is
// true.
void TrafficCar::start() {
    canRight = canLeft = true;
    car = getComponent<Rigidbody>();
    controller = engine().findObjectOfType<BikeController>();
    moveSpeed = startSpeed = globalRandom().range(minForce, maxForce);
    startRoutine(RayCast());
    startRoutine(AI_State());
}

float TrafficCar::sideSign() const {
    return transform().right().x < 0 ? -1.0f : 1.0f;
}

void TrafficCar::update() {
    if (!isActive) return;
    const float dt = Time::deltaTime();

    // Drive, and never faster than the rider (a car driving the other way is never capped).
    if (Rigidbody* body = car.get()) {
        body->addForce(transform().forward() * (moveSpeed * kForceScale * dt));
        if (BikeController* bike = controller.get()) {
            Vec3 v = body->velocity();
            // The cap sets half the rider's speed, not the rider's speed: with currentSpeed 30, a
            // car at 32 drops to 15.
            if (v.z > bike->currentSpeed) body->setVelocity({v.x, v.y, bike->currentSpeed * 0.5f});
        }
    }

    // The indicator shows before the car moves sideways.
    if (preSteering) {
        if (sideMoveDelayTimeTmp <= 0) return;
        sideMoveDelayTimeTmp -= dt;
        if (sideMoveDelayTimeTmp > 0) return;
        preSteering = false;
    }

    // Sideways, by setting the position; y and z stay.
    const float side = sideSign();
    Vec3 p = transform().position();
    // For a turned-round car side is -1, so going from x 20 to x 17 gives moved = 3, and the same
    // tests serve both facings.
    const float moved = side * (p.x - sideMoveTemp);  // how far it has gone to its right
    const float step = sideMoveAmount * dt * kSideSpeed;
    if (moveRight) {
        if (moved < sideMoveAmount) {
            p.x += side * step;
            transform().setPosition(p);
        } else {
            moveRight = false;
        }
    } else if (moveLeft) {
        if (moved > -sideMoveAmount) {
            p.x -= side * step;
            transform().setPosition(p);
            hideSteeringObj(steeringObjR.get());
        } else {
            moveLeft = false;
        }
    } else if (passedByRider()) {
        // The signal goes on until the rider is by, so a change made far ahead still shows
        // when the rider comes up to the car.
        hideSteeringObj(steeringObjL.get());
        hideSteeringObj(steeringObjR.get());
    }
}

bool TrafficCar::passedByRider() const {
    const BikeController* bike = controller.get();
    return !bike || transform().position().z < bike->transform().position().z;
}

Routine TrafficCar::RayCast() {
    for (;;) {
        // The wait comes first so that the continue below still yields; with a missing spot the
        // loop would otherwise spin without end.
        co_await waitSeconds(raycastUpdate);
        SceneObject* spot = raycastSpot.get();
        if (!spot) continue;
        const Transform& t = spot->transform();
        const Vec3 origin = t.position();
        const bool blocked =
            Physics::raycast(origin, t.forward(), raycastLength, nullptr, &sceneObject());
        moveSpeed = blocked ? 0 : startSpeed;
        // Each look closes a sixth of the remaining difference: when the way is blocked, drag goes
        // from 1 to 1.33, then 1.61, so braking builds up gradually.
        const float targetDrag = blocked ? kBlockedDrag : kClearDrag;
        if (Rigidbody* body = car.get())
            body->drag = lerp(body->drag, targetDrag, 10.0f / 60);  // a look's share, any fps

        // The side rays look for cars beside this one: the road's edge, which the outermost
        // lane's centre lies within their reach of, never stops a change.
        const Vec3 back = origin - Vec3{0, 0, kSideRayBack};
        // Clearing the flag also works during the signal countdown: the countdown runs out and no
        // slide follows. AI_State() decides only once, so it does not resume the change.
        if (sideBlocked(back, t.right())) moveRight = false;
        if (sideBlocked(back, -t.right())) moveLeft = false;
    }
}

bool TrafficCar::sideBlocked(Vec3 origin, Vec3 direction) const {
    RaycastHit hit;
    if (!Physics::raycast(origin, direction, raycastLRLength, &hit, &sceneObject())) return false;
    return !(hit.collider && hit.collider->sceneObject().compareTag(kRoadTag));
}

Routine TrafficCar::AI_State() {
    co_await waitSeconds(sideMovingRandomize);
    // A move flag that is already set by now is left alone, without a signal or a new start x.
    if (moveRight || moveLeft) co_return;
    if (IsChangeLaneCar()) {
        // The whole part of a draw from [0, 1.4]: 0 about 71 % of the time.
        randomValue = static_cast<int>(globalRandom().range(0.0f, 1.4f));
        // A draw of 0.9 becomes 0 and asks for a change; 1.2 becomes 1 and the car keeps its lane.
        if (randomValue == 0) {
            if (canRight) {
                moveRight = true;
                moveLeft = false;
            } else if (canLeft) {
                moveLeft = true;
                moveRight = false;
            } else {
                moveRight = moveLeft = false;
            }
            if (moveRight || moveLeft) sideMoveTemp = transform().position().x;
        }
    }
    // There is no wait between setting a move flag and setting preSteering, so update() cannot
    // start the slide before the signal.
    if (moveRight) {
        preSteering = true;
        showSteeringObj(steeringObjR.get());
    } else {
        preSteering = moveLeft;
    }
    if (moveLeft) showSteeringObj(steeringObjL.get());
    sideMoveDelayTimeTmp = preSteering ? sideMoveDelayTime : 0;
}

void TrafficCar::hideSteeringObj(SceneObject* obj) {
    // update() calls this in each frame without a change once the rider is by, so an indicator
    // already off is skipped.
    if (obj && obj->activeSelf()) obj->setActive(false);
}

void TrafficCar::showSteeringObj(SceneObject* obj) {
    if (obj) obj->setActive(true);
}

void TrafficCar::dumpFields(nlohmann::json& f) const {
    auto path = [this](const SceneObject* o) -> nlohmann::json {
        return o ? nlohmann::json(engine().pathOf(*o)) : nlohmann::json(nullptr);
    };
    f["moveSpeed"] = moveSpeed;
    f["startSpeed"] = startSpeed;
    const Rigidbody* body = car.get();
    f["car"] = path(body ? &body->sceneObject() : nullptr);
    f["isActive"] = isActive;
    f["steeringObjR"] = path(steeringObjR.get());
    f["steeringObjL"] = path(steeringObjL.get());
    f["minForce"] = minForce;
    f["maxForce"] = maxForce;
    f["raycastSpot"] = path(raycastSpot.get());
    f["raycastLength"] = raycastLength;
    f["raycastLRLength"] = raycastLRLength;
    f["raycastUpdate"] = raycastUpdate;
    f["sideMovingRandomize"] = sideMovingRandomize;
    f["sideMoveAmount"] = sideMoveAmount;
    f["sideMoveTemp"] = sideMoveTemp;
    f["sideMoveDelayTime"] = sideMoveDelayTime;
    f["sideMoveDelayTimeTmp"] = sideMoveDelayTimeTmp;
    f["IsChangeLaneCar"] = isChangeLaneCar_;
    f["preSteering"] = preSteering;
    const BikeController* bike = controller.get();
    f["controller"] = path(bike ? &bike->sceneObject() : nullptr);
    f["canRight"] = canRight;
    f["canLeft"] = canLeft;
    f["moveRight"] = moveRight;
    f["moveLeft"] = moveLeft;
    f["randomValue"] = randomValue;
    // Without a body this key is left out, whereas "car" is written as null.
    if (body) f["drag"] = body->drag;
}

}  // namespace ot
