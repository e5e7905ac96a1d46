// The game binary rides the test level headless with the throttle held on the keyboard (a
// timed input script) and its dumps show the bike at the table's top speed, its distance
// counting.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../support/game_binary.h"
#include "../support/test_support.h"

namespace ot::test {
namespace {

TEST(HeadlessRide, ThrottleHeldOnTheKeyboardRidesTheTestLevelToTopSpeed) {
    TempDir dir;
    const std::string data = dir.path();
    ASSERT_EQ(runGame({"--data-dir", data, "prefs", "set", "UseKeyboard", "int", "1"}).code, 0);
    ASSERT_EQ(runGame({"--data-dir", data, "prefs", "set", "ThrottleMode", "int", "1"}).code, 0);
    const std::string script = dir / "ride.txt";
    writeFile(script, "# hold the throttle from the first frame\n1 key down W\n300 dump " +
                          (dir / "early.json") + "\n");
    const GameRun r = runGame({"--headless", "--quiet", "--scene", "TestLevel", "--frames", "1200",
                               "--data-dir", data, "--input", script, "--dump", dir / "end.json"});
    ASSERT_EQ(r.code, 0) << r.out;

    const auto early = readDump(dir / "early.json");
    const auto end = readDump(dir / "end.json");
    const nlohmann::json bikeEarly = componentFields(early, "BikeController");
    const nlohmann::json bikeEnd = componentFields(end, "BikeController");
    ASSERT_TRUE(bikeEarly.is_object());
    ASSERT_TRUE(bikeEnd.is_object());

    // The first bike of the table: top speed 105.
    EXPECT_EQ(bikeEnd.at("maxSpeed").get<float>(), 105.0f);
    EXPECT_EQ(bikeEnd.at("currentSpeed").get<float>(), bikeEnd.at("maxSpeed").get<float>());
    EXPECT_TRUE(bikeEnd.at("isThrottle").get<bool>());
    EXPECT_GT(bikeEarly.at("currentSpeed").get<float>(), 30.0f);
    EXPECT_LT(bikeEarly.at("currentSpeed").get<float>(), 105.0f) << "still rising at 5 s";
    EXPECT_GT(bikeEarly.at("Distance").get<float>(), 50.0f);
    EXPECT_GT(bikeEnd.at("Distance").get<float>(), bikeEarly.at("Distance").get<float>() + 1000);
    EXPECT_EQ(bikeEnd.at("speedText").get<std::string>(), "105 KM ");

    const nlohmann::json rules = componentFields(end, "GameManager");
    ASSERT_TRUE(rules.is_object());
    EXPECT_TRUE(rules.at("IsGameRunning").get<bool>());
    EXPECT_EQ(rules.at("Distance"), bikeEnd.at("Distance"));
    EXPECT_EQ(end.at("prefs").at("MaxDistance"), bikeEnd.at("Distance")) << "a new best, saved";
}

}  // namespace
}  // namespace ot::test
