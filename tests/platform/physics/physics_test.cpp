// The physics world through the real engine: drag, triggers, collisions, rays, constraints.
// Each test is a small scene stepped at the game's fixed step of 0.02 s.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/alloc_counter.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"

namespace ot {
namespace {

constexpr float kStep = 0.02f;

// Records every physics callback its object receives as "label event other".
class Recorder : public Component {
  public:
    OT_COMPONENT(Recorder)
    std::vector<std::string>* log = nullptr;
    std::string label;
    std::vector<Collision> enters;  // the Collision of every collision start
    std::function<void(const Collision&)> whenCollisionEnters;
    std::function<void(Collider&)> whenTriggerEnters;

    void onTriggerEnter(Collider& o) override {
        rec("trigger-enter", o.sceneObject());
        if (whenTriggerEnters) whenTriggerEnters(o);
    }
    void onTriggerExit(Collider& o) override { rec("trigger-exit", o.sceneObject()); }
    void onCollisionEnter(const Collision& c) override {
        rec("collision-enter", *c.sceneObject);
        enters.push_back(c);
        if (whenCollisionEnters) whenCollisionEnters(c);
    }
    void onCollisionStay(const Collision& c) override { rec("collision-stay", *c.sceneObject); }
    void onCollisionExit(const Collision& c) override { rec("collision-exit", *c.sceneObject); }

  private:
    void rec(const char* what, const SceneObject& other) {
        log->push_back(label + " " + what + " " + other.name());
    }
};

// Adds a constant force every fixed step.
class Pusher : public Component {
  public:
    OT_COMPONENT(Pusher)
    Vec3 force{0, 0, 0};
    void fixedUpdate() override { getComponent<Rigidbody>()->addForce(force); }
};

// Moves its object by a fixed offset every fixed step (for kinematic bodies).
class Mover : public Component {
  public:
    OT_COMPONENT(Mover)
    Vec3 perStep{0, 0, 0};
    void fixedUpdate() override { transform().translate(perStep, Space::World); }
};

// Runs of repeated lines collapse to one, so stays do not swamp an order check.
std::vector<std::string> collapsed(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const auto& l : log)
        if (out.empty() || out.back() != l) out.push_back(l);
    return out;
}

int countOf(const std::vector<std::string>& log, const std::string& line) {
    return int(std::count(log.begin(), log.end(), line));
}

class PhysicsTest : public ::testing::Test {
  protected:
    PhysicsTest() { engine.addSystem(&physics); }

    // A named object with a box collider and a recorder. It is activated once the fields are
    // set, so the collider registers with them.
    SceneObject& box(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false,
                     SceneObject* parent = nullptr) {
        SceneObject& o = engine.createObject(name, parent ? &parent->transform() : nullptr);
        o.setActive(false);
        o.transform().setPosition(pos);
        auto& c = o.addComponent<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        auto& r = o.addComponent<Recorder>();
        r.log = &log;
        r.label = name;
        o.setActive(true);
        return o;
    }

    // A body added to a live object: it registers at once and its fields are taken up by
    // the next step.
    Rigidbody& body(SceneObject& o, float mass = 1, bool gravity = false) {
        Rigidbody& rb = o.addComponent<Rigidbody>();
        rb.mass = mass;
        rb.useGravity = gravity;
        rb.angularDrag = 0;
        return rb;
    }

    void steps(int n) {
        for (int i = 0; i < n; ++i) engine.step(kStep);
    }

    Engine engine;
    PhysicsWorld physics{engine};
    std::vector<std::string> log;
};

// --- drag --------------------------------------------------------------------------------

TEST_F(PhysicsTest, ConstantForceUnderDragSettlesAtTerminalSpeed) {
    struct Case {
        float mass, drag, force;
    };
    for (Case c : {Case{1, 1, 10}, Case{250, 0.5f, 20000}, Case{2, 4, 3}}) {
        SceneObject& o = engine.createObject("pushed");
        Rigidbody& rb = body(o, c.mass);
        rb.drag = c.drag;
        o.addComponent<Pusher>().force = {0, 0, c.force};
        // One step follows the law exactly: v = (F/m dt) / (1 + drag dt).
        steps(1);
        EXPECT_NEAR(rb.velocity().z, c.force / c.mass * kStep / (1 + c.drag * kStep), 1e-4f);
        steps(int(20 / c.drag / kStep));  // twenty time constants
        float terminal = c.force / (c.mass * c.drag);
        EXPECT_NEAR(rb.velocity().z, terminal, terminal * 1e-3f) << c.mass << " " << c.drag;
        EXPECT_FLOAT_EQ(rb.velocity().x, 0);
        engine.destroyImmediate(&o);
    }
}

TEST_F(PhysicsTest, VelocityAndPoseWrittenBetweenStepsAreTakenUp) {
    SceneObject& o = box("bike", {0, 0, 0}, {1, 1, 2});
    Rigidbody& rb = body(o);
    rb.setVelocity({0, 0, 10});
    steps(1);
    EXPECT_NEAR(o.transform().position().z, 0.2f, 1e-4f);
    // A teleport, as a revive does, and a new velocity.
    o.transform().setPosition({5, 1, 100});
    rb.setVelocity({-1, 0, 0});
    steps(1);
    EXPECT_NEAR(o.transform().position().x, 4.98f, 1e-4f);
    EXPECT_NEAR(o.transform().position().z, 100.0f, 1e-4f);
}

// --- triggers ----------------------------------------------------------------------------

TEST_F(PhysicsTest, FastBodyThroughThinTriggerEntersAndLeavesOnce) {
    // Up to 12 units per step against a trigger 0.2 deep and a body 1 deep.
    for (float speed : {10.0f, 100.0f, 250.0f, 600.0f}) {
        log.clear();
        SceneObject& gate = box("gate", {0, 0, 51.3f}, {6, 4, 0.2f}, true);
        SceneObject& bike = box("bike", {0, 0, 0}, {1, 1, 1});
        body(bike).setVelocity({0, 0, speed});
        steps(int(100 / (speed * kStep)) + 2);
        EXPECT_EQ(log,
                  (std::vector<std::string>{"gate trigger-enter bike", "bike trigger-enter gate",
                                            "gate trigger-exit bike", "bike trigger-exit gate"}))
            << "at " << speed;
        engine.destroyImmediate(&gate);
        engine.destroyImmediate(&bike);
    }
}

TEST_F(PhysicsTest, BodyInsideTriggerStaysEnteredUntilItLeaves) {
    box("zone", {0, 0, 10}, {4, 4, 10}, true);
    SceneObject& car = box("car", {0, 0, 0}, {1, 1, 1});
    body(car).setVelocity({0, 0, 5});  // 0.1 a step: about 100 steps inside
    steps(60);
    EXPECT_EQ(log, (std::vector<std::string>{"zone trigger-enter car", "car trigger-enter zone"}));
    steps(100);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2], "zone trigger-exit car");
}

TEST_F(PhysicsTest, TeleportAcrossTriggerDoesNotSweep) {
    box("gate", {0, 0, 5}, {6, 4, 0.2f}, true);
    SceneObject& bike = box("bike", {0, 0, 0}, {1, 1, 1});
    body(bike);
    steps(1);
    bike.transform().setPosition({0, 0, 10});
    steps(2);
    EXPECT_TRUE(log.empty());
}

// A body's box off its centre is found where the body's turn, the box's size or its place on
// the body puts it, however many steps the body had moved without turning before.
TEST_F(PhysicsTest, TriggersFollowABodysBoxesWhenItTurnsOrTheyChange) {
    struct Case {
        const char* name;
        std::function<void(SceneObject& car, SceneObject& nose)> change;
    };
    const Case cases[] = {
        {"the body turns a quarter",
         [](SceneObject& car, SceneObject&) {
             car.transform().setRotation(glm::angleAxis(glm::radians(90.0f), Vec3{0, 1, 0}));
         }},
        {"the box grows",
         [](SceneObject&, SceneObject& nose) {
             nose.getComponent<BoxCollider>()->size = {7, 1, 9};
         }},
        {"the box moves on the body",
         [](SceneObject&, SceneObject& nose) {
             nose.transform().setLocalPosition({4, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        SceneObject& zone = box("zone", {3, 0, 0}, {2, 4, 4}, true);
        SceneObject& car = engine.createObject("car");
        car.transform().setPosition({0, 0, -1});
        body(car).setVelocity({0, 0, 1});  // moves along z without turning
        SceneObject& nose = box("nose", {0, 0, 3}, {1, 1, 1}, false, &car);
        steps(50);
        EXPECT_EQ(countOf(log, "zone trigger-enter nose"), 0);
        c.change(car, nose);
        steps(2);
        EXPECT_EQ(countOf(log, "zone trigger-enter nose"), 1);
        engine.destroyImmediate(&zone);
        engine.destroyImmediate(&car);
    }
}

TEST_F(PhysicsTest, TriggerOnChildReportsToChildAndBodyObject) {
    // A car with an overtake trigger on a child passes a resting bike.
    SceneObject& car = box("car", {3, 0, 0}, {2, 1, 4});
    body(car).setVelocity({0, 0, 20});
    box("overtake", {3, 0, -3}, {6, 2, 1}, true, &car);
    SceneObject& bike = box("bike", {0, 0, 10}, {1, 1, 1});
    body(bike);
    // Static trigger against static solid, and trigger against trigger: never.
    box("checkpoint", {20, 0, 0}, {4, 4, 1}, true);
    box("wall", {20, 0, 0}, {1, 1, 1});
    box("zone", {3, 0, 20}, {3, 3, 3}, true);
    steps(60);
    auto l = collapsed(log);
    EXPECT_EQ(countOf(l, "overtake trigger-enter bike"), 1);
    EXPECT_EQ(countOf(l, "car trigger-enter bike"), 1);  // the body's object hears it too
    EXPECT_EQ(countOf(l, "bike trigger-enter overtake"), 1);
    EXPECT_EQ(countOf(l, "overtake trigger-exit bike"), 1);
    EXPECT_EQ(countOf(l, "car trigger-exit bike"), 1);
    for (const auto& line : l) {
        EXPECT_EQ(line.find("checkpoint"), std::string::npos) << line;
        EXPECT_EQ(line.find("overtake trigger-enter zone"), std::string::npos) << line;
        EXPECT_EQ(line.find("overtake trigger-enter car"), std::string::npos) << line;  // own body
    }
    EXPECT_EQ(countOf(l, "car trigger-enter zone"), 1);  // the car's solid box meets the zone
}

TEST_F(PhysicsTest, RemovedColliderReportsNothingButTheOtherSideLeaves) {
    struct Case {
        const char* how;
        std::function<void(Engine&, SceneObject&)> remove;
    };
    for (const Case& c :
         {Case{"destroyed", [](Engine&e, SceneObject&o) { e.destroyImmediate(&o); }},
          Case{"deactivated", [](Engine&, SceneObject&o) { o.setActive(false); }},
          Case{"disabled",
               [](Engine&, SceneObject&o) { o.getComponent<BoxCollider>()->setEnabled(false); }}}) {
        log.clear();
        SceneObject& zone = box("zone", {0, 0, 0}, {4, 4, 4}, true);
        SceneObject& floor = box("floor", {0, -1, 0}, {10, 1, 10});
        SceneObject& car = box("car", {0, 0, 0}, {1, 1, 1});
        body(car, 1, true);
        Ref<SceneObject> carRef(&car);  // a destroyed car's memory goes at the frame's end
        steps(5);
        log.clear();
        c.remove(engine, car);
        EXPECT_EQ(log,
                  (std::vector<std::string>{"zone trigger-exit car", "floor collision-exit car"}))
            << c.how;
        log.clear();
        steps(3);
        EXPECT_TRUE(log.empty()) << c.how;
        engine.destroyImmediate(&zone);
        engine.destroyImmediate(&floor);
        if (carRef) engine.destroyImmediate(carRef.get());
    }
}

TEST_F(PhysicsTest, ColliderDestroyedInsideCallbackStopsReportingMidWalk) {
    SceneObject& gate = box("gate", {0, 0, 1}, {6, 4, 1}, true);
    SceneObject& bike = box("bike", {0, 0, 0}, {1, 1, 1});
    body(bike).setVelocity({0, 0, 10});
    // The gate removes itself on its first enter: the bike hears neither enter nor exit.
    gate.getComponent<Recorder>()->whenTriggerEnters = [&](Collider&) {
        engine.destroyImmediate(&gate);
    };
    steps(10);
    EXPECT_EQ(log, (std::vector<std::string>{"gate trigger-enter bike"}));
}

// --- collisions --------------------------------------------------------------------------

TEST_F(PhysicsTest, CollisionStartStayEndInOrderWithApproachVelocity) {
    struct Case {
        const char* name;
        Vec3 wallAt, wallSize, wallVelocity;  // a moving wall is a heavy body
        Vec3 bikeVelocity, bounce;            // the bike's velocity set on contact
        Vec3 normal;                          // from the wall toward the bike
    };
    for (const Case& c : {
             Case{"head-on into a wall",
                  {0, 0, 3},
                  {20, 4, 1},
                  {},
                  {0, 0, 10},
                  {0, 0, -10},
                  {0, 0, -1}},
             Case{"drifting into the road edge",
                  {3, 0, 0},
                  {1, 4, 400},
                  {},
                  {2, 0, 40},
                  {-2, 0, 40},
                  {-1, 0, 0}},
             Case{"two bodies meeting",
                  {0, 0, 3},
                  {20, 4, 1},
                  {0, 0, -5},
                  {0, 0, 5},
                  {0, 0, -10},
                  {0, 0, -1}},
         }) {
        log.clear();
        SceneObject& wall = box("wall", c.wallAt, c.wallSize);
        if (c.wallVelocity != Vec3(0)) body(wall, 1000).setVelocity(c.wallVelocity);
        SceneObject& bike = box("bike", {0, 0, 0}, {1, 1, 1});
        Rigidbody& rb = body(bike, 200);
        rb.setVelocity(c.bikeVelocity);
        // As the game bounces: on contact the bike is sent away from the wall.
        bike.getComponent<Recorder>()->whenCollisionEnters = [&](const Collision&) {
            rb.setVelocity(c.bounce);
        };
        steps(80);
        auto l = collapsed(log);
        // Both sides start, then stay, then end, each exactly once.
        ASSERT_GE(l.size(), 4u) << c.name;
        const std::vector<std::string> enters{"wall collision-enter bike",
                                              "bike collision-enter wall"};
        const std::vector<std::string> exits{"wall collision-exit bike",
                                             "bike collision-exit wall"};
        EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + 2), enters) << c.name;
        EXPECT_EQ(std::vector<std::string>(l.end() - 2, l.end()), exits) << c.name;
        for (size_t i = 2; i + 2 < l.size(); ++i)
            EXPECT_NE(l[i].find("collision-stay"), std::string::npos) << c.name << ": " << l[i];
        for (const auto& line : enters) EXPECT_EQ(countOf(log, line), 1) << c.name;
        for (const auto& line : exits) EXPECT_EQ(countOf(log, line), 1) << c.name;
        // Measured as they met, before the solver stopped the bike: other minus self.
        const Collision& seenByBike = bike.getComponent<Recorder>()->enters.at(0);
        const Collision& seenByWall = wall.getComponent<Recorder>()->enters.at(0);
        Vec3 expected = c.wallVelocity - c.bikeVelocity;
        EXPECT_NEAR(glm::length(seenByBike.relativeVelocity - expected), 0, 0.05f) << c.name;
        EXPECT_NEAR(glm::length(seenByWall.relativeVelocity + expected), 0, 0.05f) << c.name;
        EXPECT_EQ(seenByBike.collider, wall.getComponent<BoxCollider>());
        EXPECT_EQ(seenByBike.rigidbody, wall.getComponent<Rigidbody>());
        EXPECT_EQ(seenByWall.rigidbody, &rb);
        EXPECT_GT(glm::dot(seenByBike.contactNormal, c.normal), 0.9f) << c.name;
        EXPECT_LT(glm::dot(seenByWall.contactNormal, c.normal), -0.9f) << c.name;
        engine.destroyImmediate(&wall);
        engine.destroyImmediate(&bike);
    }
}

// A swept body is stopped at the face of whatever it runs into, however far it would go in a
// step: a thin wall taken sideways, a car taken from behind or head on. It starts touching
// once, with the speed it came in at, and goes no further.
TEST_F(PhysicsTest, SweptBodyStopsAtTheFaceAtAnySpeed) {
    struct Case {
        const char* name;
        Vec3 wallAt, wallSize, wallVelocity;  // a moving wall is a heavy body
        Vec3 velocity;
        int axis;  // the one the body runs along into the wall
    };
    const Case cases[] = {
        // The game's edge: 0.5 thick, its inner face at 11.
        {"edge at 48", {11.25f, 0, 0}, {0.5f, 1.2f, 2000}, {}, {48, 0, 100}, 0},
        {"edge at 150", {11.25f, 0, 0}, {0.5f, 1.2f, 2000}, {}, {150, 0, 200}, 0},
        {"edge at 900", {11.25f, 0, 0}, {0.5f, 1.2f, 2000}, {}, {900, 0, 0}, 0},
        {"edge to the left", {-11.25f, 0, 0}, {0.5f, 1.2f, 2000}, {}, {-300, 0, 50}, 0},
        {"box ahead", {0, 0, 30}, {2, 1.5f, 4.4f}, {}, {0, 0, 400}, 2},
        {"oncoming car", {0, 0, 40}, {2, 1.5f, 4.4f}, {0, 0, -150}, {0, 0, 250}, 2},
    };
    for (const Case& c : cases) {
        log.clear();
        SceneObject& wall = box("wall", c.wallAt, c.wallSize);
        if (c.wallVelocity != Vec3(0)) body(wall, 5000).setVelocity(c.wallVelocity);
        SceneObject& bike = box("bike", {0, 0, 0}, {0.8f, 1.5f, 2.1f});
        Rigidbody& rb = body(bike, 6800);
        rb.continuousCollision = true;
        rb.constraints = FreezeRotation;
        rb.setVelocity(c.velocity);
        const float half = 0.5f * (c.axis == 0 ? 0.8f : 2.1f);
        const float side = c.velocity[c.axis] > 0 ? 1.0f : -1.0f;
        float deepest = -1e9f;  // how far the near face got past the wall's face
        for (int i = 0; i < 60; ++i) {
            steps(1);
            const Vec3 p = bike.transform().position();
            const Vec3 w = wall.transform().position();
            const float wallFace = side * w[c.axis] - 0.5f * c.wallSize[c.axis];
            deepest = std::max(deepest, side * p[c.axis] + half - wallFace);
        }
        EXPECT_LT(deepest, 0.02f) << c.name << ": into the wall";
        EXPECT_EQ(countOf(log, "bike collision-enter wall"), 1) << c.name;
        ASSERT_FALSE(bike.getComponent<Recorder>()->enters.empty()) << c.name;
        const Vec3 met = bike.getComponent<Recorder>()->enters[0].relativeVelocity;
        EXPECT_NEAR(glm::length(met - (c.wallVelocity - c.velocity)), 0, 0.5f) << c.name;
        engine.destroyImmediate(&wall);
        engine.destroyImmediate(&bike);
    }
}

// Pressed against an edge built of pieces end to end, a swept body slides on past the seams
// just as along one long edge.
TEST_F(PhysicsTest, SweptBodySlidesAlongAnEdgePastItsSeams) {
    float reached[2] = {};
    for (int pieces : {1, 3}) {
        std::vector<SceneObject*> edge;
        const float length = 300.0f / float(pieces);
        for (int i = 0; i < pieces; ++i)
            edge.push_back(
                &box("edge", {1.65f, 0, length * (float(i) + 0.5f)}, {0.5f, 1.2f, length}));
        SceneObject& bike = box("bike", {1, 0, 0}, {0.8f, 1.5f, 2.1f});
        Rigidbody& rb = body(bike, 6800);
        rb.continuousCollision = true;
        rb.constraints = FreezeRotation;
        bike.addComponent<Pusher>().force = {6800 * 50.0f, 0, 0};  // steered hard into it
        rb.setVelocity({10, 0, 150});
        steps(60);  // over two seams
        reached[pieces > 1] = bike.transform().position().z;
        EXPECT_LT(bike.transform().position().x, 1.4f - 0.4f + 0.02f);
        engine.destroyImmediate(&bike);
        for (SceneObject* o : edge) engine.destroyImmediate(o);
    }
    EXPECT_GT(reached[0], 150.0f);
    EXPECT_NEAR(reached[1], reached[0], 0.5f);
}

TEST_F(PhysicsTest, ResizedColliderAndLateTriggerFlagAreTakenUp) {
    SceneObject& wall = box("wall", {0, 0, 5}, {1, 1, 1});
    SceneObject& bike = box("bike", {3, 0, 0}, {1, 1, 1});
    Rigidbody& rb = body(bike);
    rb.setVelocity({0, 0, 10});
    steps(1);
    // Widened onto the bike's path: the bike runs into it.
    wall.getComponent<BoxCollider>()->size = {10, 1, 1};
    steps(60);
    EXPECT_EQ(countOf(log, "bike collision-enter wall"), 1);
    EXPECT_LT(bike.transform().position().z, 4.1f);
    // Made a trigger: the contact ends on both sides and the bike rides through.
    wall.getComponent<BoxCollider>()->isTrigger = true;
    rb.setVelocity({0, 0, 10});
    steps(60);
    for (const char* line :
         {"bike collision-exit wall", "wall collision-exit bike", "wall trigger-enter bike",
          "bike trigger-enter wall", "wall trigger-exit bike"})
        EXPECT_EQ(countOf(log, line), 1) << line;
    EXPECT_GT(bike.transform().position().z, 10);
}

TEST_F(PhysicsTest, KinematicBodyPushesAndIsNotPushed) {
    SceneObject& plough = box("plough", {0, 0, 0}, {2, 1, 1});
    Rigidbody& k = body(plough);
    k.isKinematic = true;
    plough.addComponent<Mover>().perStep = {0, 0, 0.1f};
    SceneObject& crate = box("crate", {0, 0, 2}, {1, 1, 1});
    body(crate, 5);
    steps(100);  // 10 units
    EXPECT_NEAR(plough.transform().position().z, 10.0f, 1e-3f);
    EXPECT_GT(crate.transform().position().z, 10.9f);  // ahead of the plough's front face
    EXPECT_EQ(countOf(log, "crate collision-enter plough"), 1);
    // Kinematic against static: no contact, no block.
    box("wall", {0, 0, 20}, {4, 4, 1});
    plough.getComponent<Mover>()->perStep = {0, 0, 0};
    plough.transform().setPosition({0, 0, 20});
    log.clear();
    steps(5);
    for (const auto& line : log) EXPECT_EQ(line.find("wall"), std::string::npos) << line;
    EXPECT_NEAR(plough.transform().position().z, 20.0f, 1e-4f);
}

TEST_F(PhysicsTest, FrozenRotationHoldsWhenHitOffCentre) {
    for (bool frozen : {true, false}) {
        SceneObject& target = box("target", {0, 0, 5}, {1, 1, 1});
        Rigidbody& t = body(target, 1);
        if (frozen) t.constraints = FreezeRotation;
        t.setAngularVelocity({0, frozen ? 3.0f : 0.0f, 0});  // frozen axes drop this too
        SceneObject& ram = box("ram", {0.8f, 0, 0}, {1, 1, 1});
        body(ram, 5).setVelocity({0, 0, 10});
        steps(40);
        float angle = glm::degrees(glm::angle(target.transform().rotation()));
        if (frozen)
            EXPECT_NEAR(angle, 0.0f, 1e-3f);
        else
            EXPECT_GT(angle, 5.0f);
        engine.destroyImmediate(&target);
        engine.destroyImmediate(&ram);
    }
}

TEST_F(PhysicsTest, ChildColliderMovesWithItsBody) {
    SceneObject& car = engine.createObject("car");
    Rigidbody& rb = body(car);
    SceneObject& bumper = box("bumper", {0, 0, 3}, {2, 1, 1}, false, &car);
    rb.setVelocity({0, 0, 10});
    steps(50);  // 10 units on
    EXPECT_EQ(bumper.getComponent<BoxCollider>()->attachedRigidbody(), &rb);
    EXPECT_NEAR(bumper.transform().position().z, 13.0f, 1e-3f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({-10, 0, 13}, {1, 0, 0}, 20, &hit));
    EXPECT_EQ(hit.collider, bumper.getComponent<BoxCollider>());
    EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
    EXPECT_FALSE(Physics::raycast({-10, 0, 3}, {1, 0, 0}, 20, &hit));
    // The child is moved on the body between steps: the next step takes it up.
    bumper.transform().setLocalPosition({0, 0, -3});
    steps(1);
    EXPECT_TRUE(Physics::raycast({-10, 0, 7.2f}, {1, 0, 0}, 20, &hit));
    EXPECT_EQ(hit.collider, bumper.getComponent<BoxCollider>());
}

// --- rays --------------------------------------------------------------------------------
// Rays between steps see a body where the game has just put it, though an earlier ray of the
// same stretch found it where it was: a moved body, a box moved on it, a box resized.
TEST_F(PhysicsTest, RaysBetweenStepsFollowWhatTheGameMoves) {
    SceneObject& car = engine.createObject("car");
    body(car);
    SceneObject& bumper = box("bumper", {0, 0, 3}, {2, 1, 1}, false, &car);
    steps(1);
    auto hitsAt = [](float z) { return Physics::raycast({-10, 0, z}, {1, 0, 0}, 20); };
    struct Case {
        const char* name;
        std::function<void()> move;
        float hit, miss;  // z of a ray that meets the bumper now, and of one that does not
    };
    const Case cases[] = {
        {"as built", [] {}, 3, 5},
        {"the body moved",
         [&] {
             car.transform().setPosition({0, 0, 5});
         },
         8, 3},
        {"the box moved on it",
         [&] {
             bumper.transform().setLocalPosition({0, 0, -2});
         },
         3, 8},
        {"the box resized",
         [&] {
             bumper.getComponent<BoxCollider>()->size = {2, 1, 6};
         },
         5.5f, 6.5f},
    };
    for (const Case& c : cases) {
        engine.step(kStep / 10);  // frames too short for a physics step
        hitsAt(c.hit);            // a ray before the move: the body is placed as it was
        c.move();
        engine.step(kStep / 10);
        EXPECT_TRUE(hitsAt(c.hit)) << c.name;
        EXPECT_FALSE(hitsAt(c.miss)) << c.name;
    }
}

// Boxes that join or leave between two rays are seen by the second: a static box, a box on a
// body, a body of its own; a box disabled, moved away or destroyed is not.
TEST_F(PhysicsTest, RaysBetweenStepsFollowBoxesThatComeAndGo) {
    SceneObject& car = engine.createObject("car");
    body(car);
    SceneObject& bumper = box("bumper", {0, 0, 3}, {2, 1, 1}, false, &car);
    SceneObject& wall = box("wall", {0, 0, 10}, {2, 1, 1});
    steps(1);
    auto hitsAt = [](float z) { return Physics::raycast({-10, 0, z}, {1, 0, 0}, 20); };
    struct Case {
        const char* name;
        std::function<void()> change;
        float z;
        bool hit;                // whether a ray across z meets a box after the change
        bool nextFrame = false;  // moves are taken up by the next frame's rays
    };
    const Case cases[] = {
        {"a static box added",
         [&] {
             box("post", {0, 0, 20}, {2, 1, 1});
         },
         20, true},
        {"a box added on the body",
         [&] {
             box("tail", {0, 0, -3}, {2, 1, 1}, false, &car);
         },
         -3, true},
        {"a new body",
         [&] {
             SceneObject& other = box("other", {0, 0, 30}, {2, 1, 1});
             body(other);
         },
         30, true},
        {"the body's box disabled", [&] { bumper.getComponent<BoxCollider>()->setEnabled(false); },
         3, false},
        {"the static box moved away",
         [&] {
             wall.transform().setPosition({0, 0, 12});
         },
         10, false, true},
        {"the static box destroyed", [&] { engine.destroyImmediate(&wall); }, 12, false},
    };
    for (const Case& c : cases) {
        engine.step(kStep / 10);  // frames too short for a physics step
        hitsAt(c.z);              // a ray before the change
        c.change();
        if (c.nextFrame) engine.step(kStep / 10);
        EXPECT_EQ(hitsAt(c.z), c.hit) << c.name;
    }
}

TEST_F(PhysicsTest, RayHitsNearestSolidSkippingTriggersAndTheCaster) {
    SceneObject& caster = engine.createObject("caster");
    body(caster);
    box("nose", {0, 0, 2}, {1, 1, 1}, false, &caster);  // the caster's own box ahead of it
    box("zone", {0, 0, 5}, {4, 4, 1}, true);
    box("far", {0, 0, 20}, {4, 4, 1});
    SceneObject& nearObj = box("near", {0, 0, 10}, {4, 4, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 2}, 30, &hit, &caster));
    EXPECT_EQ(&hit.collider->sceneObject(), &nearObj);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 9.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 30, &hit));
    EXPECT_EQ(hit.collider->sceneObject().name(), "nose");
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 9, nullptr, &caster));
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 1, 0}, 30, nullptr, &caster));
}

TEST_F(PhysicsTest, RayMeetsTurnedAndOffsetBoxesOnTheirFaces) {
    // A box turned 45 degrees about y: a ray along z meets its corner edge.
    SceneObject& turned = box("turned", {0, 0, 10}, {2, 2, 2});
    turned.transform().setRotation(glm::angleAxis(glm::radians(45.0f), Vec3{0, 1, 0}));
    // A box whose collider sits off its object's origin.
    SceneObject& offset = box("offset", {5, 0, 0}, {1, 1, 1});
    offset.getComponent<BoxCollider>()->center = {0, 0, 4};
    struct Case {
        Vec3 from, dir;
        const SceneObject* hits;
        float distance;
        Vec3 normal;
    };
    const float corner = 10 - std::sqrt(2.0f);
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, &turned, corner, {}},  // on the corner edge: no one normal
        {{0.5f, 0, 0}, {0, 0, 1}, &turned, corner + 0.5f, {0.7071f, 0, -0.7071f}},
        {{0, 0, 20}, {0, 0, -1}, &turned, corner, {}},
        {{5, 0, 0}, {0, 0, 1}, &offset, 3.5f, {0, 0, -1}},
        {{0.5f, 5, 4}, {1, -1, 0}, &offset, std::sqrt(2.0f) * 4.5f, {0, 1, 0}},
        {{1.5f, 0, 0}, {0, 0, 1}, nullptr, 0, {}},  // passes beside the turned box
        {{0, 0, 10}, {0, 0, 1}, nullptr, 0, {}},    // starts inside it
        {{5, 0, 0}, {0, 0, -1}, nullptr, 0, {}},    // points away
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "from " << c.from.x << "," << c.from.y << "," << c.from.z);
        RaycastHit hit;
        const bool any = Physics::raycast(c.from, c.dir, 30, &hit);
        ASSERT_EQ(any, c.hits != nullptr);
        if (!any) continue;
        EXPECT_EQ(&hit.collider->sceneObject(), c.hits);
        EXPECT_NEAR(hit.distance, c.distance, 0.05f);
        if (c.normal != Vec3{}) {
            EXPECT_NEAR(glm::dot(hit.normal, c.normal), 1.0f, 0.01f);
        }
    }
}

// --- bounds query --------------------------------------------------------------------------
// Between steps the query reports a body where the game has just put it, whether the move
// stays inside what Bullet's tree holds for it or leaves it (a jump); only bodies
// and statics inside the box come back, the caster's own tree never.
TEST_F(PhysicsTest, BoundsQueryBetweenStepsFollowsWhatTheGameMoves) {
    SceneObject& car = engine.createObject("car");
    Rigidbody& rb = body(car);
    box("shell", {0, 0, 0}, {2, 1, 4}, false, &car);
    SceneObject& wall = box("wall", {10, 0, 0}, {1, 1, 1});
    SceneObject& caster = engine.createObject("caster");
    body(caster);
    box("own", {0, 0, 0}, {1, 1, 1}, false, &caster);
    steps(2);
    std::vector<OverlapHit> hits;
    // The first nudge grows the tree's leaf ahead of the body; the second stays inside it.
    for (float z : {0.3f, 0.6f, 60.0f, 0.0f}) {
        SCOPED_TRACE(testing::Message() << "moved to z " << z);
        engine.step(kStep / 10);  // frames too short for a physics step
        Physics::overlapBounds({-1, 0, -1}, {1, 0, 1}, hits, &caster);  // before the move
        car.transform().setPosition({0, 0, z});
        caster.transform().setPosition({0, 0, z});
        engine.step(kStep / 10);
        Physics::overlapBounds({-5, 0, z - 10}, {5, 0, z + 10}, hits, &caster);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].body, &rb);
        EXPECT_EQ(hits[0].object, &car);
        EXPECT_NEAR(hits[0].lo.z, z - 2, 0.1f);
        EXPECT_NEAR(hits[0].hi.z, z + 2, 0.1f);
        EXPECT_NEAR(hits[0].lo.x, -1, 0.1f);
    }
    Physics::overlapBounds({5, 0, -1}, {15, 0, 1}, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].object, &wall);
    EXPECT_EQ(hits[0].body, nullptr);
}

// --- steady state ------------------------------------------------------------------------

TEST_F(PhysicsTest, StepsAllocateNothingInSteadyState) {
    box("floor", {0, -1, 0}, {20, 1, 400});
    for (int i = 0; i < 5; ++i) {
        box("zone" + std::to_string(i), {0, 0, 20.0f + 40 * i}, {20, 4, 2}, true);
        SceneObject& car = box("car" + std::to_string(i), {-4.0f + 2 * i, 0, 5.0f * i}, {1, 1, 2});
        body(car, 1, true).setVelocity({0, 0, 30});
        box("side" + std::to_string(i), {-4.0f + 2 * i, 0, 5.0f * i + 2}, {3, 1, 1}, true, &car);
    }
    // Logging allocates: the recorders go, the world still hands out every event.
    for (auto* r : engine.findObjectsOfType<Recorder>()) engine.destroyImmediate(r);
    steps(20);  // warm up: pair and event lists reach their size
    test::AllocationCounter counter;
    for (int i = 0; i < 100; ++i) physics.physicsStep(kStep);
    EXPECT_EQ(counter.count(), 0);
    EXPECT_GT(physics.touchingPairCount(), 0u);
}

}  // namespace
}  // namespace ot
