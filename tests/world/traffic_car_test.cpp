// Traffic car behaviour: the speed cap, the look-ahead brake, the lane-change decision with its
// indicator phase, the side zones and the side rays.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/wheel_collider.h"
#include "world/ai_move_trigger.h"
#include "world/traffic_car.h"
#include "world/traffic_car_wheel.h"
#include "world_rig.h"

namespace ot::test {
namespace {

// A car built at x = 5 therefore changes to x = 15 on its right or x = -5 on its left, the figures
// the tests below expect.
constexpr float kLane = 10;  // the default sideMoveAmount: lanes 10 apart

// What varies between the cars of these tests. With force left at 0 the car has no drive of its
// own, so its x shows the lane change alone and its z stays put beside the walls placed around it.
// A force of 12 gives a moving car whose start speed is known, because the lower and upper bounds
// are equal and leave nothing to chance.
struct CarOptions {
    float x = 5;
    float yaw = 0;  // 180: an oncoming car
    bool changer = true;
    float force = 0;  // minForce = maxForce
};

// A car like the game's templates: body, solid box, side zones a lane to either side, two
// hidden indicators and a look-ahead point at the front.
TrafficCar& buildCar(WorldRig& rig, CarOptions o = {}) {
    // Filled in by the batch callback below, which captures it by reference. The car belongs to
    // the rig's engine, so the returned reference is good only while that rig lives.
    TrafficCar* car = nullptr;
    Engine& e = rig.engine;
    e.buildBatch([&] {
        SceneObject& root = e.createObject("Car");
        root.setTag("Traffic Car");
        root.transform().setPosition({o.x, 0, 0});
        root.transform().setEulerAngles({0, o.yaw, 0});
        auto& body = root.addComponent<Rigidbody>();
        body.mass = 1000;
        body.useGravity = false;
        body.drag = 1;
        body.constraints = FreezeRotation | FreezePositionY;
        auto& box = root.addComponent<BoxCollider>();
        box.size = {2, 1.5f, 4.4f};
        box.center = {0, 0.85f, 0};
        car = &root.addComponent<TrafficCar>();
        car->minForce = car->maxForce = o.force;
        car->raycastUpdate = 0.1f;
        // Each zone is a trigger 6 wide, centred a lane away: for a car at x = 5 the right one
        // spans x 12 to 18 and the left one -8 to -2. As children of the car they turn with it, so
        // at yaw 180 the right zone lies on the world's -x side. Walls meant to take a side must
        // overlap these spans.
        for (bool right : {true, false}) {
            SceneObject& zone = e.createObject(right ? "ZoneR" : "ZoneL", &root.transform());
            zone.transform().setLocalPosition({right ? kLane : -kLane, 0.85f, 0});
            auto& z = zone.addComponent<BoxCollider>();
            z.isTrigger = true;
            z.size = {6, 1.5f, 6};
            zone.addComponent<AIMoveTrigger>().isRight = right;
            SceneObject& lamp =
                e.createObject(right ? "IndicatorR" : "IndicatorL", &root.transform());
            lamp.setActive(false);
            (right ? car->steeringObjR : car->steeringObjL) = &lamp;
        }
        // The box reaches 2.2 ahead of the car's centre, so this point sits 0.2 in front of the
        // nose, outside the car's own collider.
        SceneObject& spot = e.createObject("RaycastSpot", &root.transform());
        spot.transform().setLocalPosition({0, 0.8f, 2.4f});
        car->raycastSpot = &spot;
        car->IsChangeLaneCar(o.changer);
    });
    return *car;
}

// World x, not the offset from the start: expected values include the starting 5.
float carX(const TrafficCar& car) {
    return car.transform().position().x;
}
// Reads the draw from the component's dumped fields by key, so the string has to match the field's
// name there. A 0 means the car will change lanes, a 1 that it stays.
int draw(const TrafficCar& car) {
    return WorldRig::fieldsOf(car)["randomValue"].get<int>();
}

// Runs `test` on a rig whose lane-changer drew 0 (it changes lanes) at its decision; rigs whose
// car drew 1 are checked to stay in their lane on the way.
template <class Build, class Test> void withDecidingCar(Build build, Test test) {
    // Each seed gets a fresh rig, so nothing carries over from a car that stayed. The test runs
    // once, for the first seed whose draw is not 1; if all 63 draw 1, the helper fails rather than
    // passing without having tested anything.
    for (uint64_t seed = 1; seed < 64; ++seed) {
        WorldRig rig;
        TrafficCar& car = build(rig);
        // Seeding comes after the build and before the first frame, so numbers drawn while
        // building cannot shift the car's own draw.
        globalRandom().setSeed(seed);
        // Long enough for the decision to be taken. The test starts with these 0.3 s already gone,
        // so its own waits count from there: a further 0.4 s is still within the indicator phase.
        rig.stepSeconds(0.3f);
        if (draw(car) == 1) {
            rig.stepSeconds(3);
            // The 5 is fixed here, so a build function must leave the car at the default x.
            EXPECT_FLOAT_EQ(carX(car), 5) << "a lane-changer that drew 1 stays in its lane";
            EXPECT_FALSE(car.moveRight || car.moveLeft);
            continue;
        }
        test(rig, car);
        return;
    }
    FAIL() << "no seed gave a lane change";
}

// A car that signalled goes on signalling on that side, whatever came of its change, until
// the rider has passed it; then both lamps go out.
void expectSignalsUntilPassed(WorldRig& rig, TrafficCar& car, SceneObject& lamp) {
    // Told apart by address, so the lamp passed in must be one of this car's own two.
    SceneObject& other = &lamp == car.steeringObjR.get() ? *car.steeringObjL : *car.steeringObjR;
    // Behind means a smaller z, so this check suits cars facing +z. The position is read again
    // before the bike is moved past, in case the car has moved during the 30 frames.
    const float z = car.transform().position().z;
    rig.moveBikeTo(z - 1);
    rig.step(30);
    EXPECT_TRUE(lamp.activeSelf()) << "the rider is still behind the car";
    EXPECT_FALSE(other.activeSelf());
    rig.moveBikeTo(car.transform().position().z + 1);
    rig.step();
    EXPECT_FALSE(lamp.activeSelf()) << "passed";
    EXPECT_FALSE(other.activeSelf());
}

TEST(TrafficCar, NeverFasterThanTheBike) {
    struct Case {
        float yaw, carSpeed, bikeSpeed, expected;
    };
    const Case cases[] = {
        {0, 80, 50, 25},      // faster than the bike: half the bike's speed at once
        {0, 40, 50, 40},      // slower: left alone
        {180, -80, 50, -80},  // the other way: never capped
    };
    // The first step lets the car start before its speed is forced. Drag is then set to 0 so that
    // only the cap can alter the velocity: 80 against the bike's 50 must read 25 after a single
    // frame, while 40 must still read 40.
    for (const Case& c : cases) {
        WorldRig rig;
        rig.controller->currentSpeed = c.bikeSpeed;
        TrafficCar& car = buildCar(rig, {.x = 5, .yaw = c.yaw, .changer = false});
        rig.step();
        auto* body = car.getComponent<Rigidbody>();
        body->drag = 0;
        body->setVelocity({0, 0, c.carSpeed});
        car.isActive = true;
        rig.step();
        EXPECT_NEAR(body->velocity().z, c.expected, 0.5f) << c.carSpeed << " vs " << c.bikeSpeed;
    }
}

TEST(TrafficCar, LaneChangeToTheRightEndsOneLaneOver) {
    withDecidingCar([](WorldRig& rig) -> TrafficCar& { return buildCar(rig); },
                    [](WorldRig& rig, TrafficCar& car) {
                        EXPECT_TRUE(car.moveRight);
                        rig.stepSeconds(0.4f);  // the indicator phase: right lamp, no motion
                        EXPECT_TRUE(car.steeringObjR->activeSelf());
                        EXPECT_FALSE(car.steeringObjL->activeSelf());
                        EXPECT_FLOAT_EQ(carX(car), 5);
                        rig.stepSeconds(2.5f);
                        EXPECT_NEAR(carX(car), 15, 0.2f);
                        // Together with the line above this pins the end to between 15 and 15.2:
                        // the change may overshoot slightly but must not stop short of the lane's
                        // centre.
                        EXPECT_GE(carX(car), 15);
                        EXPECT_FALSE(car.moveRight);
                        rig.stepSeconds(2);
                        EXPECT_NEAR(carX(car), 15, 0.2f) << "never a second change";
                        expectSignalsUntilPassed(rig, car, *car.steeringObjR);
                    });
}

// Into the outermost lane: the road's edge 4.25 beyond its centre is within the side ray's
// reach before the car gets there, but only cars stop a change.
TEST(TrafficCar, LaneChangeIntoTheOuterLaneReachesItsCentre) {
    withDecidingCar(
        [](WorldRig& rig) -> TrafficCar& {
            // The wall's near face is at 19.25, outside the right zone's 12 to 18, so the side
            // still counts as free and the change begins. Its length of 400 keeps it beside the
            // car throughout.
            rig.wall("EdgeRight", {19.5f, 0.6f, 0}, {0.5f, 1.2f, 400}, "Road");
            return buildCar(rig);
        },
        [](WorldRig& rig, TrafficCar& car) {
            ASSERT_TRUE(car.moveRight);
            rig.stepSeconds(3);
            EXPECT_NEAR(carX(car), 15, 0.2f);
            EXPECT_GE(carX(car), 15);
        });
}

TEST(TrafficCar, LaneChangeGoesLeftWhenTheRightLaneIsTaken) {
    withDecidingCar(
        [](WorldRig& rig) -> TrafficCar& {
            // Spans x 14 to 16, inside the right zone, and its tag makes it count as a car. The
            // left side is free, so the target becomes 5 - 10 = -5.
            rig.wall("Neighbour", {15, 0.85f, 0}, {2, 1.5f, 4.4f}, "Traffic Car");
            return buildCar(rig);
        },
        [](WorldRig& rig, TrafficCar& car) {
            EXPECT_FALSE(car.canRight);
            EXPECT_TRUE(car.moveLeft);
            rig.stepSeconds(0.4f);
            EXPECT_TRUE(car.steeringObjL->activeSelf());
            EXPECT_FALSE(car.steeringObjR->activeSelf());
            rig.stepSeconds(2.5f);
            EXPECT_NEAR(carX(car), -5, 0.2f);
            EXPECT_FALSE(car.moveLeft);
            expectSignalsUntilPassed(rig, car, *car.steeringObjL);
        });
}

TEST(TrafficCar, BothSidesTakenMeansNoChange) {
    // No search for a seed is needed: with both sides taken, either draw must leave the lamps
    // dark. The road's edge on one side and a car on the other show that both tags take a side.
    WorldRig rig;
    rig.wall("EdgeRight", {15, 0.85f, 0}, {1, 1.5f, 40}, "Road");
    rig.wall("CarLeft", {-5, 0.85f, 0}, {2, 1.5f, 4.4f}, "Traffic Car");
    TrafficCar& car = buildCar(rig);
    for (int i = 0; i < 150; ++i) {
        rig.step();
        ASSERT_FALSE(car.steeringObjR->activeSelf() || car.steeringObjL->activeSelf());
    }
    EXPECT_FLOAT_EQ(carX(car), 5);
    EXPECT_FALSE(car.canRight);
    EXPECT_FALSE(car.canLeft);
}

TEST(TrafficCar, OtherCollidersDoNotTakeASide) {
    WorldRig rig;
    // Same place and size as the neighbour that blocks the right lane above; only the missing tag
    // differs.
    rig.wall("Kerb", {15, 0.85f, 0}, {2, 1.5f, 4.4f});  // untagged
    TrafficCar& car = buildCar(rig);
    rig.step(5);
    EXPECT_TRUE(car.canRight);
}

TEST(TrafficCar, NotALaneChangerNeverSignalsOrMoves) {
    WorldRig rig;
    // Both sides are free here, so the changer flag alone keeps the car in its lane.
    TrafficCar& car = buildCar(rig, {.changer = false});
    for (int i = 0; i < 150; ++i) {
        rig.step();
        ASSERT_FALSE(car.steeringObjR->activeSelf() || car.steeringObjL->activeSelf());
    }
    EXPECT_FLOAT_EQ(carX(car), 5);
}

TEST(TrafficCar, SideRayHitStopsTheChangeBetweenLanes) {
    withDecidingCar([](WorldRig& rig) -> TrafficCar& { return buildCar(rig); },
                    [](WorldRig& rig, TrafficCar& car) {
                        ASSERT_TRUE(car.moveRight);
                        rig.stepSeconds(1.2f);  // indicator over, about 3.5 across
                        const float x = carX(car);
                        ASSERT_GT(x, 6);
                        ASSERT_LT(x, 12);
                        // Something appears 3 units beside the car, level with the side rays'
                        // origin 5 units behind the look-ahead point.
                        rig.wall("Bike", {x + 4, 0.8f, 2.4f - 5}, {2, 1.5f, 2});
                        // The wall's near face is 3 from the car's centre, and the car is 1 wide
                        // on that side, leaving a gap of 2. The change must end within this wait,
                        // and the car then rests between lanes, neither finishing the change nor
                        // going back.
                        rig.stepSeconds(0.3f);
                        EXPECT_FALSE(car.moveRight);
                        const float stopped = carX(car);
                        rig.stepSeconds(2);
                        EXPECT_FLOAT_EQ(carX(car), stopped);
                        EXPECT_GT(stopped, 5);
                        EXPECT_LT(stopped, 14);
                        expectSignalsUntilPassed(rig, car, *car.steeringObjR);
                    });
}

TEST(TrafficCar, OncomingCarChangesToItsOwnRight) {
    withDecidingCar([](WorldRig& rig) -> TrafficCar& { return buildCar(rig, {.yaw = 180}); },
                    [](WorldRig& rig, TrafficCar& car) {
                        ASSERT_TRUE(car.moveRight);
                        rig.stepSeconds(3);
                        // Turned by 180 degrees, the local offset of +10 becomes -10 in the world:
                        // 5 - 10 = -5.
                        EXPECT_NEAR(carX(car), -5, 0.2f) << "its right is world -x";
                    });
}

TEST(TrafficCar, LookAheadBrakesThroughDragAndReleases) {
    WorldRig rig;
    // Well above the car's 12, so the speed cap stays out of the way and any slowing comes from
    // the look-ahead.
    rig.controller->currentSpeed = 100;
    // The near face is at z = 17.8, which is 15.4 ahead of the look-ahead point at the start.
    SceneObject& jam = rig.wall("Jam", {5, 0.85f, 20}, {2, 1.5f, 4.4f});
    TrafficCar& car = buildCar(rig, {.changer = false, .force = 12});
    auto* body = car.getComponent<Rigidbody>();
    rig.step();
    EXPECT_FLOAT_EQ(car.startSpeed, 12);
    rig.stepSeconds(0.5f);
    EXPECT_EQ(car.moveSpeed, 0);
    // Kept for comparison: the drag starts at 1 from the build, must already be higher here, and
    // must climb further without passing 3.
    const float braking = body->drag;
    EXPECT_GT(braking, 1);
    rig.stepSeconds(2);
    EXPECT_GT(body->drag, braking) << "the drag climbs check by check";
    EXPECT_LE(body->drag, 3);
    // With the way clear, the target speed returns to 12 at once, whereas the drag only has to
    // have begun falling from its limit.
    rig.engine.destroy(&jam);
    rig.stepSeconds(0.5f);
    EXPECT_FLOAT_EQ(car.moveSpeed, 12);
    EXPECT_LT(body->drag, 3);
}

TEST(TrafficCar, FrozenCarNeitherDrivesNorSlidesButKeepsLooking) {
    withDecidingCar(
        [](WorldRig& rig) -> TrafficCar& {
            rig.controller->currentSpeed = 100;
            TrafficCar& car = buildCar(rig, {.force = 12});
            // Frozen before the first frame, so the lane decision itself is taken while the car
            // cannot move.
            car.isActive = false;
            rig.wall("Jam", {5, 0.85f, 20}, {2, 1.5f, 4.4f});
            return car;
        },
        [](WorldRig& rig, TrafficCar& car) {
            ASSERT_TRUE(car.moveRight);
            rig.stepSeconds(3);
            EXPECT_FLOAT_EQ(carX(car), 5);
            EXPECT_NEAR(car.transform().position().z, 0, 0.01f);
            // A zero target speed and a raised drag show that the look-ahead went on working while
            // frozen.
            EXPECT_EQ(car.moveSpeed, 0);
            EXPECT_GT(car.getComponent<Rigidbody>()->drag, 2);
            // The pending change survives the freeze: without a new decision from the test, the
            // car completes it to x = 15.
            car.isActive = true;  // the revive
            rig.stepSeconds(3);
            EXPECT_NEAR(carX(car), 15, 0.2f);
        });
}

}  // namespace
}  // namespace ot::test

namespace ot::test {
namespace {

TEST(TrafficCarWheel, OnlyTheDrivenWheelsFollowTheVerticalAxis) {
    struct Case {
        float axis;
        float torque;  // on wheels 2 and 3; 0 and 1 are never driven
    };
    // Torque is the axis times the move speed of 400, so -0.5 gives -200, and 0 gives no torque
    // rather than a leftover one.
    for (Case c : {Case{1, 400}, Case{-0.5f, -200}, Case{0, 0}}) {
        WorldRig rig;
        TrafficCar_Wheel* drive = nullptr;
        std::vector<WheelCollider*> wheels;
        rig.engine.buildBatch([&] {
            SceneObject& car = rig.engine.createObject("Car");
            car.addComponent<Rigidbody>().useGravity = false;
            drive = &car.addComponent<TrafficCar_Wheel>();
            drive->moveSpeed = 400;
            SceneObject& com = rig.engine.createObject("COM", &car.transform());
            com.transform().setLocalPosition({0, -0.3f, 0.2f});
            drive->COM = &com;
            for (int i = 0; i < 4; ++i) {
                auto& w = rig.engine.createObject("Wheel", &car.transform())
                              .addComponent<WheelCollider>();
                // A starting angle other than 0, so that the check below proves the drive resets
                // it on all four wheels, not just that it was left alone.
                w.steerAngle = 15;
                wheels.push_back(&w);
                // The order of this list decides which wheels are driven: indices 2 and 3 get the
                // torque.
                drive->wheel_Colliders.emplace_back(&w);
            }
        });
        rig.input.feedAxisOverride("Vertical", c.axis);
        rig.step(2);
        // The body's centre of mass is taken from the COM object's local position.
        EXPECT_EQ(drive->getComponent<Rigidbody>()->centerOfMass(), Vec3(0, -0.3f, 0.2f));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(wheels[i]->steerAngle, 0) << i;
            EXPECT_FLOAT_EQ(wheels[i]->motorTorque, i >= 2 ? c.torque : 0) << c.axis << " " << i;
        }
    }
}

}  // namespace
}  // namespace ot::test
