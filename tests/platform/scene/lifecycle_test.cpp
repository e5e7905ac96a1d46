// The engine's lifecycle and frame order, observed through a probe that records every call.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/scene/engine.h"

namespace ot {
namespace {

// Checks when the engine calls a component's creation, frame and teardown callbacks, and how
// lookups, weak handles, scene loads and the per-phase walks follow objects as they appear, switch
// off and go. Probe components append to one global log that the fixture empties before each test.
// The fixture tests set up objects, usually clear the log, step the engine by a chosen frame time
// and compare the whole log, so a missing or extra call fails as surely as a misplaced one. The
// later tests without the fixture build their own engine and, where they record calls, write to a
// local vector.
std::vector<std::string> g_log;

// Logs each callback as label and name joined by a colon. The label is read at the moment of the
// call, so a probe renamed after addComponent returns has already logged its creation as "p:awake"
// and "p:enable", unless a build held creation back.
class Probe : public Component {
  public:
    OT_COMPONENT(Probe)
    std::string label = "p";
    // Extra work for a test to run inside the update phase, after the update itself is logged.
    // Left empty it is skipped, since calling an empty std::function throws.
    std::function<void()> onUpdate;
    void awake() override { rec("awake"); }
    void onEnable() override { rec("enable"); }
    void start() override { rec("start"); }
    void fixedUpdate() override { rec("fixed"); }
    void update() override {
        rec("update");
        if (onUpdate) onUpdate();
    }
    void lateUpdate() override { rec("late"); }
    void onDisable() override { rec("disable"); }
    void onDestroy() override { rec("destroy"); }
    void rec(const char* what) { g_log.push_back(label + ":" + what); }
};

class Lifecycle : public ::testing::Test {
  protected:
    void SetUp() override { g_log.clear(); }
    Engine engine;
};

TEST_F(Lifecycle, FirstFrameRunsCreationStartFixedUpdateLateInOrder) {
    SceneObject& o = engine.createObject("o");
    o.addComponent<Probe>();
    // Outside a build, awake and enable run inside addComponent, before any step.
    EXPECT_EQ(g_log, (std::vector<std::string>{"p:awake", "p:enable"}));
    g_log.clear();
    engine.step(0.02f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"p:start", "p:fixed", "p:update", "p:late"}));
}

TEST_F(Lifecycle, BuildHoldsCreationUntilFieldsAreSet) {
    std::string seenAtAwake;
    struct Configured : Component {
        OT_COMPONENT(Configured)
        std::string value = "default";
        std::string* seen = nullptr;
        // Dereferences a pointer the template sets only after addComponent returns, so a creation
        // call made too early would hit null instead of just reading "default".
        void awake() override { *seen = value; }
    };
    engine.registerTemplate("thing", [&](Engine& e) -> SceneObject& {
        SceneObject& o = e.createObject("thing");
        auto& c = o.addComponent<Configured>();
        c.seen = &seenAtAwake;
        c.value = "set by template";
        return o;
    });
    SceneObject* o = engine.instantiate("thing", {1, 2, 3}, identityQuat());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(seenAtAwake, "set by template");
    EXPECT_EQ(o->transform().position(), Vec3(1, 2, 3));
    // An unregistered template name gives null, not an empty object.
    EXPECT_EQ(engine.instantiate("nothing", {}, identityQuat()), nullptr);
}

TEST_F(Lifecycle, ObjectCreatedDuringUpdateStartsBeforeItsFirstUpdate) {
    SceneObject& spawner = engine.createObject("spawner");
    auto& p = spawner.addComponent<Probe>();
    bool spawned = false;
    p.onUpdate = [&] {
        // Update runs in both frames. Without this guard the second frame would spawn another
        // child, and its awake and enable would land in the log compared below.
        if (spawned) return;
        spawned = true;
        auto& child = engine.createObject("child").addComponent<Probe>();
        child.label = "c";
    };
    engine.step(0.02f);
    g_log.clear();
    engine.step(0.02f);
    // The child was created (awake, enable) during frame 1's update, and starts at frame 2.
    EXPECT_EQ(g_log, (std::vector<std::string>{"c:start", "p:fixed", "c:fixed", "p:update",
                                               "c:update", "p:late", "c:late"}));
}

// Activity is inherited: the child is itself never switched off, yet its probe stays silent under
// an inactive parent, even across a frame. Activating the parent then runs awake and enable within
// setActive, with no step needed, and deactivating it runs disable just as directly.
TEST_F(Lifecycle, InactiveObjectAwakesAtFirstActivation) {
    SceneObject& parent = engine.createObject("parent");
    parent.setActive(false);
    SceneObject& child = engine.createObject("child", &parent.transform());
    child.addComponent<Probe>();
    engine.step(0.02f);
    EXPECT_TRUE(g_log.empty());
    parent.setActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"p:awake", "p:enable"}));
    parent.setActive(false);
    EXPECT_EQ(g_log.back(), "p:disable");
}

TEST_F(Lifecycle, NoFixedStepsAtTimeScaleZero) {
    engine.createObject("o").addComponent<Probe>();
    // Gets start out of the way at normal time scale, so the log below holds only what a frozen
    // frame calls.
    engine.step(0.02f);
    engine.time().timeScale = 0;
    g_log.clear();
    engine.step(0.02f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"p:update", "p:late"}));
}

TEST_F(Lifecycle, DestroyAtEndOfFrameVersusAtOnce) {
    SceneObject& a = engine.createObject("a");
    a.addComponent<Probe>().label = "a";
    SceneObject& b = engine.createObject("b");
    b.addComponent<Probe>().label = "b";
    // The handles are taken while both objects live. After destruction the references a and b
    // dangle, so the later checks go through ra and rb only.
    Ref<SceneObject> ra(&a), rb(&b);
    engine.step(0.02f);
    g_log.clear();
    engine.destroy(&a);
    EXPECT_TRUE(ra);  // still there until the frame ends
    engine.destroyImmediate(&b);
    EXPECT_FALSE(rb);
    EXPECT_EQ(g_log, (std::vector<std::string>{"b:disable", "b:destroy"}));
    g_log.clear();
    engine.step(0.02f);
    EXPECT_FALSE(ra);
    // An object marked for destruction still gets its whole frame, fixed update included, and only
    // then disable and destroy.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:fixed", "a:update", "a:late", "a:disable",
                                               "a:destroy"}));
    EXPECT_EQ(engine.objectCount(), 0u);
}

// A handle has to tell the component it was made for from a later one in the same place. If it
// checked only that its slot is occupied, it would return b's probe whenever the slot is reused.
TEST_F(Lifecycle, WeakHandleToDestroyedComponentReadsAbsentEvenWhenSlotIsReused) {
    SceneObject& a = engine.createObject("a");
    Ref<Probe> ref(&a.addComponent<Probe>());
    engine.destroyImmediate(&a);
    engine.step(0.02f);
    SceneObject& b = engine.createObject("b");
    b.addComponent<Probe>();  // may reuse the freed slot
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.get(), nullptr);
}

TEST_F(Lifecycle, WeakHandlesFindTheirObjectsWhileTheRegistryGrows) {
    // Enough objects that the registry's slots move many times over.
    std::vector<SceneObject*> objects;
    std::vector<Ref<SceneObject>> refs;
    for (int i = 0; i < 5000; ++i) {
        objects.push_back(&engine.createObject("o"));
        refs.emplace_back(objects.back());
    }
    for (size_t i = 0; i < objects.size(); ++i) ASSERT_EQ(refs[i].get(), objects[i]) << i;
    // Destroys the even indices, 2500 of the 5000 objects, leaving gaps between live neighbours.
    for (size_t i = 0; i < objects.size(); i += 2) engine.destroyImmediate(objects[i]);
    // Even handles must read null and odd ones still give their own object: index 0 is null, index
    // 1 is objects[1]. The stale even pointers in objects are never used here.
    for (size_t i = 0; i < objects.size(); ++i)
        ASSERT_EQ(refs[i].get(), i % 2 ? objects[i] : nullptr) << i;
}

TEST_F(Lifecycle, SceneLoadReplacesSceneWhileSurvivorsStay) {
    engine.registerScene("One", [](Engine& e) { e.createObject("inOne").addComponent<Probe>(); });
    engine.registerScene("Two", [](Engine& e) { e.createObject("inTwo"); });
    ASSERT_TRUE(engine.loadSceneNow("One"));
    SceneObject& keeper = engine.createObject("keeper");
    // Exempts keeper from the replacement below; inOne, created by the scene itself, goes with it.
    engine.dontDestroyOnLoad(&keeper);
    engine.step(0.02f);
    engine.loadScene("Two");
    EXPECT_EQ(engine.activeSceneName(), "One");  // replaced at the end of the frame
    engine.step(0.02f);
    EXPECT_EQ(engine.activeSceneName(), "Two");
    EXPECT_EQ(engine.find("inOne"), nullptr);
    EXPECT_NE(engine.find("inTwo"), nullptr);
    EXPECT_NE(engine.find("keeper"), nullptr);
    // Only inOne carries a probe, so the last entry shows that the old scene's components got
    // their destroy call and were not merely dropped from lookup.
    EXPECT_EQ(g_log.back(), "p:destroy");
}

TEST_F(Lifecycle, AsyncLoadReportsProgressThenReplaces) {
    engine.registerScene("A", [](Engine& e) { e.createObject("a"); });
    engine.registerScene("B", [](Engine& e) { e.createObject("b"); });
    engine.loadSceneNow("A");
    auto load = engine.loadSceneAsync("B");
    ASSERT_TRUE(load);
    // Below any valid progress, so the first comparison passes even at 0; after that progress may
    // stall but not fall.
    float last = -1;
    int frames = 0;
    // The frame cap turns a load that never finishes into a failed check instead of a hang.
    while (!load->isDone && frames < 100) {
        engine.step(0.02f);
        EXPECT_GE(load->progress, last);
        last = load->progress;
        ++frames;
    }
    EXPECT_TRUE(load->isDone);
    EXPECT_EQ(engine.activeSceneName(), "B");
    // An unregistered scene yields an empty handle, so callers must test it before reading
    // progress.
    EXPECT_FALSE(engine.loadSceneAsync("C"));
}

TEST_F(Lifecycle, LookupsSeeActiveObjectsOnly) {
    SceneObject& a = engine.createObject("car");
    a.setTag("Traffic Car");
    a.addComponent<Probe>();
    SceneObject& b = engine.createObject("car");
    b.setTag("Traffic Car");
    b.setActive(false);
    EXPECT_EQ(engine.findObjectsWithTag("Traffic Car").size(), 1u);
    EXPECT_EQ(engine.findObjectOfType<Probe>(), a.getComponent<Probe>());
    // The second sibling of the same name gets "#2", which keeps paths unique. Paths reach b
    // although it is inactive, while the tag lookup above counts only a.
    EXPECT_EQ(engine.pathOf(b), "car#2");
    EXPECT_EQ(engine.findByPath("car#2"), &b);
    SceneObject& child = engine.createObject("wheel", &a.transform());
    EXPECT_EQ(engine.pathOf(child), "car/wheel");
    EXPECT_EQ(engine.find("car/wheel"), &child);
    EXPECT_EQ(child.getComponentInParent<Probe>(), a.getComponent<Probe>());
}

}  // namespace
}  // namespace ot

namespace ot {
namespace {

TEST_F(Lifecycle, BuildAddingToAnExistingObjectStillRunsCreation) {
    SceneObject& existing = engine.createObject("existing");
    // The object is already live, so a plain addComponent would run awake at once and log it as
    // "p". The batch holds creation until the callback returns, when both labels are set, then
    // runs it component by component in the order they were added.
    engine.buildBatch([&] {
        existing.addComponent<Probe>().label = "old";
        engine.createObject("child", &existing.transform()).addComponent<Probe>().label = "new";
        EXPECT_TRUE(g_log.empty());
    });
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"old:awake", "old:enable", "new:awake", "new:enable"}));
}

}  // namespace
}  // namespace ot

namespace ot {
namespace {

// Lookups by class, by each of the three ways a class can be told: a declared base, a base
// without the declaration, and a final class.
struct Vehicle : Component {
    OT_COMPONENT_BASE(Vehicle, Component)
};
struct Car : Vehicle {  // derived from, declares nothing of its own
    OT_COMPONENT(Car)
};
// Two levels below Vehicle, so a lookup by Vehicle has to see through Car, which makes no base
// declaration.
struct Van final : Car {
    OT_COMPONENT(Van)
};
struct Lorry final : Vehicle {
    OT_COMPONENT(Lorry)
};
struct Sign final : Component {
    OT_COMPONENT(Sign)
};

TEST(ComponentLookup, EachClassFindsItselfAndWhatDerivesFromIt) {
    Engine engine;
    SceneObject& van = engine.createObject("van");
    // Added before the Van, so the lookups by Vehicle and Car must pass over an unrelated
    // component rather than take the first one.
    van.addComponent<Sign>();
    Van& v = van.addComponent<Van>();
    SceneObject& lorry = engine.createObject("lorry");
    Lorry& l = lorry.addComponent<Lorry>();
    SceneObject& sign = engine.createObject("sign");
    Sign& s = sign.addComponent<Sign>();

    EXPECT_EQ(van.getComponent<Vehicle>(), &v);
    EXPECT_EQ(van.getComponent<Car>(), &v);
    EXPECT_EQ(van.getComponent<Van>(), &v);
    EXPECT_EQ(van.getComponent<Lorry>(), nullptr);
    EXPECT_EQ(lorry.getComponent<Vehicle>(), &l);
    EXPECT_EQ(lorry.getComponent<Car>(), nullptr);
    EXPECT_EQ(lorry.getComponent<Van>(), nullptr);
    EXPECT_EQ(sign.getComponent<Vehicle>(), nullptr);
    EXPECT_EQ(sign.getComponent<Sign>(), &s);
    EXPECT_EQ(van.getComponents<Component>().size(), 2u);
    // Counts across objects: the van and the lorry here, and below the signs on van and sign.
    EXPECT_EQ(engine.findObjectsOfType<Vehicle>().size(), 2u);
    EXPECT_EQ(engine.findObjectsOfType<Sign>().size(), 2u);
}

}  // namespace
}  // namespace ot

namespace ot {
namespace {

// Phases a class does nothing in drop out of the walk; the ones it does stay, in order.
TEST(PhaseWalk, OnlyThePhasesAClassFillsAreCalledEveryFrame) {
    std::vector<std::string> calls;
    struct LateOnly : Component {
        OT_COMPONENT(LateOnly)
        std::vector<std::string>* calls = nullptr;
        void lateUpdate() override { calls->push_back("late"); }
    };
    struct UpdateOnly : Component {
        OT_COMPONENT(UpdateOnly)
        std::vector<std::string>* calls = nullptr;
        void update() override { calls->push_back("update"); }
    };
    Engine engine;
    SceneObject& o = engine.createObject("o");
    // LateOnly is added first, yet "update" leads each frame: a phase runs over all components
    // before the next phase begins.
    o.addComponent<LateOnly>().calls = &calls;
    o.addComponent<UpdateOnly>().calls = &calls;
    for (int frame = 0; frame < 3; ++frame) engine.step(0.02f);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"update", "late", "update", "late", "update", "late"}));
    // Disabled and enabled again, it is still walked.
    o.getComponent<LateOnly>()->setEnabled(false);
    calls.clear();
    engine.step(0.02f);
    o.getComponent<LateOnly>()->setEnabled(true);
    engine.step(0.02f);
    // The first "update" is the frame with LateOnly disabled; the other two entries are the frame
    // after it was enabled again.
    EXPECT_EQ(calls, (std::vector<std::string>{"update", "update", "late"}));
}

// Components of inactive objects leave the walk while they wait (pooled cars) and come back
// at their old place in it: between frames, in the middle of a walk from an earlier component
// (called in that walk) or from a later one (called from the next), and under a parent.
TEST(PhaseWalk, ComponentsBackFromInactivityKeepTheirPlace) {
    struct Logger : Component {
        OT_COMPONENT(Logger)
        std::vector<std::string>* calls = nullptr;
        std::function<void()> then;
        void update() override {
            calls->push_back(sceneObject().name());
            // Runs after this object's name is logged, so a reactivation happens with the walk
            // standing exactly at this component.
            if (then) then();
        }
    };
    struct Case {
        const char* name;
        const char* parked;  // deactivated for a frame, then brought back
        const char* by;      // whose update brings it back; none: between frames
        // Names expected in the frame that brings the object back, and in the one after.
        std::vector<std::string> frame, next;
    };
    const std::vector<std::string> all{"a", "b", "c", "d"};
    const Case cases[] = {
        {"between frames", "b", nullptr, all, all},
        {"by an earlier one", "c", "a", all, all},
        {"by a later one", "b", "d", {"a", "c", "d"}, all},
        {"its parent", "p", nullptr, all, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> calls;
        Engine engine;
        std::map<std::string, SceneObject*> objects;
        for (const std::string& name : all) {
            // Only c gets a parent, p, which has no Logger. Parking p therefore silences c through
            // the hierarchy, and p itself never shows in the log.
            SceneObject* parent = name == "c" ? objects["p"] = &engine.createObject("p") : nullptr;
            SceneObject& o = engine.createObject(name, parent ? &parent->transform() : nullptr);
            o.addComponent<Logger>().calls = &calls;
            objects[name] = &o;
        }
        SceneObject& parked = *objects[c.parked];
        engine.step(0.02f);
        parked.setActive(false);
        // Frames spent parked, so the walk really runs without the object before it returns.
        engine.step(0.02f);
        engine.step(0.02f);
        // The hook stays set, so the next frame activates an already active object, which must
        // neither repeat nor move its entry.
        if (c.by)
            objects[c.by]->getComponent<Logger>()->then = [&] { parked.setActive(true); };
        else
            parked.setActive(true);
        calls.clear();
        engine.step(0.02f);
        EXPECT_EQ(calls, c.frame);
        calls.clear();
        engine.step(0.02f);
        EXPECT_EQ(calls, c.next);
    }
}

}  // namespace
}  // namespace ot
