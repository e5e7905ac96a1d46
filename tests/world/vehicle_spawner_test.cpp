// The traffic spawner: the opening burst, the spacing, lanes, lane-changers, the drive types
// without traffic and the freeze around a death.
#include <gtest/gtest.h>

#include <vector>

#include "world/traffic_car.h"
#include "world/vehicle_spawner.h"
#include "world_rig.h"

namespace ot::test {
namespace {

// A spawner at z = 500 with lane points at the given x; cars are plain tagged objects, or
// carry a TrafficCar when `trafficCars` is set.
struct SpawnerRig : WorldRig {
    VehicleSpawner* spawner = nullptr;
    std::vector<float> laneX;

    // Sets a one-row schedule, 200 apart with no lane-changers, before the spawner exists. A test
    // that wants other rows calls useSchedule again before its first step.
    SpawnerRig(std::vector<float> lanes, bool trafficCars = false, int driveType = 1)
        : WorldRig(driveType), laneX(lanes) {
        useSchedule({{0, 200, 0}});
        // trafficCars is captured by value because the template is run for cars spawned after the
        // constructor has returned.
        engine.registerTemplate("Car", [trafficCars](Engine& e) -> SceneObject& {
            SceneObject& car = e.createObject("Car");
            car.setTag("Traffic Car");
            if (trafficCars) car.addComponent<TrafficCar>();
            return car;
        });
        engine.buildBatch([&] {
            SceneObject& o = engine.createObject("VehicleSpawner");
            o.transform().setPosition({0, 0, 500});
            spawner = &o.addComponent<VehicleSpawner>();
            spawner->vehicles = {"Car"};
            for (float x : lanes) {
                SceneObject& point = engine.createObject("Lane", &o.transform());
                point.transform().setLocalPosition({x, 0, 0});
                spawner->Lines.emplace_back(&point);
            }
        });
    }
    std::vector<SceneObject*> cars() const { return engine.findObjectsWithTag("Traffic Car"); }
    int laneOf(const SceneObject* car) const {
        for (size_t i = 0; i < laneX.size(); ++i)
            if (std::abs(car->transform().position().x - laneX[i]) < 0.01f) return int(i);
        return -1;
    }
    float nextSpawn() const { return spawner->spawnable()->NextSpawnDistance(); }
};

// One car comes per step while a mark lies behind the spawner at z 500. Marks are 200 apart, so
// three cars and a next mark of 600 account for 0, 200 and 400.
TEST(VehicleSpawner, RideOpensWithABurstOfThreeCarsForASpacingOf200) {
    SpawnerRig rig({-6, -2, 2, 6});
    rig.step();  // the first frame: the spawner finds the bike at its end
    EXPECT_TRUE(rig.cars().empty());
    std::vector<size_t> counts;
    for (int i = 0; i < 5; ++i) {
        rig.step();
        counts.push_back(rig.cars().size());
    }
    EXPECT_EQ(counts, (std::vector<size_t>{1, 2, 3, 3, 3}));
    EXPECT_FLOAT_EQ(rig.nextSpawn(), 600);
    for (SceneObject* car : rig.cars()) EXPECT_NEAR(car->transform().position().z, 500, 0.01f);
    // Then one car per 200 units the rider covers.
    rig.moveBikeTo(150);
    rig.step(3);
    EXPECT_EQ(rig.cars().size(), 4u) << "the spawner passed 600 at bike z 150";
    // The fourth car moved the mark to 800. With the bike at 290 the spawner is at 790 and must
    // wait; at 310 it is at 810 and the fifth car comes.
    rig.moveBikeTo(290);
    rig.step(3);
    EXPECT_EQ(rig.cars().size(), 4u);
    rig.moveBikeTo(310);
    rig.step(3);
    EXPECT_EQ(rig.cars().size(), 5u);
}

TEST(VehicleSpawner, KeepsFiveHundredAheadOfTheBike) {
    SpawnerRig rig({0});
    rig.step(2);
    rig.moveBikeTo(1234);
    rig.step();
    EXPECT_FLOAT_EQ(rig.spawner->transform().position().z, 1734);
    EXPECT_FLOAT_EQ(rig.spawner->Lines[0]->transform().position().z, 1734) << "lanes travel along";
}

TEST(VehicleSpawner, TwoLanePointsAlternateUnlessTheRedrawsRunOut) {
    SpawnerRig rig({-3, 3});
    rig.step(2);
    std::vector<int> lanes;
    for (int i = 0; i < 400; ++i) {
        SceneObject* car = rig.spawner->SpawnObject();
        ASSERT_TRUE(car);
        lanes.push_back(rig.laneOf(car));
    }
    int repeats = 0;
    for (size_t i = 1; i < lanes.size(); ++i) repeats += lanes[i] == lanes[i - 1];
    // A repeat needs the first draw and all three redraws to land on the same lane: 1 in 16.
    EXPECT_GT(repeats, 0);
    EXPECT_LT(repeats, 60);
    // Out of 400 this allows about 9 to 41 repeats around the expected 25, which is tighter than
    // the bound of 60 above.
    EXPECT_NEAR(repeats / 400.0, 1.0 / 16, 0.04);
}

// With a single lane a redraw gives the same lane again, so the limit on redraws is what lets the
// spawn finish.
TEST(VehicleSpawner, OneLanePointTakesEveryCar) {
    SpawnerRig rig({4});
    rig.step(6);
    ASSERT_EQ(rig.cars().size(), 3u);
    for (SceneObject* car : rig.cars()) EXPECT_EQ(rig.laneOf(car), 0);
}

TEST(VehicleSpawner, DriveTypesWithoutTrafficSpawnNothing) {
    struct Case {
        int driveType;
        bool traffic;
    };
    for (Case c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{3, false}}) {
        SpawnerRig rig({-2, 2}, false, c.driveType);
        // A Ref is needed here: for drive types 2 and 3 the spawner is gone after the steps, and
        // the Ref then tests false where the rig's raw pointer would dangle.
        Ref<VehicleSpawner> spawner = rig.spawner;
        rig.step(30);
        rig.moveBikeTo(2000);
        rig.step(30);
        EXPECT_EQ(!rig.cars().empty(), c.traffic) << "drive type " << c.driveType;
        EXPECT_EQ(bool(spawner), c.traffic) << "drive type " << c.driveType;
    }
}

TEST(VehicleSpawner, LaneChangerShareFollowsTheSchedule) {
    struct Case {
        float percent;
        int expected;  // lane-changers among 50 cars; -1: some but not all
    };
    // The ends are exact, not statistical. If 0.5 were a true chance, 50 cars would include a
    // changer in about 22% of runs, and a true 99% would miss one in about 40%.
    for (Case c : {Case{0, 0}, Case{0.5f, 0}, Case{50, -1}, Case{99, 50}}) {
        SpawnerRig rig({-2, 2}, true);
        useSchedule({{0, 10, c.percent}});
        rig.step(2);
        int changers = 0;
        // The limit of 200 steps ends the loop if too few cars come; the ASSERT below then reports
        // it.
        for (int i = 0; rig.cars().size() < 50 && i < 200; ++i) {
            rig.moveBikeTo(10.0f * static_cast<float>(i));
            rig.step();
        }
        ASSERT_EQ(rig.cars().size(), 50u);
        for (SceneObject* car : rig.cars())
            changers += car->getComponent<TrafficCar>()->IsChangeLaneCar();
        if (c.expected >= 0)
            EXPECT_EQ(changers, c.expected) << c.percent << "%";
        else
            EXPECT_TRUE(changers > 5 && changers < 45) << c.percent << "%: " << changers;
    }
}

TEST(VehicleSpawner, FreezeKeepsTheMarkAndReviveResumesFromIt) {
    SpawnerRig rig({-2, 2});
    rig.step(6);
    ASSERT_EQ(rig.cars().size(), 3u);
    rig.moveBikeTo(300);
    rig.step(2);  // mark 600 passed once the spawner is at z 800: a fourth car, mark 800
    // The spawner stands exactly on 800 and two steps made no fifth car, so a mark has to be
    // passed, not just reached.
    ASSERT_EQ(rig.cars().size(), 4u);
    const float mark = rig.nextSpawn();
    EXPECT_FLOAT_EQ(mark, 800);

    rig.spawner->isActive = false;  // the game manager's traffic freeze
    rig.moveBikeTo(900);
    rig.step(10);
    EXPECT_EQ(rig.cars().size(), 4u);
    EXPECT_FLOAT_EQ(rig.nextSpawn(), mark);

    rig.spawner->isActive = true;  // the revive
    // With the bike at 900 the spawner belongs at 1400, past the marks 800, 1000 and 1200. One
    // step still makes one car and moves the mark by 200, so the backlog is not released at once.
    rig.step();
    EXPECT_EQ(rig.cars().size(), 5u);
    EXPECT_FLOAT_EQ(rig.nextSpawn(), mark + 200) << "resumed from the mark reached before";
}

TEST(VehicleSpawner, AdvancesTheScheduleWithTheBikesDistance) {
    SpawnerRig rig({-2, 2});
    // Three rows are needed to see row 1, as the last row is not used. The bike counts metres and
    // the marks are kilometres, so 999 is still row 0 and 1000 is row 1.
    useSchedule({{0, 200, 0}, {1, 100, 0}, {2, 50, 0}});
    rig.step(2);
    rig.controller->Distance(999);
    rig.step();
    EXPECT_FLOAT_EQ(VehicleSpawnDataMgr::getInstance().CarSpawnDis(), 200);
    rig.controller->Distance(1000);
    rig.step();
    EXPECT_FLOAT_EQ(VehicleSpawnDataMgr::getInstance().CarSpawnDis(), 100);
}

}  // namespace
}  // namespace ot::test
