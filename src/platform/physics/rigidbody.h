// Rigid bodies: mass, velocity, forces and drag, stepped by the physics world each fixed step.
//
// Drag law (linear and angular alike): after forces are integrated each step,
//   v <- v / (1 + drag * dt)
// so a body of mass m pushed by a constant force F settles at the terminal speed
//   v_t = F / (m * drag).
// Gravity (9.81 down) applies when useGravity is set. Rotation and position can be frozen
// per world axis: the frozen velocity components stay 0.
// The velocity is that of the centre of mass; it, the pose and the forces may be written at
// any time between steps and are taken up by the next step.
#pragma once

#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace ot {

enum class ForceMode {
    Force,           // mass-scaled, times dt (continuous push; newtons)
    Acceleration,    // not mass-scaled, times dt
    Impulse,         // mass-scaled, instant
    VelocityChange,  // not mass-scaled, instant
};

// Freeze flags for constraints.
enum RigidbodyConstraint : unsigned {
    FreezeNone = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
};

class Rigidbody final : public Component {
  public:
    OT_COMPONENT(Rigidbody)
    float mass = 1.0f;          // kilograms
    float drag = 0.0f;          // linear drag, 1/s (see the law above)
    float angularDrag = 0.05f;  // angular drag, 1/s
    bool useGravity = true;
    bool isKinematic = false;  // moved by its transform only; pushes others
    // Swept against the solid boxes it could meet each step and held at the first face it
    // reaches, so no speed carries it through a thin wall (see physics.h). Costs a pass over
    // the world's boxes per step: for the few bodies that outrun their own size in one.
    bool continuousCollision = false;
    unsigned constraints = FreezeNone;

    Vec3 velocity() const { return velocity_; }
    void setVelocity(Vec3 v) { velocity_ = v; }
    Vec3 angularVelocity() const { return angularVelocity_; }  // radians per second
    void setAngularVelocity(Vec3 w) { angularVelocity_ = w; }
    Vec3 centerOfMass() const { return centerOfMass_; }  // local
    void setCenterOfMass(Vec3 local) { centerOfMass_ = local; }
    // World pose of the body (the transform of its object).
    Vec3 position() const { return transform().position(); }
    void setPosition(Vec3 p) { transform().setPosition(p); }
    Quat rotation() const { return transform().rotation(); }
    void setRotation(Quat q) { transform().setRotation(q); }

    // Adds a force for the coming step (Force and Acceleration modes are applied over the
    // step's dt; the accumulated force is cleared after each step).
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void dumpFields(nlohmann::json& fields) const override;

    // Physics world bookkeeping.
    Vec3 accumulatedForce{0, 0, 0};                // world, newtons, for this step
    Vec3 accumulatedTorque{0, 0, 0};               // world, newton metres, for this step
    Vec3 accumulatedAngularAcceleration{0, 0, 0};  // world, rad/s^2, for this step
    Vec3 pendingAngularImpulse{0, 0, 0};           // world, applied at the start of the next step
    void* physicsHandle = nullptr;

  private:
    Vec3 velocity_{0, 0, 0};
    Vec3 angularVelocity_{0, 0, 0};
    Vec3 centerOfMass_{0, 0, 0};
};

}  // namespace ot
