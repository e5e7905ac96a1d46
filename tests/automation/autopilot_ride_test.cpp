// The autopilot rides every level headless through the game binary: the road keeps coming and
// goes behind, the traffic keeps coming and goes behind, the bike overtakes and survives. Each
// ride prints its figures (live road pieces and traffic cars at the end, their peaks,
// overtakes). A minute per level runs with the suite; the ten-minute soak rides run with
// OT_SOAK set (ctest -L soak).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../support/game_binary.h"
#include "../support/test_support.h"

namespace ot::test {
namespace {

constexpr float kRideDt = 0.02f;

struct PilotRide {
    nlohmann::json pilot;  // the autopilot's figures
    int pieces = 0;        // road pieces alive at the end
    int cars = 0;          // traffic cars alive at the end
    std::string scene;
};

// Rides `level` for `seconds` of game time in the endless drive type with the keyboard
// controls (so the autopilot may brake), and reads the dump at the end.
PilotRide ride(int level, float seconds, int seed) {
    TempDir dir;
    const std::string data = dir.path();
    EXPECT_EQ(runGame({"--data-dir", data, "prefs", "set", "UseKeyboard", "int", "1"}).code, 0);
    EXPECT_EQ(runGame({"--data-dir", data, "prefs", "set", "SelectedDriveType", "int", "1"}).code,
              0);
    const std::string dump = dir / "end.json";
    const int frames = static_cast<int>(seconds / kRideDt + 0.5f);
    const GameRun run =
        runGame({"--headless", "--quiet", "--autopilot", "--scene", "Level" + std::to_string(level),
                 "--dt", "0.02", "--frames", std::to_string(frames), "--seed", std::to_string(seed),
                 "--data-dir", data, "--dump", dump});
    EXPECT_EQ(run.code, 0) << run.out;
    PilotRide r;
    const nlohmann::json d = nlohmann::json::parse(readFile(dump), nullptr, false);
    if (d.is_discarded()) return r;
    r.scene = d.value("scene", "");
    for (const auto& object : d.at("objects")) {
        if (object.at("tag") == "Traffic Car") ++r.cars;
        for (const auto& c : object.at("components")) {
            if (c.at("type") == "NextTrigger") ++r.pieces;
            if (c.at("type") == "Autopilot") r.pilot = c.at("fields");
        }
    }
    return r;
}

void checkRide(int level, float seconds) {
    const PilotRide r = ride(level, seconds, level);
    ASSERT_TRUE(r.pilot.is_object()) << "no autopilot in the dump of Level" << level;
    const nlohmann::json& p = r.pilot;
    std::printf("Level%d, %.0f s: %.0f m, %.0f overtakes, %d deaths; road pieces %d (most %d), "
                "traffic cars %d (most %d)\n",
                level, p.at("gameTime").get<double>(), p.at("distance").get<double>(),
                p.at("overtakes").get<double>(), p.at("deaths").get<int>(), r.pieces,
                p.at("maxPieces").get<int>(), r.cars, p.at("maxCars").get<int>());
    EXPECT_NEAR(p.at("gameTime").get<double>(), seconds, 0.1) << "the ride ran its full time";
    EXPECT_EQ(p.at("deaths").get<int>(), 0);
    // Ridden most of the way at speed, past a good number of cars.
    EXPECT_GT(p.at("distance").get<double>(), seconds * 60);
    EXPECT_GT(p.at("overtakes").get<double>(), seconds / 10);
    // The road ahead, the piece under the bike and the one just left: no more.
    EXPECT_GE(r.pieces, 2);
    EXPECT_LE(p.at("maxPieces").get<int>(), 3);
    // Cars come and go: a few dozen at most, however long the ride.
    EXPECT_GT(r.cars, 0);
    EXPECT_LE(p.at("maxCars").get<int>(), 40);
}

class AutopilotRide : public ::testing::TestWithParam<int> {};

TEST_P(AutopilotRide, AMinuteKeepsRoadAndTrafficBoundedAndOvertakes) {
    checkRide(GetParam(), 60);
}

class AutopilotSoak : public ::testing::TestWithParam<int> {};

TEST_P(AutopilotSoak, TenMinutesKeepRoadAndTrafficBoundedAndOvertake) {
    if (!std::getenv("OT_SOAK")) GTEST_SKIP() << "the soak rides run with OT_SOAK set";
    checkRide(GetParam(), 600);
}

INSTANTIATE_TEST_SUITE_P(Levels, AutopilotRide, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });
INSTANTIATE_TEST_SUITE_P(Levels, AutopilotSoak, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace ot::test
