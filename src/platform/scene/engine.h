// The engine: owns the scenes, runs the frame loop, and answers the game's lookups.
//
// One frame (Engine::step), in this order:
//   1. time          frame time = real frame time (capped at maximumDeltaTime) x time scale
//   2. input         systems read devices / the input script and compute key edges
//   3. fixed steps   pending starts, then for each 0.02 s of accumulated game time (at most
//                    kMaxFixedStepsPerFrame): fixedUpdate() of every component, the physics
//                    step, then trigger and collision callbacks
//   4. update        pending starts, then update() of every component
//   5. routines      game-time, real-time and frame waits that are due resume
//   6. late update   lateUpdate() of every component
//   7. render        systems draw the frame
//   8. end of frame  end-of-frame routines resume, then systems finish the frame (saved data
//                    is committed once here, sound is mirrored to the device)
//   9. destruction   objects destroyed "at the end of the frame" go, memory is reclaimed
//  10. scene load    a requested scene replaces the active one
// Changes made mid-frame (spawns, destroys, loads) never disturb a walk in progress: new
// components join the next phase, destroyed ones are skipped and reclaimed at step 9.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/routine.h"
#include "platform/scene/scene_object.h"

namespace ot {

// A scene: its name and its root objects in creation order.
struct Scene {
    std::string name;
    std::vector<SceneObject*> roots;
};

// Engine services that take part in the frame (physics, input, audio, renderer, saved data).
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    virtual void beginFrame() {}               // phase 2
    virtual void physicsStep(float /*dt*/) {}  // phase 3, after the fixed-step callbacks
    virtual void render() {}                   // phase 7
    virtual void endFrame() {}                 // phase 8, after the end-of-frame routines
    virtual void sceneUnloading() {}           // before a scene's objects are destroyed
};

struct TimeState {
    float deltaTime = 0;                   // scaled frame time, seconds
    float unscaledDeltaTime = 0;           // real frame time (capped), seconds
    double time = 0;                       // game time since the run began
    double unscaledTime = 0;               // unscaled clock since the run began
    float fixedDeltaTime = 0.02f;          // fixed step, usually 0.02
    float timeScale = 1;                   // 1 riding, 0 paused or over
    float maximumDeltaTime = 1.0f / 3.0f;  // cap of one frame's real time
    uint64_t frameCount = 0;               // frames begun so far
    bool inFixedStep = false;              // deltaTime reads the fixed step while true
    double fixedAccumulator = 0;
};

// Where the last frame's real time went, in milliseconds (for the benchmark).
struct FrameProfile {
    double fixedMs = 0;    // fixed-step callbacks, physics step and its callbacks
    double physicsMs = 0;  // the physics step alone (part of fixedMs)
    double updateMs = 0;   // per-frame callbacks and routines
    double lateMs = 0;     // late per-frame callbacks
    double renderMs = 0;   // drawing
    double endMs = 0;      // end-of-frame routines, saved data, sound, destruction, loads
    int fixedSteps = 0;
};

// Progress of an asynchronous scene load.
struct SceneLoad {
    std::string sceneName;
    float progress = 0;  // 0 to 1
    bool isDone = false;
    int framesLeft = 0;
};

class Engine {
  public:
    static constexpr int kMaxFixedStepsPerFrame = 17;  // 1/3 s of catch-up at most
    static constexpr int kAsyncLoadFrames = 6;         // frames over which an async load runs

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;

    // The engine of the run (the most recently constructed one).
    static Engine& current();
    static bool exists();

    // --- frame ---------------------------------------------------------------------------
    // Runs one frame of `realDt` seconds.
    void step(float realDt);
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    const FrameProfile& profile() const { return profile_; }
    // Adds a system at the end of the order; adding one that is already there does nothing.
    void addSystem(EngineSystem* system);
    void removeSystem(EngineSystem* system);
    const std::vector<EngineSystem*>& systems() const { return systems_; }

    // --- objects ---------------------------------------------------------------------------
    // Creates an empty active object in the active scene (or under `parent`).
    SceneObject& createObject(std::string name, Transform* parent = nullptr);
    // Destroys at the end of the frame.
    void destroy(SceneObject* object);
    void destroy(Component* component);
    // Destroys now: callbacks run and refs read as absent at once.
    void destroyImmediate(SceneObject* object);
    void destroyImmediate(Component* component);
    // Moves a root object into the scene that survives loads.
    void dontDestroyOnLoad(SceneObject* object);

    // --- templates -------------------------------------------------------------------------
    // A template builder creates one object tree (with engine.createObject) and returns its
    // root; creation callbacks run when it returns.
    using TemplateBuilder = std::function<SceneObject&(Engine&)>;
    void registerTemplate(std::string name, TemplateBuilder builder);
    bool hasTemplate(std::string_view name) const;
    // Null (and a logged error) for an unknown name.
    SceneObject* instantiate(std::string_view name, Vec3 position, Quat rotation,
                             Transform* parent = nullptr);
    // At the position and rotation its builder gave it (the template's stored pose).
    SceneObject* instantiate(std::string_view name);
    // Runs `build` with creation callbacks held back until it returns (for builders).
    void buildBatch(const std::function<void()>& build);

    // --- scenes ----------------------------------------------------------------------------
    using SceneBuilder = std::function<void(Engine&)>;
    void registerScene(std::string name, SceneBuilder builder);
    bool hasScene(std::string_view name) const;
    std::vector<std::string> sceneNames() const;
    // Replaces the active scene at the end of this frame. False for an unknown name.
    bool loadScene(std::string_view name);
    // Loads over a few frames, reporting progress; the new scene replaces the old one at the
    // end of the frame in which the load completes.
    std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view name);
    // Builds the named scene now (used at start-up and by tests).
    bool loadSceneNow(std::string_view name);
    const std::string& activeSceneName() const { return active_.name; }
    Scene& activeScene() { return active_; }
    Scene& persistentScene() { return persistent_; }

    // --- lookups (active objects only unless said) -------------------------------------------
    template <class T> T* findObjectOfType() const {
        for (Component* c : components_)
            if (auto* t = componentAs<T>(c);
                t && c->alive() && c->sceneObject().activeInHierarchy())
                return t;
        return nullptr;
    }
    template <class T> std::vector<T*> findObjectsOfType() const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (auto* t = componentAs<T>(c);
                t && c->alive() && c->sceneObject().activeInHierarchy())
                out.push_back(t);
        return out;
    }
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findObjectsWithTag(std::string_view tag) const;
    // By name, or by a path of names from a root joined by '/'.
    SceneObject* find(std::string_view nameOrPath) const;
    // By the dump's object path (names joined by '/', repeated siblings as "Name#2"),
    // inactive objects included.
    SceneObject* findByPath(std::string_view path) const;
    // The dump path of an object.
    std::string pathOf(const SceneObject& object) const;
    // Every live object, roots of the persistent scene first, each subtree pre-order.
    void forEachObject(const std::function<void(SceneObject&)>& fn) const;
    size_t objectCount() const;
    size_t componentCount() const { return components_.size(); }

    // --- dump ------------------------------------------------------------------------------
    // Every live object with path, tag, activation, position and component fields.
    nlohmann::json dumpObjects() const;

    // --- internal (scene objects and components call these) -------------------------------
    void onComponentAttached(Component& c);
    void activateSubtree(SceneObject& o);
    void deactivateSubtree(SceneObject& o);
    void setComponentEnabled(Component& c, bool enabled);
    RoutineHandle startRoutine(Component& owner, Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopRoutinesOf(const Component& owner);
    void stopRoutinesOfObject(const SceneObject& o);
    size_t routineCount() const;
    bool building() const { return buildDepth_ > 0; }
    void detachFromParentOrScene(SceneObject& o);

  private:
    struct RoutineEntry;

    void flushStarts();
    enum Phase { kFixedPhase, kUpdatePhase, kLatePhase, kPhaseCount };
    void callPhase(int phase, void (Component::*fn)(), uint8_t quiet);
    void resumeRoutines(bool endOfFramePhase);
    void resumeEntry(RoutineEntry& e);
    void reclaim();
    void performSceneLoad(const std::string& name);
    void destroyTree(SceneObject& o);
    void destroyComponentNow(Component& c);
    void awakeAndEnable(Component& c);
    void restorePhases(Component& c);

    TimeState time_;
    FrameProfile profile_;
    std::vector<EngineSystem*> systems_;
    Scene active_;
    Scene persistent_{"DontDestroyOnLoad", {}};
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Component*> components_;  // creation order; compacted at step 9
    std::vector<Component*> pendingStart_;
    // Each phase's components, in attach order. Inactive or disabled ones leave a list after a
    // walk finds them so (most are pooled objects waiting to be used) and come back to their
    // place when they are active and enabled again (restorePhases).
    std::vector<Component*> phaseLists_[kPhaseCount];
    uint64_t attachCount_ = 0;
    int walkPhase_ = -1;  // the phase being walked, and where the walk is
    size_t walkIndex_ = 0, walkEnd_ = 0;
    bool startsDue_ = false;  // a component joined the queue or was enabled since the last flush
    std::vector<SceneObject*> pendingDestroy_;
    std::vector<Component*> pendingDestroyComponents_;
    std::vector<std::unique_ptr<SceneObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    std::map<std::string, TemplateBuilder, std::less<>> templates_;
    std::map<std::string, SceneBuilder, std::less<>> scenes_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<uint32_t> dueRoutines_;  // reused by resumeRoutines: no allocation per frame
    uint32_t nextRoutineId_ = 1;
    int buildDepth_ = 0;
    std::vector<Component*> builtComponents_;  // attached during the current build
    std::string requestedScene_;
    std::shared_ptr<SceneLoad> asyncLoad_;
    bool componentsDirty_ = false;
};

// Game-facing time, as the game logic reads it (the current engine's).
namespace Time {
inline float deltaTime() {
    auto& t = Engine::current().time();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
inline float unscaledDeltaTime() {
    return Engine::current().time().unscaledDeltaTime;
}
inline float fixedDeltaTime() {
    return Engine::current().time().fixedDeltaTime;
}
inline float timeScale() {
    return Engine::current().time().timeScale;
}
inline void setTimeScale(float s) {
    Engine::current().time().timeScale = s;
}
inline double time() {
    return Engine::current().time().time;
}
inline double unscaledTime() {
    return Engine::current().time().unscaledTime;
}
inline uint64_t frameCount() {
    return Engine::current().time().frameCount;
}
}  // namespace Time

}  // namespace ot
