// The traffic freeze at a death and its release at the revive. A car goes when
// z + 1000 - d x 1000 < 500 (d the ride's distance in metres); every other car stops its
// forward motion and its driving until the revive.
#include <gtest/gtest.h>

#include "ride_world.h"
#include "world/traffic_car.h"
#include "world/vehicle_spawner.h"

namespace ot::test {
namespace {

struct FreezeCase {
    float distance;  // metres ridden
    float z;         // the car's place along the road
    bool cleared;
};
void PrintTo(const FreezeCase& c, std::ostream* os) {
    *os << "car at z " << c.z << " after " << c.distance << " m";
}

class TrafficFreeze : public ::testing::TestWithParam<FreezeCase> {};

TEST_P(TrafficFreeze, ClearsCarsBehindTheMarkAndStopsTheRest) {
    const FreezeCase c = GetParam();
    RideWorld w;
    GameManager& m = w.addManager();
    VehicleSpawner& spawner = w.engine.createObject("Spawner").addComponent<VehicleSpawner>();
    Rigidbody& car = w.addBody("Car", "Traffic Car", {4, 0.75f, c.z}, {2, 1.5f, 4.4f}, 1200);
    TrafficCar& traffic = car.sceneObject().addComponent<TrafficCar>();
    Ref<SceneObject> carObject = &car.sceneObject();
    w.frame();  // the manager finds the spawner at the end of the first frame

    car.setVelocity({1.5f, -0.5f, 12});
    m.Distance(c.distance);
    m.PauseAllTrafficCar();
    EXPECT_FALSE(spawner.isActive);

    if (c.cleared) {
        w.frame();
        EXPECT_FALSE(carObject) << "z " << c.z << " at " << c.distance << " m";
    } else {
        EXPECT_FALSE(traffic.isActive);
        EXPECT_EQ(car.velocity(), Vec3(1.5f, -0.5f, 0)) << "only the forward motion stops";
        w.frame();
        ASSERT_TRUE(carObject) << "z " << c.z << " at " << c.distance << " m";
    }

    m.Reivie();
    EXPECT_TRUE(spawner.isActive);
    if (!c.cleared) {
        EXPECT_TRUE(traffic.isActive);
    }
}

INSTANTIATE_TEST_SUITE_P(Marks, TrafficFreeze,
                         ::testing::Values(FreezeCase{0, -501, true}, FreezeCase{0, -500, false},
                                           FreezeCase{0, 300, false}, FreezeCase{2, 1499, true},
                                           FreezeCase{2, 1500, false}, FreezeCase{10, 9499, true},
                                           FreezeCase{10, 9500, false}));

// The list kept for the revive may name cars destroyed since (left behind, or cleared): the
// revive skips them and still releases the others and the spawner.
TEST(TrafficFreeze, ReviveSkipsCarsDestroyedSinceTheFreeze) {
    RideWorld w;
    GameManager& m = w.addManager();
    Rigidbody& gone = w.addBody("Gone", "Traffic Car", {4, 0.75f, 100}, {2, 1.5f, 4.4f}, 1200);
    gone.sceneObject().addComponent<TrafficCar>();
    Rigidbody& kept = w.addBody("Kept", "Traffic Car", {-4, 0.75f, 120}, {2, 1.5f, 4.4f}, 1200);
    TrafficCar& keptTraffic = kept.sceneObject().addComponent<TrafficCar>();
    w.frame();

    m.PauseAllTrafficCar();
    ASSERT_EQ(m.trafficVehicles.size(), 2u);
    w.engine.destroy(&gone.sceneObject());
    w.frame();
    m.Reivie();
    EXPECT_TRUE(keptTraffic.isActive);
}

}  // namespace
}  // namespace ot::test
