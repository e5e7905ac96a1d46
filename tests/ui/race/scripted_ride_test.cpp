// Rides of the game binary through its race interface, headless, driven by input scripts
// that click the overlays by their paths: a crash, the revive offer and a watched advert; a
// crash whose advert fails, the offer running out, the result and a retry; the pause menu.
//
// When the crash happens depends on the level, so each ride is first probed: the same
// script with dumps every few frames finds the frame at which the offer opens, and the real
// script acts a little after it. Same seed, same frames, same ride.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../../support/game_binary.h"
#include "../../support/test_support.h"

namespace ot::test {
namespace {

using nlohmann::json;

constexpr const char* kRevive = "RaceInterface/Overlays/Revive";
constexpr const char* kResult = "RaceInterface/Overlays/Result";

class ScriptedRide : public ::testing::Test {
  protected:
    // Runs the game with ARGS, its output (stdout and stderr) into LOG unless that is
    // empty; the exit code.
    int game(const std::vector<std::string>& args, const std::string& log = "") {
        const GameRun r = runGame(args);
        if (!log.empty()) writeFile(log, r.out);
        return r.code;
    }
    void pref(const char* key, const char* value) {
        ASSERT_EQ(game({"--data-dir", data, "prefs", "set", key, "int", value}), 0);
    }
    // A headless ride of Level1 for FRAMES frames with SCRIPT, the advert trace logged; the
    // exit code.
    int ride(const std::string& script, int frames, const char* ads, const std::string& log) {
        writeFile(dir / "ride.txt", script);
        return game({"--headless", "--verbose", "--scene", "Level1", "--seed", "7", "--frames",
                     std::to_string(frames), "--data-dir", data, "--ads", ads, "--input",
                     dir / "ride.txt"},
                    log);
    }
    std::string dumpAt(const std::string& name) { return dir / (name + ".json"); }
    json readDump(const std::string& name) { return ot::test::readDump(dumpAt(name)); }

    // The frame, a little after the crash, at which the revive offer is open: probed with
    // dumps every 10 frames of a ride steering into the road's edge.
    int offerFrame(const char* ads) {
        std::string script = kCrashRide;
        for (int f = 100; f <= 1500; f += 10)
            script += std::to_string(f) + " dump " + dumpAt("probe" + std::to_string(f)) + "\n";
        EXPECT_EQ(ride(script, 1500, ads, ""), 0);
        for (int f = 100; f <= 1500; f += 10)
            if (objectAt(readDump("probe" + std::to_string(f)), kRevive).value("active", false))
                return f;
        ADD_FAILURE() << "the revive offer never opened";
        return 0;
    }

    // Throttle held on the keyboard, then hard left into the road's edge.
    static constexpr const char* kCrashRide = "1 key down W\n90 key down LeftArrow\n";

    void SetUp() override {
        data = dir / "data";
        pref("UseKeyboard", "1");
        pref("SelectedDriveType", "3");  // endless, no traffic: the edge is the only crash
    }

    TempDir dir;
    std::string data;
};

TEST_F(ScriptedRide, AWatchedAdvertPutsTheRiderBackOnTheRoad) {
    const int open = offerFrame("fill");
    ASSERT_GT(open, 0);
    const std::string script = std::string(kCrashRide) + std::to_string(open + 2) +
                               " key up LeftArrow\n" + std::to_string(open + 5) + " click " +
                               kRevive + "/Card/WatchAd\n" + std::to_string(open + 20) + " dump " +
                               dumpAt("advert") + "\n" + std::to_string(open + 340) + " dump " +
                               dumpAt("after") + "\n";
    ASSERT_EQ(ride(script, open + 345, "fill", dir / "log.txt"), 0) << readFile(dir / "log.txt");

    const json advert = readDump("advert");
    EXPECT_EQ(fieldsAt(advert, "_Ads", "AdOverlay").value("showing", ""), "rewarded");
    EXPECT_EQ(advert.at("timeScale"), 0);

    const json after = readDump("after");
    EXPECT_FALSE(objectAt(after, kRevive).value("active", true));
    EXPECT_EQ(fieldsAt(after, kRevive, "GameRevive").value("curReviveTimes", -1), 1);
    EXPECT_TRUE(fieldsAt(after, "GameManager", "GameManager").value("IsGameRunning", false));
    EXPECT_EQ(after.at("timeScale"), 1);
    bool bikeFound = false;
    for (const json& o : after.at("objects"))
        for (const json& c : o.at("components"))
            if (c.at("type") == "BikeController") {
                bikeFound = true;
                EXPECT_NEAR(o.at("position")[0].get<double>(), 0.0, 0.05) << "riding at x = 0";
            }
    EXPECT_TRUE(bikeFound);
    const std::string log = readFile(dir / "log.txt");
    EXPECT_NE(log.find("HandleRewardedAdRewarded event received for 1 revive"), std::string::npos);
    EXPECT_NE(log.find("HandleRewardedAdClosed event received"), std::string::npos);
}

TEST_F(ScriptedRide, AFailedAdvertToastsTheOfferRunsOutAndRetryStartsAfresh) {
    const int open = offerFrame("nofill");
    ASSERT_GT(open, 0);
    const int result = open + 420;  // the offer's 5 s, with the failed load's wait held
    const std::string script = std::string(kCrashRide) + std::to_string(open + 2) +
                               " key up LeftArrow\n" + std::to_string(open + 5) + " click " +
                               kRevive + "/Card/WatchAd\n" + std::to_string(result) + " dump " +
                               dumpAt("result") + "\n" + std::to_string(result + 1) + " click " +
                               kResult + "/Card/Retry\n" + std::to_string(result + 30) + " dump " +
                               dumpAt("retry") + "\n";
    ASSERT_EQ(ride(script, result + 31, "nofill", dir / "log.txt"), 0) << readFile(dir / "log.txt");

    const std::string log = readFile(dir / "log.txt");
    EXPECT_NE(log.find("Toast: Failed to load Ads"), std::string::npos);
    EXPECT_NE(log.find("HandleRewardedAdFailedToLoad event received with message: No fill"),
              std::string::npos);

    const json end = readDump("result");
    EXPECT_TRUE(objectAt(end, kResult).value("active", false));
    EXPECT_FALSE(objectAt(end, kRevive).value("active", true));
    const json rules = fieldsAt(end, "GameManager", "GameManager");
    const float metres = rules.at("Distance").get<float>();
    EXPECT_GT(metres, 10);
    char distance[32];
    std::snprintf(distance, sizeof distance, "%.0fM", metres);
    EXPECT_EQ(textAt(end, std::string(kResult) + "/Card/Distance"), distance);
    EXPECT_EQ(textAt(end, std::string(kResult) + "/Card/Overtakes"), "0");
    EXPECT_EQ(textAt(end, std::string(kResult) + "/Card/Coins"),
              std::to_string(static_cast<int>(metres / 1000) * 20 +
                             static_cast<int>(rules.at("WheelieSec").get<float>()) * 5));

    const json again = readDump("retry");
    EXPECT_EQ(again.at("scene"), "Level1");
    EXPECT_EQ(again.at("timeScale"), 1);
    EXPECT_FALSE(objectAt(again, kResult).value("active", true));
    EXPECT_LT(fieldsAt(again, "GameManager", "GameManager").at("Distance").get<float>(), metres);
}

TEST_F(ScriptedRide, PauseSettingsBackResume) {
    const std::string pause = "RaceInterface/Overlays/Pause";
    const std::string script = "1 key down W\n60 click RaceInterface/Hud/PauseButton\n61 dump " +
                               dumpAt("paused") + "\n62 click " + pause +
                               "/Card/Settings\n63 dump " + dumpAt("settings") + "\n64 click " +
                               "RaceInterface/Overlays/PauseSettings/Card/Back\n65 click " + pause +
                               "/Card/Resume\n66 dump " + dumpAt("resumed") + "\n";
    ASSERT_EQ(ride(script, 70, "fill", dir / "log.txt"), 0) << readFile(dir / "log.txt");

    const json paused = readDump("paused");
    EXPECT_TRUE(objectAt(paused, pause).value("active", false));
    EXPECT_EQ(paused.at("timeScale"), 0);
    const json settings = readDump("settings");
    EXPECT_FALSE(objectAt(settings, pause).value("active", true));
    EXPECT_TRUE(objectAt(settings, "RaceInterface/Overlays/PauseSettings").value("active", false));
    const json resumed = readDump("resumed");
    EXPECT_FALSE(objectAt(resumed, pause).value("active", true));
    EXPECT_EQ(resumed.at("timeScale"), 1);
}

}  // namespace
}  // namespace ot::test
