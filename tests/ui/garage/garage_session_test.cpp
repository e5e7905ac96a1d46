// The garage played through the game binary, headless, as a player would: the first start
// from the start scene, coins given through the prefs command, a bike, a drive mode and a
// level bought and chosen by clicking through the menus, then a ride that ends in a crash and
// the way back to the garage, whose labels must show what the store holds.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../../support/game_binary.h"
#include "../../support/test_support.h"

namespace ot::test {
namespace {

bool activeInHierarchy(const nlohmann::json& dump, const std::string& path) {
    return objectAt(dump, path).value("activeInHierarchy", false);
}

class GarageSession : public ::testing::Test {
  protected:
    // A headless run on the test's saved data with ARGS after it.
    GameRun headless(const std::vector<std::string>& args) const {
        std::vector<std::string> all = {"--headless", "--data-dir", data()};
        all.insert(all.end(), args.begin(), args.end());
        return runGame(all);
    }
    std::string data() const { return dir / "data"; }
    TempDir dir;
};

TEST_F(GarageSession, FirstRunBuyChooseRideCrashAndBackToTheGarage) {
    // The first start: the start scene hands over to the garage, which writes the first run.
    GameRun first = headless({"--frames", "20", "--dump", dir / "first.json"});
    ASSERT_EQ(first.code, 0) << first.out;
    nlohmann::json d = readDump(dir / "first.json");
    EXPECT_EQ(d["scene"], "Garage");
    EXPECT_EQ(d["prefs"]["FirstRun"], 3);
    EXPECT_EQ(d["prefs"]["Coins"], 500);
    EXPECT_EQ(textAt(d, "GarageMenu/TopBar/Coins/Amount"), "500");
    EXPECT_EQ(textAt(d, "GarageMenu/TopBar/Best/Distance"), "0M");

    GameRun set = runGame({"--data-dir", data(), "prefs", "set", "Coins", "int", "3500"});
    ASSERT_EQ(set.code, 0) << set.out;

    // Bike 2 (1500 coins), the endless drive mode (2000), the first level, ride: steer into
    // the road's edge at speed, let the revive offer run out, and go back to the garage.
    const std::string script[] = {
        "12 click GarageMenu/MainPanel/Bikes",
        "14 click GarageMenu/BikePanel/Tiles/BikeTile1",
        "16 click GarageMenu/BikePanel/Info/Buy",
        "17 dump " + dir / "bought.json",
        "18 click GarageMenu/BikePanel/Back",
        "20 click GarageMenu/MainPanel/Play",
        "22 click GarageMenu/ModePanel/Cards/Mode1",
        "24 click GarageMenu/ModePanel/Buy",
        "26 click GarageMenu/ModePanel/Select",
        "28 click GarageMenu/LevelPanel/Cards/Level0",
        "30 click GarageMenu/LevelPanel/Start",
        "31 dump " + dir / "starting.json",
        "300 key down RightArrow",
        "1200 dump " + dir / "result.json",
        "1201 click RaceInterface/Overlays/Result/Card/Exit",
        "1300 dump " + dir / "garage.json",
    };
    std::string text;
    for (const std::string& line : script) text += line + "\n";
    writeFile(dir / "menus.txt", text);
    GameRun menus = headless({"--frames", "1300", "--input", dir / "menus.txt"});
    ASSERT_EQ(menus.code, 0) << menus.out;

    nlohmann::json bought = readDump(dir / "bought.json");
    EXPECT_EQ(bought["prefs"]["Bike1"], 3);
    EXPECT_EQ(bought["prefs"]["CurrentBike"], 1);
    EXPECT_EQ(bought["prefs"]["Coins"], 2000);
    EXPECT_EQ(textAt(bought, "GarageMenu/TopBar/Coins/Amount"), "2000");
    EXPECT_FALSE(activeInHierarchy(bought, "GarageMenu/BikePanel/Info/Buy"));
    EXPECT_FALSE(activeInHierarchy(bought, "GarageMenu/BikePanel/Tiles/BikeTile1/Lock"));

    nlohmann::json starting = readDump(dir / "starting.json");
    EXPECT_EQ(starting["prefs"]["DriveType1"], 3);
    EXPECT_EQ(starting["prefs"]["SelectedDriveType"], 1);
    EXPECT_EQ(starting["prefs"]["CurrentLevel"], 0);
    EXPECT_EQ(starting["prefs"]["Coins"], 0);
    EXPECT_EQ(textAt(starting, "GarageMenu/TopBar/Coins/Amount"), "0");
    EXPECT_TRUE(activeInHierarchy(starting, "LoadingScreen"));

    nlohmann::json result = readDump(dir / "result.json");
    EXPECT_EQ(result["scene"], "Level1");
    EXPECT_TRUE(activeInHierarchy(result, "RaceInterface/Overlays/Result"));

    nlohmann::json back = readDump(dir / "garage.json");
    ASSERT_EQ(back["scene"], "Garage");
    const int coins = back["prefs"]["Coins"].get<int>();
    const float best = back["prefs"]["MaxDistance"].get<float>();
    EXPECT_GT(best, 0.0f);
    EXPECT_EQ(textAt(back, "GarageMenu/TopBar/Coins/Amount"), std::to_string(coins));
    EXPECT_EQ(textAt(back, "GarageMenu/TopBar/Best/Distance"),
              std::to_string(static_cast<int>(best)) + "M");
    EXPECT_EQ(best, static_cast<float>(static_cast<int>(best)));  // whole metres
    EXPECT_EQ(back["prefs"]["CurrentBike"], 1);                   // the bought bike stays
}

}  // namespace
}  // namespace ot::test
