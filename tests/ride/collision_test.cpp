// The crash rule on the bike: the road's edge kills above deadVelocity of relative speed, a
// traffic car above deadVelocity of the bike's own forward speed; anything slower bounces. A
// car that was hit stops driving by itself either way.
#include <gtest/gtest.h>

#include "ride/collision_controller.h"
#include "ride_world.h"
#include "world/traffic_car.h"

namespace ot::test {
namespace {

// A bare bike body: the crash rule alone, nothing pushing it but the velocity it is given.
struct Contact {
    RideWorld w;
    GameManager& manager;
    Rigidbody& bike;
    CollisionController& rule;
    EventLog log;

    Contact()
        : manager(w.addManager()),
          bike(w.addBody("Bike", "Player", {0, 0.75f, 0}, {0.8f, 1.5f, 2.1f}, 6800)),
          rule(bike.sceneObject().addComponent<CollisionController>()) {
        rule.collisionSound = testClip("collision");
        log.listen(Event::OnShowGameHealthImage);
    }
    bool died() const { return log.count(Event::OnShowGameHealthImage) > 0; }
    size_t knocks() const {
        size_t n = 0;
        for (AudioSource* s : bike.sceneObject().getComponents<AudioSource>())
            n += s->oneShots().size();
        return n;
    }
    // Steps until the first contact has been handled (the knock is heard).
    void untilContact() {
        ASSERT_TRUE(w.frameUntil([&] { return knocks() > 0; }, 240, 0.02f)) << "no contact";
    }
};

struct EdgeCase {
    float speed;  // the bike's speed straight at the edge: the contact's relative speed
    bool dies;
};
void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << "edge at " << c.speed;
}

class RoadEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(RoadEdge, KillsAboveDeadVelocityOfRelativeSpeed) {
    Contact c;
    c.w.addWall("Road", {3, 0.75f, 0}, {0.5f, 1.5f, 50});
    c.w.frame(0.02f);
    c.bike.setVelocity({GetParam().speed, 0, 0});
    c.untilContact();
    EXPECT_EQ(c.died(), GetParam().dies) << "at " << GetParam().speed;
}

INSTANTIATE_TEST_SUITE_P(Speeds, RoadEdge,
                         ::testing::Values(EdgeCase{20, false}, EdgeCase{30, false},
                                           EdgeCase{30.5f, true}, EdgeCase{45, true}));

struct CarCase {
    float forwardSpeed;  // the bike's forward speed as the game manager holds it
    float closingSpeed;  // how fast the bike really runs into the car
    bool dies;
};
void PrintTo(const CarCase& c, std::ostream* os) {
    *os << "car, forward " << c.forwardSpeed << ", closing " << c.closingSpeed;
}

class TrafficHit : public ::testing::TestWithParam<CarCase> {};

TEST_P(TrafficHit, KillsAboveDeadVelocityOfTheBikesForwardSpeedWhateverTheImpact) {
    const CarCase k = GetParam();
    Contact c;
    Rigidbody& car = c.w.addBody("Car", "Traffic Car", {0, 0.75f, 6}, {2, 1.5f, 4.4f}, 5000);
    TrafficCar& traffic = car.sceneObject().addComponent<TrafficCar>();
    c.w.frame(0.02f);
    c.manager.CurrentSpeed(k.forwardSpeed);
    c.bike.setVelocity({0, 0, k.closingSpeed});
    c.untilContact();
    EXPECT_EQ(c.died(), k.dies) << "forward " << k.forwardSpeed << ", closing " << k.closingSpeed;
    EXPECT_FALSE(traffic.enabled()) << "a hit car stops driving itself, bounce or not";
}

INSTANTIATE_TEST_SUITE_P(Speeds, TrafficHit,
                         ::testing::Values(CarCase{30, 30, false}, CarCase{30.01f, 10, true},
                                           CarCase{20, 60, false}, CarCase{80, 80, true}));

// A touch of the edge below the limit leaves the bike riding on: no death, no spin, and the
// bounce does not drive it into the edge.
TEST(RoadEdge, SlowTouchBouncesAndTheBikeRidesOn) {
    Contact c;
    c.w.addWall("Road", {3, 0.75f, 0}, {0.5f, 1.5f, 200});
    c.w.frame(0.02f);
    c.bike.setVelocity({8, 0, 25});
    c.untilContact();
    EXPECT_FALSE(c.died()) << "relative speed is about 26";
    c.w.frames(25, 0.02f);
    EXPECT_FALSE(c.died());
    EXPECT_LE(c.bike.transform().position().x, 3 - 0.25f - 0.4f + 0.01f) << "not into the edge";
    EXPECT_GT(c.bike.velocity().z, 20.0f);
    EXPECT_EQ(c.bike.angularVelocity(), vec3::zero);
}

// The shipped bikes steered hard into the edge at speed: the crash is at the edge, and the
// dead bike slides along it on the road until the revive offer, instead of through it.
struct SteerCase {
    int bike;
    Vec3 velocity;  // as it sets off from the centre line
};
void PrintTo(const SteerCase& c, std::ostream* os) {
    *os << "bike " << c.bike << " at " << c.velocity.x << " sideways, " << c.velocity.z;
}

class SteeredIntoTheEdge : public ::testing::TestWithParam<SteerCase> {};

TEST_P(SteeredIntoTheEdge, HoldsTheBikeOnTheRoadThroughTheCrash) {
    const SteerCase k = GetParam();
    RideWorld w;
    GameManager& manager = w.addManager();
    w.addWall("Road", {11.25f, 0.6f, 1500}, {0.5f, 1.2f, 3000});
    BikeController& bike = w.addBike(k.bike);
    EventLog log;
    log.listen(Event::OnShowGameHealthImage);
    log.listen(Event::OnEndGame);
    w.frame(0.02f);
    Rigidbody& body = *bike.getComponent<Rigidbody>();
    body.setVelocity(k.velocity);
    float widest = 0, crashedAt = 0;
    for (int i = 0; i < 60 * 4 && log.count(Event::OnEndGame) == 0; ++i) {
        bike.steerInput = 1;
        bike.isThrottle = true;
        w.frame();
        widest = std::max(widest, bike.transform().position().x);
        if (crashedAt == 0 && !manager.IsGameRunning()) crashedAt = bike.transform().position().x;
    }
    EXPECT_EQ(log.count(Event::OnEndGame), 1u);
    EXPECT_GT(crashedAt, 10.5f) << "the crash is at the edge";
    EXPECT_LE(widest, 11 - 0.4f + 0.02f) << "the bike's side past the edge's face";
}

INSTANTIATE_TEST_SUITE_P(Bikes, SteeredIntoTheEdge,
                         ::testing::Values(SteerCase{0, {48, 0, 100}}, SteerCase{7, {60, 0, 210}},
                                           SteerCase{7, {250, 0, 231}}));

}  // namespace
}  // namespace ot::test
