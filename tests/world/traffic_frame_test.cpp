// Steady riding through traffic allocates nothing per frame: the spawner keeping ahead, the
// game's car templates driving, looking ahead, signalling and changing lanes, their side zones
// and the clean-up checks all run on what they already hold. (Creating a car is a spawn and
// may allocate; none happens in the measured frames.)
#include <gtest/gtest.h>

#include "../support/alloc_counter.h"
#include "content/traffic_cars.h"
#include "world/traffic_car.h"
#include "world/vehicle_spawner.h"
#include "world_rig.h"

namespace ot::test {
namespace {

TEST(TrafficFrame, SteadyRidingThroughTrafficAllocatesNothing) {
    WorldRig rig;
    // Every car a lane-changer; one spawn, then the next one never comes.
    useSchedule({{0, 1000000, 99}});
    content::registerTrafficCars(rig.engine);
    rig.controller->currentSpeed = 60;
    VehicleSpawner* spawner = nullptr;
    rig.engine.buildBatch([&] {
        SceneObject& o = rig.engine.createObject("VehicleSpawner");
        o.transform().setPosition({0, 0, 500});
        spawner = &o.addComponent<VehicleSpawner>();
        for (std::string_view name : content::kTrafficCarNames)
            spawner->vehicles.emplace_back(name);
        for (float x : {-6.75f, -2.25f, 2.25f, 6.75f}) {
            SceneObject& lane = rig.engine.createObject("Lane", &o.transform());
            lane.transform().setLocalPosition({x, 0, 0});
            spawner->Lines.emplace_back(&lane);
        }
    });
    // More cars alongside it, two lanes apart so every one of them signals and changes lanes.
    for (int i = 0; i < 5; ++i) {
        SceneObject* car =
            rig.engine.instantiate(content::kTrafficCarNames[i],
                                   {i % 2 ? -4.5f : 4.5f, 0, 120.0f + 40 * i}, identityQuat());
        car->getComponent<TrafficCar>()->IsChangeLaneCar(true);
    }
    float z = 0;
    auto frame = [&] {
        z += 60 * kWorldStep;
        rig.moveBikeTo(z);
        rig.step();
    };
    // Starts, the spawn, the signals and lane changes, the first checks: lists take their size.
    for (int i = 0; i < 150; ++i) frame();
    ASSERT_EQ(rig.countTagged("Traffic Car"), 6u);

    AllocationCounter counter;
    for (int i = 0; i < 300; ++i) frame();
    EXPECT_EQ(counter.count(), 0);
}

}  // namespace
}  // namespace ot::test
