/*
 * Keeps the object tree: poses are stored relative to the parent, and world values are worked out
 * on demand by walking parent_ links. World setters convert back into the parent's space before
 * storing. Reparenting and setActive share the activeInHierarchy_ flags, which are refreshed
 * before the engine activates a subtree but after it deactivates one.
 */
#include "platform/scene/scene_object.h"

#include <algorithm>
#include <cassert>

#include "platform/scene/component.h"
#include "platform/scene/engine.h"

namespace ot {

// --- Transform --------------------------------------------------------------------------

Transform* Transform::parent() const {
    SceneObject* p = owner_.parent_;
    return p ? &p->transform_ : nullptr;
}

Vec3 Transform::position() const {
    Vec3 p = localPosition_;
    // Each ancestor applies scale, then rotation, then translation, innermost first. Local (1,0,0)
    // under an unrotated parent at (5,0,0) with scale 2 gives (7,0,0).
    for (SceneObject* a = owner_.parent_; a; a = a->parent_) {
        const Transform& t = a->transform_;
        p = t.localPosition_ + t.localRotation_ * (t.localScale_ * p);
    }
    return p;
}

Quat Transform::rotation() const {
    Quat q = localRotation_;
    for (SceneObject* a = owner_.parent_; a; a = a->parent_) q = a->transform_.localRotation_ * q;
    return q;
}

uint64_t Transform::chainStamp() const {
    // A world pose depends on the whole chain, so the largest stamp among the object and its
    // ancestors stands for it.
    uint64_t stamp = changeStamp_;
    for (const SceneObject* a = owner_.parent_; a; a = a->parent_)
        stamp = std::max(stamp, a->transform_.changeStamp_);
    return stamp;
}

void Transform::setPosition(Vec3 p) {
    if (Transform* par = parent())
        localPosition_ = par->inverseTransformPoint(p);
    else
        localPosition_ = p;
    changed();
}

void Transform::setRotation(Quat q) {
    // Solves parent rotation * local = q for local; normalizing keeps rounding errors from
    // building up in the quaternion.
    if (Transform* par = parent())
        localRotation_ = glm::normalize(glm::inverse(par->rotation()) * q);
    else
        localRotation_ = glm::normalize(q);
    changed();
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
}

void Transform::rotate(Vec3 eulerDegrees, Space space) {
    Quat r = eulerToQuat(eulerDegrees);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes; the world branch multiplies
        // on the left to turn about world axes.
        localRotation_ = glm::normalize(localRotation_ * r);
        changed();
    } else {
        setRotation(r * rotation());
    }
}

void Transform::rotate(Vec3 axis, float degrees, Space space) {
    Quat r = angleAxis(degrees, axis);
    if (space == Space::Self) {
        localRotation_ = glm::normalize(localRotation_ * r);
        changed();
    } else {
        setRotation(r * rotation());
    }
}

void Transform::translate(Vec3 offset, Space space) {
    setPosition(position() + (space == Space::Self ? rotation() * offset : offset));
}

void Transform::lookAt(Vec3 worldTarget, Vec3 worldUp) {
    setRotation(lookRotation(worldTarget - position(), worldUp));
}

Vec3 Transform::transformPoint(Vec3 local) const {
    Vec3 p = local;
    for (const SceneObject* a = &owner_; a; a = a->parent_) {
        const Transform& t = a->transform_;
        p = t.localPosition_ + t.localRotation_ * (t.localScale_ * p);
    }
    return p;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 p = world;
    // The recursion reaches the root first, so the outermost transform is undone first, each in
    // the order translation, rotation, scale. Every scale component along the chain must be
    // nonzero because of the division.
    if (Transform* par = parent()) p = par->inverseTransformPoint(world);
    p = glm::inverse(localRotation_) * (p - localPosition_);
    return p / localScale_;
}

Mat4 Transform::localToWorldMatrix() const {
    Mat4 m = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
             glm::scale(Mat4(1.0f), localScale_);
    if (Transform* par = parent()) return par->localToWorldMatrix() * m;
    return m;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    SceneObject& o = owner_;
    SceneObject* newParent = parent ? &parent->owner_ : nullptr;
    if (newParent == o.parent_) return;
    // A cycle would make the loops that climb parent_ run forever.
    for (SceneObject* a = newParent; a; a = a->parent_)
        assert(a != &o && "an object cannot become its own descendant");
    // Both reads climb the current parent chain, so they must come before parent_ changes.
    Vec3 wp = position();
    Quat wr = rotation();
    o.engine_.detachFromParentOrScene(o);
    o.parent_ = newParent;
    changed();
    if (newParent) {
        newParent->children_.push_back(&o);
        o.scene_ = newParent->scene_;
    } else {
        Scene* s = o.scene_ ? o.scene_ : &o.engine_.activeScene();
        o.scene_ = s;
        s->roots.push_back(&o);
    }
    // Only position and rotation are restored; local scale stays, so world size can change under a
    // scaled parent.
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
    }
    bool parentActive = newParent ? newParent->activeInHierarchy_ : true;
    bool was = o.activeInHierarchy_;
    bool now = parentActive && o.activeSelf_;
    if (was != now) {
        // Activation needs the new flags in place first, while deactivation runs with the subtree
        // still flagged as active.
        if (now) {
            o.refreshActiveInHierarchy(parentActive);
            o.engine_.activateSubtree(o);
        } else {
            o.engine_.deactivateSubtree(o);
            o.refreshActiveInHierarchy(parentActive);
        }
    }
}

size_t Transform::childCount() const { return owner_.children_.size(); }
Transform& Transform::child(size_t i) const { return owner_.children_.at(i)->transform_; }

// Follows live children one name at a time, so "a/b" means child a, then its child b. The first
// match wins without backtracking to a sibling of the same name, and an empty path returns this
// transform.
Transform* Transform::find(std::string_view path) const {
    const SceneObject* cur = &owner_;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (SceneObject* c : cur->children_)
            if (c->alive() && c->name_ == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(&cur->transform_);
}

Transform& Transform::root() {
    SceneObject* o = &owner_;
    while (o->parent_) o = o->parent_;
    return o->transform_;
}

// --- SceneObject ------------------------------------------------------------------------

SceneObject::SceneObject(Engine& engine, Scene* scene, std::string name)
    : engine_(engine), scene_(scene), name_(std::move(name)) {}

// Defined here, where component.h is included, because destroying the owned components needs their
// complete type.
SceneObject::~SceneObject() = default;

bool SceneObject::isLive(const Component& c) { return c.alive(); }

void SceneObject::attach(std::unique_ptr<Component> c) {
    // The back pointer and ownership are set before the engine hears of the component, so it can
    // already reach its object.
    c->object_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    engine_.onComponentAttached(ref);
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active || !alive()) return;
    activeSelf_ = active;
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    // Only activeSelf_ is recorded under an inactive parent; it takes effect when a later refresh
    // comes down from an active one.
    if (!parentActive) return;  // hierarchy state does not change
    if (active) {
        refreshActiveInHierarchy(parentActive);
        engine_.activateSubtree(*this);
    } else {
        engine_.deactivateSubtree(*this);
        refreshActiveInHierarchy(parentActive);
    }
}

void SceneObject::refreshActiveInHierarchy(bool parentActive) {
    // A parent's flag is settled before its children read it, and a child with activeSelf_ false
    // stays inactive along with its subtree.
    activeInHierarchy_ = parentActive && activeSelf_;
    for (SceneObject* c : children_) c->refreshActiveInHierarchy(activeInHierarchy_);
}

}  // namespace ot
