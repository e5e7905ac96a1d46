// The physics world: steps bodies inside the engine's fixed step, finds contacts and
// trigger overlaps, and answers ray casts. One per engine; a system of the frame loop.
//
// Contacts are collected during the step, merged into one entry per collider pair, and the
// callbacks are handed out after the step: trigger enter/leave, collision start/stay/end.
// Nothing changes the world inside a callback walk; destroyed colliders report no further
// events.
//
// Design decisions:
// - Transforms are the truth between steps. Before each step every body's pose, velocity
//   and force go from its object to Bullet; after it the pose and velocity come back and
//   the drag law of rigidbody.h is applied (Bullet's own damping stays 0).
// - Bullet holds the solid colliders only: one compound shape per body (its solid boxes on
//   its object and children), one object per static box. Static boxes never meet static
//   boxes, kinematic bodies meet dynamic ones only.
// - Triggers are tested here, not in Bullet, over the whole step (box_sweep.h), so a body
//   crossing a thin trigger within one step still enters and leaves it exactly once.
//   A trigger pair needs a body on at least one side and never pairs with its own body.
// - Bullet sweeps no compound, so solids meet only where a step's poses overlap. A body marked
//   continuousCollision (the bike) is swept here after each step, its boxes against every
//   solid box, and held at the first face it reached; the pair touches in that step, and the
//   next step's solver stops it there (Impl::holdAtFirstFace).
// - A solid pair touches when Bullet's solver pushed it this step or the boxes are within
//   1 cm; its relative velocity is taken from the velocities the bodies entered that step
//   with, so it is the speed at which they met, not what the solver left.
// - Events go to every component of the collider's object and, when the body sits on an
//   ancestor, of the body's object too. A collider removed while touching (destroyed,
//   disabled, deactivated) reports nothing more, but the other side gets its leave/end at
//   once (or at the end of the walk, when removed inside a callback).
// - Steady state allocates nothing: pair, event and sort lists keep their capacity.
#pragma once

#include <memory>

#include <vector>

#include "platform/base/math.h"
#include "platform/scene/engine.h"

namespace ot {

class Collider;
class Rigidbody;

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    float distance = 0;
};

// A solid thing whose bounds meet a query box: a body with all its solid colliders, or one
// static collider.
struct OverlapHit {
    SceneObject* object = nullptr;  // the body's object, or the static collider's
    Rigidbody* body = nullptr;      // null for a static collider
    Vec3 lo{0, 0, 0}, hi{0, 0, 0};  // its world bounds (a touch larger than its boxes)
};

class PhysicsWorld : public EngineSystem {
  public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    // The physics world of the current engine, or null when none was created.
    static PhysicsWorld* current();

    void physicsStep(float dt) override;

    // Closest solid collider along the ray within maxDistance. Triggers are never hit, nor
    // colliders of `ignore`'s object tree (the caster's own).
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit,
                 const SceneObject* ignore = nullptr) const;

    // Every solid body and static collider whose world bounds meet the box lo..hi, except
    // those of `ignore`'s object tree, into `out` (cleared first). Far cheaper than a fan of
    // rays for a look over a whole stretch of road.
    void overlapBounds(Vec3 lo, Vec3 hi, std::vector<OverlapHit>& out,
                       const SceneObject* ignore = nullptr) const;

    Vec3 gravity{0, -9.81f, 0};

    void beginFrame() override;
    void sceneUnloading() override;

    // The rigid body `collider` moves with, or null (static, or not registered).
    Rigidbody* attachedBody(const Collider& collider) const;
    size_t bodyCount() const;
    size_t colliderCount() const;
    size_t touchingPairCount() const;  // trigger and solid pairs touching after the last step

    // Component registration (colliders and bodies call these).
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addBody(Rigidbody& b);
    void removeBody(Rigidbody& b);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

namespace Physics {
// Ray cast in the current engine's physics world.
bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit = nullptr,
             const SceneObject* ignore = nullptr);
// Bounds query in the current engine's physics world; `out` is left empty without one.
void overlapBounds(Vec3 lo, Vec3 hi, std::vector<OverlapHit>& out,
                   const SceneObject* ignore = nullptr);
}  // namespace Physics

}  // namespace ot
