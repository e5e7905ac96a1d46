/*
 * Registers box colliders with the current physics world while they are enabled, and finds the
 * body a collider moves with.
 */
#include "platform/physics/collider.h"

#include <nlohmann/json.hpp>

#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace ot {

Rigidbody* Collider::attachedRigidbody() const {
    // The world's answer is final for a registered collider, even when it is null (static).
    if (PhysicsWorld* w = PhysicsWorld::current(); w && physicsHandle)
        return w->attachedBody(*this);
    // Not registered (disabled, or no physics world): the nearest enabled body up the chain.
    for (SceneObject* o = &sceneObject(); o; o = o->parent())
        for (auto& c : o->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->alive() && rb->enabled())
                return rb;
    return nullptr;
}

void BoxCollider::onEnable() {
    // With no world yet, the PhysicsWorld constructor picks up enabled colliders later.
    if (PhysicsWorld* w = PhysicsWorld::current()) w->addCollider(*this);
}

void BoxCollider::onDisable() {
    if (PhysicsWorld* w = PhysicsWorld::current(); w && physicsHandle) w->removeCollider(*this);
}

void BoxCollider::onDestroy() {
    // Harmless after an earlier disable: removal nulls physicsHandle, so the second call does
    // nothing.
    onDisable();
}

void BoxCollider::dumpFields(nlohmann::json& fields) const {
    fields["isTrigger"] = isTrigger;
    fields["center"] = {center.x, center.y, center.z};
    fields["size"] = {size.x, size.y, size.z};
}

}  // namespace ot
