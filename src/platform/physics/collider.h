// Box colliders: solid or trigger volumes on a body's object or its children.
//
// A collider belongs to the nearest rigid body among its object and ancestors (it moves
// with it); without one it is static. Triggers report enter and leave, solid colliders
// report collision start, stay and end; both are delivered after the physics step to the
// components of both objects (see Component::onTriggerEnter and friends).
#pragma once

#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace ot {

class Rigidbody;

class Collider : public Component {
  public:
    OT_COMPONENT_BASE(Collider, Component)

    bool isTrigger = false;  // a trigger detects overlaps and never pushes
    // The rigid body this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // World-space bounds centre and half extents (axis-aligned around the rotated box).
    virtual Vec3 worldCenter() const = 0;

    // Engine bookkeeping (physics world).
    void* physicsHandle = nullptr;
};

class BoxCollider final : public Collider {
  public:
    OT_COMPONENT(BoxCollider)
    Vec3 center{0, 0, 0};  // local centre of the box
    Vec3 size{1, 1, 1};    // local full extents of the box
    Vec3 worldCenter() const override { return transform().transformPoint(center); }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void dumpFields(nlohmann::json& fields) const override;
};

// What a collision callback receives.
struct Collision {
    Collider* collider = nullptr;        // the other collider
    SceneObject* sceneObject = nullptr;  // the other collider's object
    Rigidbody* rigidbody = nullptr;      // the other body, null when static
    Vec3 relativeVelocity{0, 0, 0};      // velocity of the other body relative to this one
    Vec3 contactPoint{0, 0, 0};          // one world contact point
    Vec3 contactNormal{0, 0, 0};         // pointing from the other toward this object
};

}  // namespace ot
