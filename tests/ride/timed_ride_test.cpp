// A timed ride on a free road (drive type 2), full throttle from the start, in every level:
// the checkpoints' seconds never keep up with the clock, so the countdown runs out within five
// minutes on the slowest bike, a middle one and the fastest, and the faster bike gets farther.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

#include "../support/game_binary.h"
#include "../support/test_support.h"

namespace ot::test {
namespace {

constexpr int kFiveMinutes = 300 * 50;  // frames of 0.02 s
constexpr int kCoastDown = 250;         // frames the bike slows after the clock ran out

class TimedRide : public ::testing::TestWithParam<int> {};

TEST_P(TimedRide, RunsOutWithinFiveMinutesAndAFasterBikeGetsFarther) {
    const std::string level = "Level" + std::to_string(GetParam());
    float slowerDistance = 0;
    for (int bike : {0, 3, 7}) {
        TempDir dir;
        const std::string data = dir.path();
        ASSERT_EQ(
            runGame({"--data-dir", data, "prefs", "set", "SelectedDriveType", "int", "2"}).code, 0);
        ASSERT_EQ(runGame({"--data-dir", data, "prefs", "set", "CurrentBike", "int",
                           std::to_string(bike)})
                      .code,
                  0);
        const GameRun r = runGame({"--headless", "--quiet", "--scene", level, "--dt", "0.02",
                                   "--frames", std::to_string(kFiveMinutes + kCoastDown + 10),
                                   "--data-dir", data, "--dump", dir / "end.json"});
        ASSERT_EQ(r.code, 0) << r.out;
        const nlohmann::json rules = componentFields(readDump(dir / "end.json"), "GameManager");
        ASSERT_TRUE(rules.is_object());
        // (The coasting bike may cross a checkpoint after the clock ran out, which adds its
        // seconds to a clock no longer running.)
        EXPECT_TRUE(rules.at("timeRanOut").get<bool>())
            << level << ", bike " << bike << ": time left after five minutes";
        EXPECT_FALSE(rules.at("IsGameRunning").get<bool>()) << level << ", bike " << bike;
        const float distance = rules.at("Distance").get<float>();
        EXPECT_GT(distance, slowerDistance) << level << ", bike " << bike;
        slowerDistance = distance;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, TimedRide, ::testing::Values(1, 2, 3, 4));

}  // namespace
}  // namespace ot::test
