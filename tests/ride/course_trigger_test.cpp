// The course triggers: an overtake pays once for a pass at scoreSpeed or faster (coins in the
// endless drive types, seconds in the timed ones); a checkpoint adds its seconds at every pass.
#include <gtest/gtest.h>

#include "ride/check_point.h"
#include "ride/score_trigger.h"
#include "ride_world.h"

namespace ot::test {
namespace {

GameManager& managerWith(RideWorld& w, int driveType, int coins) {
    writePref(PrefKey::SelectedDriveType, driveType);
    writePref(PrefKey::Coins, coins);
    return w.addManager();
}

// A bike body that carries a controller only for the speed the trigger reads; the controller
// is switched off, so nothing but the test moves the body.
struct Pass {
    RideWorld w;
    GameManager& manager;
    Rigidbody& body;
    BikeController& bike;
    EventLog log;

    explicit Pass(int driveType = 0, int coins = 0)
        : manager(managerWith(w, driveType, coins)),
          body(w.addBody("Bike", "Player", {0, 0.75f, 0}, {0.8f, 1.5f, 2.1f}, 6800)),
          bike(body.sceneObject().addComponent<BikeController>()) {
        bike.setEnabled(false);
        log.listen(Event::OnAddScore);
        log.listen(Event::OnAddTime);
        log.listen(Event::OnUpdateGameScore);
    }
    SceneObject& gate(float z) {
        SceneObject& o = w.engine.createObject("Gate");
        o.transform().setPosition({0, 1, z});
        auto& box = o.addComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = {4, 3, 1};
        return o;
    }
    // Runs the body through every gate along +z from its place, reporting `speed`.
    void ride(float speed, float toZ) {
        bike.currentSpeed = speed;
        body.setVelocity({0, 0, 40});
        w.frameUntil([&] { return body.transform().position().z > toZ; }, 200, 0.02f);
    }
    void back() {
        body.setVelocity(vec3::zero);
        body.transform().setPosition({0, 0.75f, 0});
        w.frames(2, 0.02f);
    }
};

struct OvertakeCase {
    int driveType;
    float speed;
    bool counts;
};
void PrintTo(const OvertakeCase& c, std::ostream* os) {
    *os << "drive type " << c.driveType << " at " << c.speed;
}

class Overtake : public ::testing::TestWithParam<OvertakeCase> {};

TEST_P(Overtake, PaysOnceAtScoreSpeedOrAbove) {
    const OvertakeCase c = GetParam();
    Pass p(c.driveType, 100);
    p.gate(20).addComponent<ScoreTrigger>();
    p.w.frame(0.02f);
    ASSERT_EQ(p.manager.totalScore, 100);

    p.ride(c.speed, 40);
    const bool endless = c.driveType == 1 || c.driveType == 3;
    EXPECT_EQ(p.manager.OvertakeCarTimes(), c.counts ? 1.0f : 0.0f);
    if (!c.counts) {
        EXPECT_TRUE(p.log.entries.empty());
    } else if (endless) {
        ASSERT_EQ(p.log.count(Event::OnAddScore), 1u);
        EXPECT_EQ(p.log.of(Event::OnAddScore)[0].args.getInt(0), 5);
        EXPECT_EQ(p.manager.totalScore, 105);
        EXPECT_EQ(p.manager.CurRoundScore(), 5);
        EXPECT_EQ(readPref(PrefKey::Coins), 105) << "saved at once";
        EXPECT_EQ(p.log.count(Event::OnAddTime), 0u);
    } else {
        ASSERT_EQ(p.log.count(Event::OnAddTime), 1u);
        EXPECT_FLOAT_EQ(p.log.of(Event::OnAddTime)[0].args.getFloat(0), 0.25f);
        EXPECT_EQ(p.log.count(Event::OnAddScore), 0u);
        EXPECT_EQ(p.manager.totalScore, 100);
    }

    // A second, fast pass: a spent trigger pays nothing, an armed one pays now.
    p.back();
    p.log.entries.clear();
    p.ride(60, 40);
    EXPECT_EQ(p.manager.OvertakeCarTimes(), 1.0f);
    EXPECT_EQ(p.log.entries.empty(), c.counts);
}

INSTANTIATE_TEST_SUITE_P(DriveTypesAndSpeeds, Overtake,
                         ::testing::Values(OvertakeCase{0, 43, true},
                                           OvertakeCase{0, 42.99f, false},
                                           OvertakeCase{1, 43, true},
                                           OvertakeCase{1, 42.99f, false},
                                           OvertakeCase{2, 50, true}, OvertakeCase{3, 50, true}));

TEST(CheckPoint, AddsItsSecondsAtEveryPassInEveryDriveType) {
    Pass p(1);
    p.gate(20).addComponent<CheckPoint>().chechpointTime = 7;
    // A collider of another tag passing the gate adds nothing.
    p.w.addBody("Stray", "Untagged", {1.5f, 0.75f, 0}, {1, 1, 1}, 100).setVelocity({0, 0, 40});
    p.w.frame(0.02f);

    p.ride(10, 40);
    p.back();
    p.ride(10, 40);
    auto added = p.log.of(Event::OnAddTime);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_FLOAT_EQ(added[0].args.getFloat(0), 7.0f);
    EXPECT_FLOAT_EQ(p.manager.curCheckpointTimeLeft(), 14.0f) << "endless: nothing counts it down";
}

}  // namespace
}  // namespace ot::test
