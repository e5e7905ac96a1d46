// The physics world: steps bodies inside the engine's fixed step, finds contacts and
// trigger overlaps, and answers ray casts. One per engine; a system of the frame loop.
//
// Contacts are collected during the step, merged into one entry per collider pair, and the
// callbacks are handed out after the step: trigger enter/leave, collision start/stay/end.
// Nothing changes the world inside a callback walk; destroyed colliders report no further
// events.
#pragma once

#include <memory>

#include "platform/base/math.h"
#include "platform/scene/engine.h"

namespace ot {

class Collider;

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    float distance = 0;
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

    Vec3 gravity{0, -9.81f, 0};

    // Component registration (colliders and bodies call these).
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addBody(class Rigidbody& b);
    void removeBody(class Rigidbody& b);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

namespace Physics {
// Ray cast in the current engine's physics world.
bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit = nullptr,
             const SceneObject* ignore = nullptr);
}  // namespace Physics

}  // namespace ot
