// Scene objects: a named, tagged node of the scene tree with a transform and components.
//
// Design decisions:
// - The transform lives inside its object (one per object, never shared) and is reached
//   with `transform()`. World position and rotation are derived from the parent chain on
//   request, so moving a parent moves every child with no bookkeeping.
// - "Active in hierarchy" is cached per object and refreshed for the subtree whenever an
//   object is (de)activated or re-parented, because every frame phase asks it of every
//   component.
// - Components are owned by their object and created only through `addComponent`, which
//   runs the lifecycle (see component.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/base/math.h"
#include "platform/scene/object.h"

namespace ot {

class Component;

// The address that stands for one component class (OT_COMPONENT gives each its own).
template <class T> const void* componentClassKey() {
    static constexpr char key = 0;
    return &key;
}

// `c` as a T, or null. A class nothing derives from (declared final) is told by one pointer
// comparison, a base class that declares OT_COMPONENT_BASE by a virtual call or two; any other
// by a dynamic_cast, which walks the class tree and was a good part of a frame's lookups.
template <class T, class C> T* componentAs(C* c) {
    if constexpr (std::is_final_v<T>) {
        // (an inherited key would name the base class)
        static_assert(std::is_same_v<decltype(&T::classKey), const void* (T::*)() const>,
                      "a final component class declares OT_COMPONENT");
        return c->classKey() == componentClassKey<T>() ? static_cast<T*>(c) : nullptr;
    } else if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else if constexpr (std::is_same_v<decltype(&T::asBase), Component* (T::*)(const void*)>) {
        return static_cast<T*>(c->asBase(componentClassKey<T>()));
    } else {
        return dynamic_cast<T*>(c);  // a base class without OT_COMPONENT_BASE
    }
}

class Engine;
class SceneObject;
struct Scene;

enum class Space { Self, World };

class Transform {
  public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}

    SceneObject& sceneObject() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        changed();
    }
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q) {
        localRotation_ = glm::normalize(q);
        changed();
    }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        changed();
    }
    Vec3 localEulerAngles() const { return quatToEuler(localRotation_); }
    void setLocalEulerAngles(Vec3 deg) {
        localRotation_ = eulerToQuat(deg);
        changed();
    }

    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    Vec3 eulerAngles() const { return quatToEuler(rotation()); }
    void setEulerAngles(Vec3 deg) { setRotation(eulerToQuat(deg)); }
    void setPositionAndRotation(Vec3 p, Quat q);

    Vec3 forward() const { return rotation() * vec3::forward; }
    Vec3 right() const { return rotation() * vec3::right; }
    Vec3 up() const { return rotation() * vec3::up; }

    // Rotates by Euler angles (degrees) about the object's own axes or the world's.
    void rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void rotate(Vec3 axis, float degrees, Space space = Space::Self);
    void translate(Vec3 offset, Space space = Space::Self);
    void lookAt(Vec3 worldTarget, Vec3 worldUp = vec3::up);

    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return glm::inverse(rotation()) * world; }
    Mat4 localToWorldMatrix() const;

    Transform* parent() const;
    // Re-parents; with worldPositionStays the object keeps its world position and rotation.
    void setParent(Transform* parent, bool worldPositionStays = true);
    size_t childCount() const;
    Transform& child(size_t i) const;
    // Child by name, or by a path of names joined by '/'; null when absent.
    Transform* find(std::string_view path) const;
    Transform& root();

    // A stamp that rises whenever this transform's own values or its parent change. The
    // latest along the chain to the root tells whether the world pose may have moved since
    // it was last read (physics keeps still colliders without working out their poses).
    uint64_t changeStamp() const { return changeStamp_; }
    uint64_t chainStamp() const;

  private:
    void changed() { changeStamp_ = ++changes_; }

    static inline uint64_t changes_ = 0;
    SceneObject& owner_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    uint64_t changeStamp_ = ++changes_;
};

class SceneObject : public Object {
  public:
    SceneObject(Engine& engine, Scene* scene, std::string name);
    ~SceneObject() override;

    Engine& engine() const { return engine_; }
    Scene* scene() const { return scene_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation runs the enable/disable callbacks of the subtree's components; deactivating
    // stops the routines of its components.
    void setActive(bool active);

    // Adds a component; see component.h for when its creation callbacks run.
    template <class T, class... Args> T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }

    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = componentAs<T>(c.get()); t && isLive(*c)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = componentAs<T>(c.get()); t && isLive(*c)) out.push_back(t);
        return out;
    }
    // Depth first, this object included; inactive objects only with includeInactive.
    template <class T> T* getComponentInChildren(bool includeInactive = false) {
        T* found = nullptr;
        visit(includeInactive, [&](SceneObject& o) {
            if (!found) found = o.getComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) {
        std::vector<T*> out;
        visit(includeInactive, [&](SceneObject& o) {
            for (T* t : o.getComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    // This object or the nearest ancestor holding a T.
    template <class T> T* getComponentInParent() {
        for (Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->sceneObject().getComponent<T>()) return c;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    SceneObject* parent() const { return parent_; }

    // Pre-order walk of the subtree; `fn` returns false to stop.
    template <class Fn> bool visit(bool includeInactive, Fn&& fn) {
        if (!includeInactive && !activeInHierarchy_) return true;
        if (!fn(*this)) return false;
        for (size_t i = 0; i < children_.size(); ++i)
            if (!children_[i]->visit(includeInactive, fn)) return false;
        return true;
    }

    bool destroyRequested() const { return destroyRequested_; }

  private:
    friend class Engine;
    friend class Transform;
    static bool isLive(const Component& c);
    void attach(std::unique_ptr<Component> c);
    void refreshActiveInHierarchy(bool parentActive);

    Engine& engine_;
    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    Transform transform_{*this};
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyRequested_ = false;
};

}  // namespace ot
