/*
 * Runs the game's frame and owns its scene objects, components and routines. step() takes time,
 * fixed steps, updates, routines, rendering, destruction and scene loads in that fixed order. An
 * attached component waits in the start queue and sits in sorted phase lists, which callPhase()
 * thins out and restorePhases() refills. Destruction has two stages: callbacks run and the thing
 * is marked dead, then reclaim() frees it, so raw pointers can still be asked alive() in between.
 * Builders run inside buildBatch(), which holds back awake() and onEnable() until the outermost
 * build has ended.
 */
#include "platform/scene/engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/base/clock.h"
#include "platform/base/log.h"

namespace ot {

// Entries are held by unique_ptr, so the address of `state`, which the coroutine's promise keeps,
// stays valid while routines_ grows. `running` marks a coroutine that is on the call stack, whose
// entry must not be erased.
struct Engine::RoutineEntry {
    uint32_t id = 0;
    Component* owner = nullptr;  // valid while !stopped (routines stop before their owner dies)
    Routine routine;
    RoutineState state;
    bool stopped = false;
    bool running = false;
};

namespace {
// The engine constructed last; cleared only by that same engine's destructor, so an older engine
// going away does not unset a newer one.
Engine* g_current = nullptr;
}

Engine::Engine() : active_{"", {}} {
    g_current = this;
}

Engine::~Engine() {
    // Tear down every scene with the usual callbacks, then forget the routines.
    for (auto* s : {&active_, &persistent_}) {
        // A copy, because onDisable() and onDestroy() may create objects and so change the live
        // root list during the walk.
        auto roots = s->roots;
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) destroyTree(**it);
    }
    // Routine entries point at their owners, so they go before the components and objects do.
    for (auto& e : routines_) e->stopped = true;
    routines_.clear();
    graveyard_.clear();
    componentGraveyard_.clear();
    objects_.clear();
    if (g_current == this) g_current = nullptr;
}

Engine& Engine::current() {
    assert(g_current && "no engine");
    return *g_current;
}

bool Engine::exists() {
    return g_current != nullptr;
}

// Systems are called in the order they were added, and adding one twice has no effect. The engine
// keeps plain pointers and does not delete them, and step() iterates this list directly, so a
// system must not be added or removed from within a system's hook.
void Engine::addSystem(EngineSystem* system) {
    if (std::find(systems_.begin(), systems_.end(), system) == systems_.end())
        systems_.push_back(system);
}

void Engine::removeSystem(EngineSystem* system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

// --- frame -------------------------------------------------------------------------------

void Engine::step(float realDt) {
    // 1. time
    TimeState& t = time_;
    // After a long stall the frame counts as maximumDeltaTime at most, and a negative realDt
    // counts as zero. unscaledTime adds up these clamped values, so it can fall behind the wall
    // clock.
    float unscaled = std::clamp(realDt, 0.0f, t.maximumDeltaTime);
    t.unscaledDeltaTime = unscaled;
    t.deltaTime = unscaled * t.timeScale;
    t.unscaledTime += unscaled;
    t.time += t.deltaTime;
    ++t.frameCount;

    // 2. input
    for (EngineSystem* s : systems_) s->beginFrame();

    FrameProfile& prof = profile_;
    prof = FrameProfile{};
    double mark = realSeconds();
    // Returns the milliseconds since the previous call and restarts the count, so successive laps
    // divide the frame without gaps.
    auto lap = [&mark] {
        double now = realSeconds();
        double ms = (now - mark) * 1000.0;
        mark = now;
        return ms;
    };

    // 3. fixed steps
    flushStarts();
    // Game time is paid out in whole steps and the rest is carried over: with a step of 0.02, a
    // frame of 0.05 runs two steps and leaves 0.01 for the next frame. At time scale 0 nothing is
    // added.
    t.fixedAccumulator += t.deltaTime;
    int steps = 0;
    // A small tolerance keeps float frame times (0.02 as 0.0199999) from dropping a step.
    while (t.fixedAccumulator + 1e-7 >= t.fixedDeltaTime && steps < kMaxFixedStepsPerFrame) {
        t.fixedAccumulator -= t.fixedDeltaTime;
        ++steps;
        t.inFixedStep = true;
        flushStarts();
        callPhase(kFixedPhase, &Component::fixedUpdate, Component::kQuietFixed);
        // Measured separately, but also contained in fixedMs, whose lap spans the whole loop.
        double physicsStart = realSeconds();
        for (EngineSystem* s : systems_) s->physicsStep(t.fixedDeltaTime);
        prof.physicsMs += (realSeconds() - physicsStart) * 1000.0;
        t.inFixedStep = false;
    }
    prof.fixedSteps = steps;
    prof.fixedMs = lap();
    // At the step limit the backlog is dropped, otherwise one slow frame would make the following
    // ones slow as well. A slightly negative rest, left by the tolerance above, is kept.
    if (steps == kMaxFixedStepsPerFrame) t.fixedAccumulator = std::min(t.fixedAccumulator, 0.0);

    // 4. update
    flushStarts();
    callPhase(kUpdatePhase, &Component::update, Component::kQuietUpdate);

    // 5. routines
    resumeRoutines(false);

    // Covers update() and the routines resumed after it.
    prof.updateMs = lap();

    // 6. late update
    callPhase(kLatePhase, &Component::lateUpdate, Component::kQuietLate);
    prof.lateMs = lap();

    // 7. render
    for (EngineSystem* s : systems_) s->render();
    prof.renderMs = lap();

    // 8. end of frame
    resumeRoutines(true);
    for (EngineSystem* s : systems_) s->endFrame();

    // 9. destruction
    while (!pendingDestroy_.empty() || !pendingDestroyComponents_.empty()) {
        // Take the queue before working through it: an onDestroy() may queue more, which lands in
        // the emptied member and is handled by the next turn of the outer loop.
        auto objects = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        // An object may have died with its parent earlier in this loop. Its memory is still there
        // until reclaim(), so asking alive() is valid.
        for (SceneObject* o : objects)
            if (o->alive()) destroyImmediate(o);
        auto comps = std::move(pendingDestroyComponents_);
        pendingDestroyComponents_.clear();
        for (Component* c : comps)
            if (c->alive()) destroyImmediate(c);
    }
    reclaim();

    // 10. scene load
    if (asyncLoad_ && !asyncLoad_->isDone) {
        // The build itself is not spread over frames; the countdown only delays it. If
        // kAsyncLoadFrames were 4, progress would read 0.25, 0.5, 0.75 and then 1, and the scene
        // would be built below in that last step.
        if (--asyncLoad_->framesLeft <= 0) {
            asyncLoad_->progress = 1.0f;
            asyncLoad_->isDone = true;
            requestedScene_ = asyncLoad_->sceneName;
        } else {
            asyncLoad_->progress =
                1.0f - static_cast<float>(asyncLoad_->framesLeft) / kAsyncLoadFrames;
        }
    }
    if (!requestedScene_.empty()) {
        // Emptied before the load, so that a scene requested by the new scene's own callbacks is
        // kept for the next frame's end.
        std::string name = std::move(requestedScene_);
        requestedScene_.clear();
        performSceneLoad(name);
        reclaim();
    }
    prof.endMs = lap();
}

void Engine::flushStarts() {
    // Inactive or disabled components wait in the queue, often for a whole ride (the hidden
    // overlays): walk it only when something may have become ready.
    if (!startsDue_) return;
    // Cleared before the walk: a component enabled by some start() sets it again, so one the walk
    // has already passed gets its turn at the next flush.
    startsDue_ = false;
    // A start may create objects whose components join the queue; they start in this flush.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (!c->alive() || c->started_) continue;
        if (!c->isActiveAndEnabled()) continue;  // starts when it is first enabled
        c->started_ = true;
        c->start();
    }
    // Keep only those still waiting (disabled or inactive ones).
    std::erase_if(pendingStart_, [](Component* c) { return !c->alive() || c->started_; });
}

void Engine::callPhase(int phase, void (Component::*fn)(), uint8_t quiet) {
    // Components added during the walk join at the next phase. Those found to have nothing
    // to do in the phase leave its list afterwards.
    // Those found inactive or disabled leave it too, until they are active again.
    std::vector<Component*>& list = phaseLists_[phase];
    bool anyLeaving = false;
    // The position of the walk is kept in members because a callback may re-enable a component,
    // and restorePhases() then inserts into this very list and has to shift it.
    walkPhase_ = phase;
    walkEnd_ = list.size();
    for (walkIndex_ = 0; walkIndex_ < walkEnd_; ++walkIndex_) {
        Component* c = list[walkIndex_];
        // The bit is set by the default body itself. A class without update() is thus called once,
        // sets kQuietUpdate there, and is dropped from the update list by the next frame's walk.
        if (c->quietPhases_ & quiet) {
            anyLeaving = true;
            continue;
        }
        if (!c->isActiveAndEnabled()) {
            anyLeaving = true;
            continue;
        }
        // A component not started yet is passed over but keeps its place in the list.
        if (c->started_) (c->*fn)();
    }
    walkPhase_ = -1;
    if (!anyLeaving) return;
    const uint8_t bit = uint8_t(1u << phase);
    // The state is tested afresh, as callbacks later in the walk may have changed it. Quiet
    // components leave for good; inactive or disabled ones get their phase bit in parkedPhases_,
    // by which restorePhases() knows where to put them back.
    std::erase_if(list, [quiet, bit](Component* c) {
        if (c->quietPhases_ & quiet) return true;
        if (c->isActiveAndEnabled()) return false;
        c->parkedPhases_ |= bit;
        return true;
    });
}

void Engine::restorePhases(Component& c) {
    // Ends as soon as no bit is left, so a component that was not parked costs nothing here.
    for (int phase = 0; phase < kPhaseCount && c.parkedPhases_; ++phase) {
        const uint8_t bit = uint8_t(1u << phase);
        if (!(c.parkedPhases_ & bit)) continue;
        c.parkedPhases_ &= uint8_t(~bit);
        std::vector<Component*>& list = phaseLists_[phase];
        // The lists are sorted by attachOrder_, so a binary search finds the old place: with 3, 7
        // and 9 in the list, 5 goes back in at index 1.
        auto at = std::lower_bound(
            list.begin(), list.end(), c.attachOrder_,
            [](const Component* x, uint64_t order) { return x->attachOrder_ < order; });
        const size_t index = size_t(at - list.begin());
        list.insert(at, &c);
        // Back in the walk under way at its old place: called in it if the walk has not
        // passed that place yet, as it would have been had it never left.
        if (walkPhase_ == phase) {
            ++walkEnd_;
            // Inserting at or before the current index pushes the current component one place on,
            // so the index follows it. In the example, a walk standing on 9 (index 2) moves to 3
            // and leaves 5 for the next walk; one standing on 3 (index 0) stays and calls 5 next.
            if (index <= walkIndex_) ++walkIndex_;
        }
    }
}

// --- routines ----------------------------------------------------------------------------

RoutineHandle Engine::startRoutine(Component& owner, Routine routine) {
    // Only the object's activity counts: a disabled component may still start a routine.
    if (!routine.valid() || !owner.alive() || !owner.sceneObject().activeInHierarchy()) return {};
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutineId_++;
    entry->owner = &owner;
    entry->routine = std::move(routine);
    // Both must be set before the first resume, because resumeEntry() continues whatever handle
    // `leaf` holds.
    entry->routine.handle().promise().state = &entry->state;
    entry->state.leaf = entry->routine.handle();
    RoutineEntry& e = *entry;
    routines_.push_back(std::move(entry));
    // The routine's code up to its first wait runs inside this call, before the caller has the
    // handle.
    resumeEntry(e);
    return RoutineHandle{e.id};
}

void Engine::resumeEntry(RoutineEntry& e) {
    // A routine may start another from its own body, which nests this call, so the outer routine's
    // state is put back afterwards.
    RoutineState* saved = currentRoutineState();
    currentRoutineState() = &e.state;
    e.running = true;
    // None is not due in either pass of resumeRoutines(), so the routine comes up again only after
    // this run has recorded a new wait.
    e.state.wait = WaitKind::None;
    std::coroutine_handle<> h = e.state.leaf;
    h.resume();
    e.running = false;
    currentRoutineState() = saved;
    if (e.state.done) e.stopped = true;
}

void Engine::resumeRoutines(bool endOfFramePhase) {
    const uint64_t frame = time_.frameCount;
    // Decide what is due before resuming anything, so a routine that waits again from
    // inside this pass waits for a later one.
    std::vector<uint32_t>& due = dueRoutines_;
    due.clear();
    for (auto& e : routines_) {
        if (e->stopped) continue;
        const RoutineState& s = e->state;
        bool ready = false;
        // End-of-frame waits skip the frame test, so one begun during update() resumes at the end
        // of that same frame. The other kinds need a later frame: a wait recorded in frame 10 is
        // looked at from frame 11 on.
        if (endOfFramePhase) {
            ready = s.wait == WaitKind::EndOfFrame;
        } else if (s.frame < frame) {
            switch (s.wait) {
            case WaitKind::NextFrame:
                ready = true;
                break;
            // Measured in scaled time, so it stands still at time scale 0, while RealSeconds goes
            // on. The tiny margin absorbs rounding in the summed times.
            case WaitKind::Seconds:
                ready = time_.time + 1e-9 >= s.until;
                break;
            case WaitKind::RealSeconds:
                ready = time_.unscaledTime + 1e-9 >= s.until;
                break;
            case WaitKind::Until:
                // A missing predicate counts as fulfilled. A predicate must not start a routine,
                // because that would grow routines_ under this loop.
                ready = !s.predicate || s.predicate();
                break;
            default:
                break;
            }
        }
        if (ready) due.push_back(e->id);
    }
    for (uint32_t id : due) {
        // Entries may be appended while we resume; look each up by id.
        for (size_t i = 0; i < routines_.size(); ++i) {
            RoutineEntry& e = *routines_[i];
            if (e.id != id) continue;
            // A routine resumed earlier in this pass may have stopped this one.
            if (!e.stopped) resumeEntry(e);
            break;
        }
    }
    std::erase_if(routines_,
                  [](const std::unique_ptr<RoutineEntry>& e) { return e->stopped && !e->running; });
}

// Stopping only sets the flag; the entry is erased later by resumeRoutines() or reclaim(). A
// routine that stops itself therefore runs on to its next wait and is not resumed after it.
void Engine::stopRoutine(RoutineHandle handle) {
    for (auto& e : routines_)
        if (e->id == handle.id) e->stopped = true;
}

void Engine::stopRoutinesOf(const Component& owner) {
    for (auto& e : routines_)
        if (e->owner == &owner) e->stopped = true;
}

void Engine::stopRoutinesOfObject(const SceneObject& o) {
    // `stopped` is tested first because the owner pointer may be read only while the routine has
    // not stopped.
    for (auto& e : routines_)
        if (!e->stopped && &e->owner->sceneObject() == &o) e->stopped = true;
}

size_t Engine::routineCount() const {
    size_t n = 0;
    for (auto& e : routines_) n += e->stopped ? 0 : 1;
    return n;
}

// --- objects -----------------------------------------------------------------------------

SceneObject& Engine::createObject(std::string name, Transform* parent) {
    // A child joins its parent's scene, so what is created under a persistent object is persistent
    // too. Without a parent the object becomes a root of the active scene.
    Scene* scene = parent ? parent->sceneObject().scene() : &active_;
    auto obj = std::make_unique<SceneObject>(*this, scene, std::move(name));
    SceneObject& o = *obj;
    objects_.push_back(std::move(obj));
    if (parent) {
        o.parent_ = &parent->sceneObject();
        o.parent_->children_.push_back(&o);
        // Copying the parent's activity is enough here: the new object has no components yet that
        // would need callbacks.
        o.activeInHierarchy_ = o.parent_->activeInHierarchy_;
    } else {
        scene->roots.push_back(&o);
    }
    return o;
}

void Engine::onComponentAttached(Component& c) {
    components_.push_back(&c);
    // The number only grows and new components go to the end, which keeps the phase lists sorted
    // as restorePhases() needs them.
    c.attachOrder_ = ++attachCount_;
    for (auto& list : phaseLists_) list.push_back(&c);
    pendingStart_.push_back(&c);
    startsDue_ = true;
    if (building()) {
        c.inBuild_ = true;
        builtComponents_.push_back(&c);  // creation callbacks run when the build ends
        return;
    }
    // In an inactive object the component stays dormant until activateSubtree() reaches it.
    if (c.sceneObject().activeInHierarchy()) awakeAndEnable(c);
}

void Engine::awakeAndEnable(Component& c) {
    // Activation inside a build leaves the build's own components to its end.
    if (!c.alive() || c.inBuild_) return;
    if (!c.awoken_) {
        // Set before the call, so that an awake() which leads back here does not run a second
        // time.
        c.awoken_ = true;
        c.awake();
    }
    // Everything is checked again, since awake() may have destroyed or disabled the component or
    // deactivated its object.
    if (c.alive() && c.enabled_ && !c.enableCalled_ && c.sceneObject().activeInHierarchy()) {
        c.enableCalled_ = true;
        // The component may have been waiting in the start queue since long before, and
        // flushStarts() does not look there without this flag.
        startsDue_ = true;
        c.onEnable();
    }
}

void Engine::activateSubtree(SceneObject& root) {
    root.visit(false, [&](SceneObject& o) {
        // By index, as awake() and onEnable() may add components to the same object.
        for (size_t i = 0; i < o.components_.size(); ++i) {
            restorePhases(*o.components_[i]);
            awakeAndEnable(*o.components_[i]);
        }
        return true;
    });
}

// Routines stop before the object's onDisable() calls. The phase lists are left alone: callPhase()
// parks these components when it next meets them, and if they are active again by then they have
// simply kept their places.
void Engine::deactivateSubtree(SceneObject& root) {
    root.visit(false, [&](SceneObject& o) {
        stopRoutinesOfObject(o);
        for (size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            if (c.alive() && c.enableCalled_) {
                c.enableCalled_ = false;
                c.onDisable();
            }
        }
        return true;
    });
}

void Engine::setComponentEnabled(Component& c, bool enabled) {
    c.enabled_ = enabled;
    if (enabled) restorePhases(c);
    // In an inactive object only the flag and the lists change; the callbacks follow when the
    // object is activated.
    if (!c.sceneObject().activeInHierarchy() || !c.alive()) return;
    if (enabled) {
        awakeAndEnable(c);
    } else if (c.enableCalled_) {
        c.enableCalled_ = false;
        c.onDisable();
    }
}

// Batches nest: when a scene builder calls instantiate(), the inner call returns with the depth
// back at 1, and the scene's own batch later runs the callbacks for both.
void Engine::buildBatch(const std::function<void()>& build) {
    ++buildDepth_;
    size_t first = builtComponents_.size();
    build();
    --buildDepth_;
    if (buildDepth_ > 0) return;
    // Creation callbacks of everything the build attached, in the order it was attached:
    // builders make parents before children, so parents come first. Components added to
    // objects that existed before the build are included.
    std::vector<Component*> built(builtComponents_.begin() + static_cast<long>(first),
                                  builtComponents_.end());
    builtComponents_.clear();
    // All flags are cleared before the first callback, since awakeAndEnable() skips flagged
    // components: an awake() that activates another object of the build can then wake it at once,
    // and the loop below does not repeat it.
    for (Component* c : built) c->inBuild_ = false;
    for (Component* c : built)
        if (c->alive() && c->sceneObject().activeInHierarchy()) awakeAndEnable(*c);
}

// The object stays alive and keeps getting its calls until the destruction stage of step(). Null,
// dead or already queued objects are ignored.
void Engine::destroy(SceneObject* object) {
    if (!object || !object->alive() || object->destroyRequested_) return;
    object->destroyRequested_ = true;
    pendingDestroy_.push_back(object);
}

// The same component may be queued twice; step() checks alive() before destroying, so the second
// entry does nothing.
void Engine::destroy(Component* component) {
    if (!component || !component->alive()) return;
    pendingDestroyComponents_.push_back(component);
}

void Engine::detachFromParentOrScene(SceneObject& o) {
    if (o.parent_) {
        auto& siblings = o.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &o), siblings.end());
        o.parent_ = nullptr;
    } else if (o.scene_) {
        auto& roots = o.scene_->roots;
        roots.erase(std::remove(roots.begin(), roots.end(), &o), roots.end());
    }
}

// Callbacks run inside this call, but the memory stays until reclaim(). Detaching comes first, so
// the parent or scene no longer lists an object that is being torn down.
void Engine::destroyImmediate(SceneObject* object) {
    if (!object || !object->alive()) return;
    detachFromParentOrScene(*object);
    destroyTree(*object);
}

void Engine::destroyTree(SceneObject& o) {
    // Children first, last child first, so a parent's onDestroy sees none of them alive.
    stopRoutinesOfObject(o);
    // The list is read anew each turn, so children that callbacks add or remove meanwhile are
    // handled too.
    while (!o.children_.empty()) {
        SceneObject* c = o.children_.back();
        o.children_.pop_back();
        c->parent_ = nullptr;
        destroyTree(*c);
    }
    for (auto& c : o.components_) destroyComponentNow(*c);
    o.retire();
    componentsDirty_ = true;
    for (auto& owned : objects_)
        if (owned.get() == &o) {
            // Moving the owner out leaves a null slot in objects_, which reclaim() removes; until
            // then loops over objects_ have to test for null.
            graveyard_.push_back(std::move(owned));
            break;
        }
}

// Callbacks come before retire(), so they still see the component as alive. onDisable() answers an
// earlier onEnable() and onDestroy() an earlier awake(); a component that was never activated gets
// neither.
void Engine::destroyComponentNow(Component& c) {
    if (!c.alive()) return;
    stopRoutinesOf(c);
    if (c.enableCalled_) {
        c.enableCalled_ = false;
        c.onDisable();
    }
    if (c.awoken_) c.onDestroy();
    c.retire();
    componentsDirty_ = true;
}

void Engine::destroyImmediate(Component* component) {
    if (!component || !component->alive()) return;
    destroyComponentNow(*component);
    auto& list = component->sceneObject().components_;
    for (auto& owned : list)
        if (owned.get() == component) {
            // The graveyard keeps the component allocated, so one that destroys itself can still
            // return from its own method.
            componentGraveyard_.push_back(std::move(owned));
            break;
        }
    std::erase_if(list, [](const std::unique_ptr<Component>& p) { return !p; });
}

void Engine::reclaim() {
    // Frames in which nothing was destroyed skip the scans.
    if (!componentsDirty_) return;
    componentsDirty_ = false;
    // The lists of plain pointers are purged while the dead components can still be asked alive();
    // their memory goes last. After this, a pointer kept elsewhere to anything destroyed is
    // dangling.
    std::erase_if(components_, [](Component* c) { return !c->alive(); });
    for (auto& list : phaseLists_) std::erase_if(list, [](Component* c) { return !c->alive(); });
    std::erase_if(pendingStart_, [](Component* c) { return !c->alive(); });
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& p) { return !p; });
    // Routines owned by dead components were stopped; drop them before their owners go.
    std::erase_if(routines_,
                  [](const std::unique_ptr<RoutineEntry>& e) { return e->stopped && !e->running; });
    componentGraveyard_.clear();
    graveyard_.clear();
}

void Engine::dontDestroyOnLoad(SceneObject* object) {
    if (!object || !object->alive()) return;
    // Persistence applies to whole trees: given a child, its root moves with everything under it.
    if (object->parent_) object = &object->transform().root().sceneObject();
    if (object->scene_ == &persistent_) return;
    // This must come before scene_ is changed below, because detaching uses scene_ to find the
    // root list to remove the object from.
    detachFromParentOrScene(*object);
    persistent_.roots.push_back(object);
    // Inactive objects are included, so that no part of the tree still names the old scene.
    object->visit(true, [&](SceneObject& o) {
        o.scene_ = &persistent_;
        return true;
    });
}

// --- templates ---------------------------------------------------------------------------

void Engine::registerTemplate(std::string name, TemplateBuilder builder) {
    // Registering a name again replaces its builder.
    templates_[std::move(name)] = std::move(builder);
}

bool Engine::hasTemplate(std::string_view name) const {
    return templates_.find(name) != templates_.end();
}

SceneObject* Engine::instantiate(std::string_view name, Vec3 position, Quat rotation,
                                 Transform* parent) {
    auto it = templates_.find(name);
    if (it == templates_.end()) {
        logError("no object template named \"" + std::string(name) + "\"");
        return nullptr;
    }
    SceneObject* root = nullptr;
    buildBatch([&] {
        root = &it->second(*this);
        // Parent and placement are set within the batch, so awake() already finds the object where
        // it belongs.
        if (parent) root->transform().setParent(parent, false);
        root->transform().setPosition(position);
        root->transform().setRotation(rotation);
    });
    return root;
}

SceneObject* Engine::instantiate(std::string_view name) {
    auto it = templates_.find(name);
    if (it == templates_.end()) {
        logError("no object template named \"" + std::string(name) + "\"");
        return nullptr;
    }
    SceneObject* root = nullptr;
    // The root keeps the placement its builder gave it.
    buildBatch([&] { root = &it->second(*this); });
    return root;
}

// --- scenes ------------------------------------------------------------------------------

void Engine::registerScene(std::string name, SceneBuilder builder) {
    scenes_[std::move(name)] = std::move(builder);
}

bool Engine::hasScene(std::string_view name) const {
    return scenes_.find(name) != scenes_.end();
}

std::vector<std::string> Engine::sceneNames() const {
    std::vector<std::string> names;
    for (auto& [n, b] : scenes_) names.push_back(n);
    return names;
}

bool Engine::loadScene(std::string_view name) {
    if (!hasScene(name)) {
        logError("no scene named \"" + std::string(name) + "\"");
        return false;
    }
    // Only noted here; step() does the load at the frame's end, and if several are requested
    // before that, the last one wins.
    requestedScene_ = std::string(name);
    return true;
}

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(std::string_view name) {
    if (!hasScene(name)) {
        logError("no scene named \"" + std::string(name) + "\"");
        return nullptr;
    }
    // One load counts down at a time: a new call takes the place of the one before.
    asyncLoad_ = std::make_shared<SceneLoad>();
    asyncLoad_->sceneName = std::string(name);
    asyncLoad_->framesLeft = kAsyncLoadFrames;
    return asyncLoad_;
}

bool Engine::loadSceneNow(std::string_view name) {
    if (!hasScene(name)) {
        logError("no scene named \"" + std::string(name) + "\"");
        return false;
    }
    // The old scene is destroyed and freed before this returns, so it must not be called from a
    // callback of an object in that scene.
    performSceneLoad(std::string(name));
    reclaim();
    return true;
}

void Engine::performSceneLoad(const std::string& name) {
    // Systems hear of it first, while the old scene's objects are still alive.
    for (EngineSystem* s : systems_) s->sceneUnloading();
    // Last root first, on a copy. A callback may destroy other roots, hence the alive() test. The
    // persistent scene is not touched.
    auto roots = active_.roots;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        if ((*it)->alive()) destroyTree(**it);
    active_.roots.clear();
    active_.name = name;
    // The name must be registered; the public load calls check this with hasScene() beforehand.
    auto it = scenes_.find(name);
    buildBatch([&] { it->second(*this); });
}

// --- lookups -----------------------------------------------------------------------------

SceneObject* Engine::findWithTag(std::string_view tag) const {
    // Called every frame by riders of the player's bike: only active subtrees are walked, and
    // the walk stops at the first match.
    SceneObject* found = nullptr;
    // The persistent scene is searched first, so its object wins when both scenes hold the tag.
    for (const Scene* s : {&persistent_, &active_})
        for (size_t i = 0; i < s->roots.size() && !found; ++i) {
            SceneObject* r = s->roots[i];
            if (!r->alive()) continue;
            r->visit(false, [&](SceneObject& o) {
                if (o.alive() && o.tag() == tag) found = &o;
                return found == nullptr;
            });
        }
    return found;
}

std::vector<SceneObject*> Engine::findObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    forEachObject([&](SceneObject& o) {
        if (o.activeInHierarchy() && o.tag() == tag) out.push_back(&o);
    });
    return out;
}

SceneObject* Engine::find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        // "Canvas/Panel/Score" looks for a root "Canvas" and then for "Panel/Score" below it. If
        // several roots share the name, each is tried until one leads to an active object. Here
        // the active scene is searched first, unlike in the plain-name search.
        std::string_view first = nameOrPath.substr(0, nameOrPath.find('/'));
        for (const Scene* s : {&active_, &persistent_})
            for (SceneObject* r : s->roots)
                if (r->alive() && r->name() == first) {
                    Transform* t = r->transform().find(nameOrPath.substr(first.size() + 1));
                    if (t && t->sceneObject().activeInHierarchy()) return &t->sceneObject();
                }
        return nullptr;
    }
    SceneObject* found = nullptr;
    forEachObject([&](SceneObject& o) {
        // forEachObject() cannot be cut short, so `!found` is what keeps the first match.
        if (!found && o.activeInHierarchy() && o.name() == nameOrPath) found = &o;
    });
    return found;
}

namespace {
// The dump's name for `o` among its siblings: "Name", or "Name#k" for the k-th repeat.
std::string siblingName(const SceneObject& o, const std::vector<SceneObject*>& siblings) {
    // Siblings Cone, Tree, Cone, Cone give "Cone", "Tree", "Cone#2", "Cone#3". Dead siblings are
    // not counted, so the numbers can shift after a destruction.
    int index = 0, seen = 0;
    for (SceneObject* s : siblings) {
        if (!s->alive() || s->name() != o.name()) continue;
        ++seen;
        if (s == &o) index = seen;
    }
    return index <= 1 ? o.name() : o.name() + "#" + std::to_string(index);
}
}  // namespace

std::string Engine::pathOf(const SceneObject& object) const {
    std::string path;
    // Climbs from the object to its root, putting each part in front; a root is numbered among the
    // roots of its scene.
    for (const SceneObject* o = &object; o; o = o->parent()) {
        const auto& siblings = o->parent() ? o->parent()->children() : o->scene()->roots;
        std::string part = siblingName(*o, siblings);
        path = path.empty() ? part : part + "/" + path;
    }
    return path;
}

SceneObject* Engine::findByPath(std::string_view path) const {
    SceneObject* found = nullptr;
    // Inactive objects are found too. A path is built for each object until one matches, which is
    // costly in a large scene.
    forEachObject([&](SceneObject& o) {
        if (!found && pathOf(o) == path) found = &o;
    });
    return found;
}

void Engine::forEachObject(const std::function<void(SceneObject&)>& fn) const {
    for (const Scene* s : {&persistent_, &active_})
        for (size_t i = 0; i < s->roots.size(); ++i) {
            SceneObject* r = s->roots[i];
            if (!r->alive()) continue;
            r->visit(true, [&](SceneObject& o) {
                if (o.alive()) fn(o);
                return true;
            });
        }
}

size_t Engine::objectCount() const {
    size_t n = 0;
    for (auto& o : objects_) n += (o && o->alive()) ? 1 : 0;
    return n;
}

nlohmann::json Engine::dumpObjects() const {
    nlohmann::json list = nlohmann::json::array();
    forEachObject([&](SceneObject& o) {
        nlohmann::json j;
        j["path"] = pathOf(o);
        j["tag"] = o.tag();
        j["active"] = o.activeSelf();
        j["activeInHierarchy"] = o.activeInHierarchy();
        Vec3 p = o.transform().position();
        j["position"] = {p.x, p.y, p.z};
        Vec3 e = o.transform().eulerAngles();
        j["rotation"] = {e.x, e.y, e.z};
        nlohmann::json comps = nlohmann::json::array();
        for (auto& c : o.components()) {
            if (!c->alive()) continue;
            // Begun as an empty object, so a component that writes no fields shows {} and not
            // null.
            nlohmann::json fields = nlohmann::json::object();
            c->dumpFields(fields);
            comps.push_back({{"type", std::string(c->typeName())},
                             {"enabled", c->enabled()},
                             {"fields", std::move(fields)}});
        }
        j["components"] = std::move(comps);
        list.push_back(std::move(j));
    });
    return list;
}

}  // namespace ot
