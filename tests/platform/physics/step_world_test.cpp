// The step world against Bullet's own discrete world: the same small scene stepped in both
// must give the same poses and velocities to the last bit, whether a body takes the short
// path (unturned compound, no damping) or Bullet's (turning, damped, convex and swept).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/physics/step_world.h"

namespace ot {
namespace {

constexpr btScalar kBulletStep = 0.02f;

struct BodySpec {
    btVector3 position;
    btVector3 velocity;
    btVector3 angularVelocity{0, 0, 0};
    bool frozen = true;    // rotation frozen, as every body of the game
    bool compound = true;  // a compound of two boxes, else a lone (convex) box
    btScalar damping = 0;
    bool swept = false;  // asks Bullet to sweep its motion
};

struct BulletScene {
    std::string name;
    std::vector<BodySpec> bodies;
};

// One world holding a ground slab, a thin wall across the road and the scene's bodies.
template <class World> struct Rig {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    World world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    explicit Rig(const BulletScene& scene) {
        world.setGravity(btVector3(0, -9.81f, 0));
        addStatic(btVector3(20, 0.5f, 60), btVector3(0, -0.5f, 0));
        addStatic(btVector3(20, 3, 0.05f), btVector3(0, 3, 30));
        for (const BodySpec& s : scene.bodies) addBody(s);
    }
    ~Rig() {
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
            world.removeCollisionObject(world.getCollisionObjectArray()[i]);
    }

    btBoxShape* box(btVector3 half) {
        shapes.push_back(std::make_unique<btBoxShape>(half));
        return static_cast<btBoxShape*>(shapes.back().get());
    }
    void addStatic(btVector3 half, btVector3 at) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(box(half));
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        world.addCollisionObject(o.get());
        objects.push_back(std::move(o));
    }
    void addBody(const BodySpec& s) {
        btCollisionShape* shape = nullptr;
        if (s.compound) {
            auto c = std::make_unique<btCompoundShape>();
            c->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.4f, 0)),
                             box(btVector3(0.9f, 0.4f, 2)));
            c->addChildShape(
                btTransform(btQuaternion(btVector3(0, 1, 0), 0.3f), btVector3(0, 1.1f, -0.3f)),
                box(btVector3(0.7f, 0.3f, 0.9f)));
            shape = c.get();
            shapes.push_back(std::move(c));
        } else {
            shape = box(btVector3(0.5f, 0.5f, 0.5f));
        }
        btVector3 inertia;
        shape->calculateLocalInertia(900, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(900, nullptr, shape, inertia);
        auto b = std::make_unique<btRigidBody>(info);
        // Turned a little, mostly about the vertical as a car changing lanes (an orientation
        // that Bullet's integration rounds, so a body kept as it was shows).
        b->setWorldTransform(
            btTransform(btQuaternion(btVector3(0.1f, 1, 0.05f).normalized(), 0.37f), s.position));
        b->setLinearVelocity(s.velocity);
        b->setAngularVelocity(s.angularVelocity);
        if (s.frozen) b->setAngularFactor(btVector3(0, 0, 0));
        b->setDamping(s.damping, s.damping);
        if (s.swept) {
            b->setCcdMotionThreshold(0.1f);
            b->setCcdSweptSphereRadius(0.4f);
        }
        b->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(b.get());
        objects.push_back(std::move(b));
    }
};

void expectSame(const btVector3& a, const btVector3& b, const std::string& what) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], b[i]) << what << " [" << i << "]";
}

class StepWorldMatchesBullet : public testing::TestWithParam<BulletScene> {};

TEST_P(StepWorldMatchesBullet, PosesAndVelocitiesStepForStep) {
    Rig<btDiscreteDynamicsWorld> theirs(GetParam());
    Rig<StepWorld> ours(GetParam());
    for (int step = 1; step <= 150; ++step) {
        theirs.world.stepSimulation(kBulletStep, 0, kBulletStep);
        ours.world.stepSimulation(kBulletStep, 0, kBulletStep);
        ASSERT_EQ(theirs.dispatcher.getNumManifolds(), ours.dispatcher.getNumManifolds())
            << "step " << step;
        for (int i = 0; i < theirs.world.getNumCollisionObjects(); ++i) {
            auto* a = btRigidBody::upcast(theirs.world.getCollisionObjectArray()[i]);
            auto* b = btRigidBody::upcast(ours.world.getCollisionObjectArray()[i]);
            if (!a) continue;
            const std::string at = "step " + std::to_string(step) + " body " + std::to_string(i);
            expectSame(a->getWorldTransform().getOrigin(), b->getWorldTransform().getOrigin(),
                       at + " position");
            for (int r = 0; r < 3; ++r)
                expectSame(a->getWorldTransform().getBasis()[r],
                           b->getWorldTransform().getBasis()[r], at + " rotation");
            expectSame(a->getLinearVelocity(), b->getLinearVelocity(), at + " velocity");
            expectSame(a->getAngularVelocity(), b->getAngularVelocity(), at + " spin");
            if (HasFailure()) return;
        }
    }
}

// Cars at road speed run into each other and into the wall; the others take Bullet's path.
INSTANTIATE_TEST_SUITE_P(
    Scenes, StepWorldMatchesBullet,
    testing::Values(BulletScene{"UnturnedCarsCollide",
                          {{{0, 0.05f, 0}, {0, 0, 40}},
                           {{0.6f, 0.05f, 8}, {0, 0, 12}},
                           {{-3, 1.5f, 5}, {0.5f, 0, 25}}}},
                    BulletScene{"TurningAndDampedBodies",
                          {{{0, 0.05f, 0}, {0, 0, 30}, {0, 2, 0.5f}, false},
                           {{3, 0.05f, 0}, {0, 0, 30}, {0, 0, 0}, true, true, 0.3f},
                           {{0.2f, 0.05f, 10}, {0, 0, 5}}}},
                    BulletScene{"SweptConvexBox",
                          {{{0, 2, 0}, {0, 0, 90}, {0, 0, 0}, true, false, 0, true},
                           {{2, 0.05f, 0}, {0, 0, 60}, {0, 0, 0}, true, true, 0, true}}}),
    [](const testing::TestParamInfo<BulletScene>& info) { return info.param.name; });

}  // namespace
}  // namespace ot
