/*
 * Sorts pushes and twists on a body into instant velocity changes and sums that wait for the next
 * physics step. Enabling and disabling the component enter it in the current physics world and
 * withdraw it, if there is one.
 */
#include "platform/physics/rigidbody.h"

#include <nlohmann/json.hpp>

#include "platform/physics/physics.h"

namespace ot {

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            accumulatedForce += force;
            break;
        case ForceMode::Acceleration:
            // Mass is read at the call, so 3 m/s^2 on 2 kg stores 6 N even if the mass changes
            // before the step.
            accumulatedForce += force * mass;
            break;
        case ForceMode::Impulse:
            // Shows in velocity() at once: 10 N s on 2 kg adds 5 m/s. The floor keeps a zero mass
            // from dividing by zero.
            velocity_ += force / std::max(mass, 1e-6f);
            break;
        case ForceMode::VelocityChange:
            velocity_ += force;
            break;
    }
}

void Rigidbody::addRelativeForce(Vec3 localForce, ForceMode mode) {
    // Uses the rotation at the call; turning the body later does not redirect the force.
    addForce(rotation() * localForce, mode);
}

void Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            accumulatedTorque += torque;
            break;
        case ForceMode::Acceleration:
            accumulatedAngularAcceleration += torque;
            break;
        // The inertia lives in the physics world, so an angular impulse waits for the step.
        case ForceMode::Impulse:
            pendingAngularImpulse += torque;
            break;
        case ForceMode::VelocityChange:
            angularVelocity_ += torque;
            break;
    }
}

void Rigidbody::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->addBody(*this);
}

void Rigidbody::onDisable() {
    // A null handle means there is no registration to withdraw.
    if (PhysicsWorld* w = PhysicsWorld::current(); w && physicsHandle) w->removeBody(*this);
}

void Rigidbody::onDestroy() {
    onDisable();
}

void Rigidbody::dumpFields(nlohmann::json& fields) const {
    fields["mass"] = mass;
    fields["drag"] = drag;
    fields["angularDrag"] = angularDrag;
    fields["useGravity"] = useGravity;
    fields["isKinematic"] = isKinematic;
    fields["continuousCollision"] = continuousCollision;
    fields["constraints"] = constraints;
    fields["velocity"] = {velocity_.x, velocity_.y, velocity_.z};
    fields["angularVelocity"] = {angularVelocity_.x, angularVelocity_.y, angularVelocity_.z};
    fields["centerOfMass"] = {centerOfMass_.x, centerOfMass_.y, centerOfMass_.z};
}

}  // namespace ot
