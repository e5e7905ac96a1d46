// A whole ride of the test level on full throttle: the bike reaches its table top speed,
// counts its distance, passes the parked cars, earns the overtake and the checkpoint.
#include <gtest/gtest.h>

#include "content/test_level.h"
#include "core/cfg_mgr.h"
#include "ride_world.h"

namespace ot::test {
namespace {

TEST(TestLevel, FullThrottleReachesTopSpeedCountingDistanceAndEarningTheCourse) {
    RideWorld w;
    content::registerTestLevel(w.engine);
    ASSERT_TRUE(w.engine.loadSceneNow("TestLevel"));
    BikeController* bike = w.engine.findObjectOfType<BikeController>();
    ASSERT_NE(bike, nullptr);
    EXPECT_EQ(bike->sceneObject().tag(), "Player");
    ASSERT_EQ(w.engine.findObjectsWithTag("Traffic Car").size(), 4u);
    ASSERT_EQ(w.engine.findObjectsWithTag("Road").size(), 2u);

    const float top = (*CfgMgr::getInstance().GetMotoBikeData(1))["maxSpeed"].get<float>();
    float lastDistance = 0;
    int distanceSteps = 0;
    for (int i = 0; i < 20 * 60; ++i) {
        bike->isThrottle = true;  // held, as the controls do
        w.frame();
        if (bike->Distance() > lastDistance) ++distanceSteps;
        ASSERT_GE(bike->Distance(), lastDistance);
        lastDistance = bike->Distance();
    }
    GameManager* m = GameManager::Instance;
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->IsGameRunning()) << "no crash on a straight ride down the middle";
    EXPECT_EQ(bike->currentSpeed, top);
    EXPECT_GT(bike->Distance(), 1500.0f);
    EXPECT_GT(distanceSteps, 600) << "counted all along, not at once";
    EXPECT_EQ(m->Distance(), bike->Distance());
    EXPECT_EQ(m->OvertakeCarTimes(), 1.0f);
    // 30 s, less the 20 s ridden, plus the checkpoint's 5 and the overtake's 0.25.
    EXPECT_NEAR(m->curCheckpointTimeLeft(), 30.0f - 20.0f + 5.0f + 0.25f, 0.05f);
}

}  // namespace
}  // namespace ot::test
