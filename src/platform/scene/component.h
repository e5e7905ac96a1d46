// Components: the behaviour attached to scene objects, and their lifecycle.
//
// Lifecycle, coded once in engine.cpp and checked by tests/platform/scene/lifecycle_test:
// - awake()      "at creation": when the component is added to an active object, or when the
//                object is first activated. Inside a template or scene build it runs after
//                the whole build, so it sees every field the builder set.
// - onEnable()   each time it becomes enabled in an active object (right after awake()).
// - start()      once, before its first fixed-step or per-frame call; components created
//                during a frame start at the next frame's beginning.
// - fixedUpdate() each fixed step (0.02 s of game time; none at time scale 0), before the
//                physics step; trigger and collision callbacks follow the physics step.
// - update()     once per frame; then routines resume; then lateUpdate().
// - onDisable()  when disabled, deactivated or destroyed (if it was enabled).
// - onDestroy()  once, when destroyed (only if awake() ran).
// Disabled components get no fixed-step, per-frame or late callbacks; their routines go on
// (routines stop only when the object is deactivated or destroyed).
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "platform/scene/object.h"
#include "platform/scene/routine.h"
#include "platform/scene/scene_object.h"

namespace ot {

class Collider;
struct Collision;

class Component : public Object {
  public:
    Component() = default;
    ~Component() override = default;

    SceneObject& sceneObject() const { return *object_; }
    Transform& transform() const { return object_->transform(); }
    Engine& engine() const { return object_->engine(); }
    const std::string& tag() const { return object_->tag(); }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy() && alive(); }

    template <class T> T* getComponent() const { return object_->getComponent<T>(); }

    // Starts a routine owned by this component and runs it to its first wait.
    // Does nothing (returns an empty handle) when the object is inactive.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();

    // The type name shown in the dump, e.g. "GameManager".
    virtual std::string_view typeName() const = 0;
    // componentClassKey of the class's own type (see componentAs).
    virtual const void* classKey() const = 0;
    // This component as the base class whose componentClassKey is `key`, or null. Classes that
    // are looked up as the base of others declare it with OT_COMPONENT_BASE.
    virtual Component* asBase(const void* key) {
        (void)key;
        return nullptr;
    }
    // Writes the component's fields under their game names for the dump.
    virtual void dumpFields(nlohmann::json& fields) const;

    // Lifecycle (see above).
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    // (Their default bodies mark the phase as one the class has nothing to do in, and the
    // engine stops calling it there: most components are data that never update.)
    virtual void fixedUpdate() { quietPhases_ |= kQuietFixed; }
    virtual void update() { quietPhases_ |= kQuietUpdate; }
    virtual void lateUpdate() { quietPhases_ |= kQuietLate; }
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // Physics callbacks, delivered to every component of both objects after the physics step.
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*collision*/) {}
    virtual void onCollisionStay(const Collision& /*collision*/) {}
    virtual void onCollisionExit(const Collision& /*collision*/) {}

  private:
    friend class Engine;
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // onEnable ran and onDisable has not yet
    bool inBuild_ = false;       // attached during a build that has not ended
    static constexpr uint8_t kQuietFixed = 1, kQuietUpdate = 2, kQuietLate = 4;
    uint8_t quietPhases_ = 0;   // phases whose default body ran
    uint8_t parkedPhases_ = 0;  // phases whose lists it left while inactive or disabled
    uint64_t attachOrder_ = 0;  // its place in the phase lists
};

// Declares the dump name of a component class: `OT_COMPONENT(GameManager)`.
#define OT_COMPONENT(Name)                                                                         \
    std::string_view typeName() const override {                                                   \
        return #Name;                                                                              \
    }                                                                                              \
    const void* classKey() const override {                                                        \
        return ::ot::componentClassKey<Name>();                                                    \
    }

// Declares a component class that others derive from, so that lookups by it need no
// dynamic_cast: `OT_COMPONENT_BASE(UiElement, Component)`.
#define OT_COMPONENT_BASE(Name, Base)                                                              \
    ::ot::Component* asBase(const void* key) override {                                            \
        return key == ::ot::componentClassKey<Name>() ? this : Base::asBase(key);                  \
    }

}  // namespace ot
