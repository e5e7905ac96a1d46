// One physics step of a busy ride: the bike at top speed, 40 traffic cars on the road (each
// a body with its box, two side zones and an overtake trigger), and 30 road pieces of static
// boxes and triggers (floor, two edges, the next-piece trigger, a checkpoint every fifth).
// The cars rest on the floor under gravity, so the step also solves 40 resting contacts and
// the side zones touch the floor and the edges. A second figure adds the traffic's rays: three
// per car, as each car's look-ahead and side checks would cast them.
#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"

namespace {

using namespace ot;

constexpr float kStep = 0.02f;
constexpr int kPieces = 30;
constexpr float kPieceLength = 100;
constexpr int kCars = 40;
constexpr float kLanes[] = {-7.5f, -2.5f, 2.5f, 7.5f};

BoxCollider& addBox(SceneObject& o, Vec3 center, Vec3 size, bool trigger, const char* tag) {
    auto& c = o.addComponent<BoxCollider>();
    c.center = center;
    c.size = size;
    c.isTrigger = trigger;
    o.setTag(tag);
    return c;
}

// Roots are created inactive and activated once their trees' colliders are set, so those
// register with their final fields.
SceneObject& object(Engine& e, const char* name, Vec3 pos, SceneObject* parent = nullptr) {
    SceneObject& o = e.createObject(name, parent ? &parent->transform() : nullptr);
    if (!parent) o.setActive(false);
    o.transform().setLocalPosition(pos);
    return o;
}

struct Ride {
    Ride() {
        engine.addSystem(&physics);
        for (int i = 0; i < kPieces; ++i) {
            float z = i * kPieceLength;
            SceneObject& piece = object(engine, "Road", {0, 0, z});
            addBox(object(engine, "Floor", {0, -0.5f, kPieceLength / 2}, &piece), {},
                   {20, 1, kPieceLength}, false, "Untagged");
            for (float x : {-10.5f, 10.5f})
                addBox(object(engine, "Edge", {x, 1.5f, kPieceLength / 2}, &piece), {},
                       {1, 3, kPieceLength}, false, "Road");
            addBox(object(engine, "NextTrigger", {0, 3, kPieceLength * 0.8f}, &piece), {},
                   {20, 6, 2}, true, "Untagged");
            if (i % 5 == 0)
                addBox(object(engine, "CheckPoint", {0, 3, kPieceLength / 2}, &piece), {},
                       {20, 6, 1}, true, "Untagged");
            piece.setActive(true);
        }
        for (int i = 0; i < kCars; ++i) {
            SceneObject& car = object(engine, "Car", {});
            addBox(car, {}, {2, 1.5f, 4}, false, "Traffic Car");
            auto& rb = car.addComponent<Rigidbody>();
            rb.mass = 1500;
            rb.drag = 1;
            for (float side : {-3.0f, 3.0f})
                addBox(object(engine, "AIMoveTrigger", {side, 0, 0}, &car), {}, {3, 1.5f, 4}, true,
                       "Traffic Car");
            addBox(object(engine, "ScoreTrigger", {0, 0, -3}, &car), {}, {8, 3, 1}, true,
                   "Untagged");
            car.setActive(true);
            cars.push_back(&rb);
        }
        SceneObject& bikeObject = object(engine, "Bike", {});
        addBox(bikeObject, {0, 0.2f, 0}, {0.8f, 1.2f, 2}, false, "Player");
        bike = &bikeObject.addComponent<Rigidbody>();
        bike->mass = 200;
        bike->useGravity = false;
        bike->drag = 1;
        bike->constraints = FreezeRotation;
        bike->continuousCollision = true;  // swept, as the game's bike is
        bikeObject.setActive(true);
        reset();
    }

    // Everyone back to the start of the road, at riding speed.
    void reset() {
        for (int i = 0; i < kCars; ++i) {
            Rigidbody& rb = *cars[i];
            rb.transform().setPosition({kLanes[i % 4], 0.75f, 60.0f + i * 60.0f});
            rb.transform().setRotation(identityQuat());
            rb.setVelocity({0, 0, 30.0f + (i % 7) * 5.0f});
            rb.setAngularVelocity({});
        }
        bike->transform().setPosition({0, 0.43f, 0});
        bike->setVelocity({0.5f, 0, 130});
        physics.physicsStep(kStep);
    }

    // The fixed-step work of the game: the bike pinned and pushed, the cars pushed.
    void push() {
        Vec3 p = bike->transform().position();
        bike->transform().setPosition({p.x, 0.43f, p.z});
        bike->addForce({0, 0, 200 * 1 * 130});  // holds 130 against a drag of 1
        for (Rigidbody* rb : cars) rb->addForce(rb->transform().forward() * 45000.0f);  // 30 u/s
    }

    Engine engine;
    PhysicsWorld physics{engine};
    std::vector<Rigidbody*> cars;
    Rigidbody* bike = nullptr;
};

void BM_PhysicsStepBusyRide(benchmark::State& state) {
    Ride ride;
    for (int i = 0; i < 50; ++i) {  // settle the cars onto the floor, fill the pair lists
        ride.push();
        ride.physics.physicsStep(kStep);
    }
    int n = 0;
    ot::bench::AllocationReport allocs(state);
    for (auto _ : state) {
        ride.push();
        ride.physics.physicsStep(kStep);
        if (++n == 500) {  // the bike nears the end of the road: start over
            state.PauseTiming();
            ride.reset();
            n = 0;
            state.ResumeTiming();
        }
    }
    state.counters["pairs"] = double(ride.physics.touchingPairCount());
    state.counters["colliders"] = double(ride.physics.colliderCount());
}
BENCHMARK(BM_PhysicsStepBusyRide)->Unit(benchmark::kMicrosecond);

void BM_TrafficRays(benchmark::State& state) {
    Ride ride;
    for (int i = 0; i < 50; ++i) {
        ride.push();
        ride.physics.physicsStep(kStep);
    }
    RaycastHit hit;
    int hits = 0;
    ot::bench::AllocationReport allocs(state);
    for (auto _ : state) {
        for (Rigidbody* rb : ride.cars) {
            Vec3 p = rb->transform().position() + Vec3(0, 0, 2.5f);
            const SceneObject* self = &rb->sceneObject();
            hits += Physics::raycast(p, {0, 0, 1}, 30, &hit, self);
            hits += Physics::raycast(p - Vec3(0, 0, 5), {1, 0, 0}, 5, &hit, self);
            hits += Physics::raycast(p - Vec3(0, 0, 5), {-1, 0, 0}, 5, &hit, self);
        }
        if (state.range(0)) ride.physics.beginFrame();  // rays re-read the poses once per frame
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_TrafficRays)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
