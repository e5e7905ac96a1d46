// Replays through the game binary: a recorded run played again headless arrives at the same
// state to the bit (the dump of its last frame and its saved data), on every level and drive
// type, driven by the autopilot, by a script of keys, pointer and pad, and by the soak rider,
// each at frame times that vary from frame to frame. This also guards the game against
// nondeterminism creeping in (an unseeded draw, a walk over an unordered container, a value
// left uninitialised): any of them shows as two dumps that differ.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../support/game_binary.h"
#include "../support/test_support.h"

namespace ot::test {
namespace {

// Frame times from 1/120 s to 1/20 s in an uneven pattern, as a display under load gives.
std::string varyingFrameTimes(int frames, int salt) {
    std::string line = "1 dt";
    unsigned x = 2463534242u + static_cast<unsigned>(salt);
    for (int i = 0; i < frames; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const float dt =
            1.0f / 120.0f + static_cast<float>(x % 1000) / 1000.0f * (0.05f - 1.0f / 120.0f);
        char buf[32];
        std::snprintf(buf, sizeof buf, " %.6f", dt);
        line += buf;
    }
    return line + "\n";
}

void setPref(const std::string& data, const std::string& key, int value) {
    const GameRun r =
        runGame({"--data-dir", data, "prefs", "set", key, "int", std::to_string(value)});
    ASSERT_EQ(r.code, 0) << r.out;
}

std::string prefsList(const std::string& data) {
    const GameRun r = runGame({"--data-dir", data, "prefs", "list"});
    EXPECT_EQ(r.code, 0) << r.out;
    return r.out;
}

struct Ride {
    std::string scene;
    int driveType = 1;
    std::vector<std::string> driver;  // --autopilot, --soak or nothing
    std::string script;               // input lines besides the frame times
    int frames = 300;
    int seed = 1;
};

// Rides RIDE recorded, replays the recording headless in a fresh folder, and expects the same
// last dump and the same saved data.
void expectReplaysExactly(const Ride& ride) {
    TempDir dir;
    const std::string data = dir / "data", again = dir / "again";
    setPref(data, "SelectedDriveType", ride.driveType);
    setPref(data, "UseKeyboard", 1);
    writeFile(dir / "in.txt", varyingFrameTimes(ride.frames, ride.seed) + ride.script);
    std::vector<std::string> args = {"--headless", "--quiet",
                                     "--scene",    ride.scene,
                                     "--frames",   std::to_string(ride.frames),
                                     "--seed",     std::to_string(ride.seed),
                                     "--data-dir", data,
                                     "--input",    dir / "in.txt",
                                     "--record",   dir / "ride.replay",
                                     "--dump",     dir / "first.json"};
    args.insert(args.end(), ride.driver.begin(), ride.driver.end());
    const GameRun first = runGame(args);
    ASSERT_EQ(first.code, 0) << commandLine(args) << "\n" << first.out;

    const GameRun replay = runGame({"--headless", "--quiet", "--replay", dir / "ride.replay",
                                    "--data-dir", again, "--dump", dir / "again.json"});
    ASSERT_EQ(replay.code, 0) << replay.out;
    const std::string a = readFile(dir / "first.json"), b = readFile(dir / "again.json");
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << ride.scene << " drive type " << ride.driveType
                        << ": the replay's last frame differs from the ride's";
    EXPECT_EQ(prefsList(data), prefsList(again)) << "the saved data differs";
}

struct LevelAndDrive {
    int level;
    int driveType;
};

class AutopilotReplay : public ::testing::TestWithParam<LevelAndDrive> {};

TEST_P(AutopilotReplay, ReplaysToTheSameLastFrame) {
    const auto [level, driveType] = GetParam();
    expectReplaysExactly({"Level" + std::to_string(level),
                          driveType,
                          {"--autopilot"},
                          "",
                          400,
                          level * 10 + driveType});
}

std::vector<LevelAndDrive> everyLevelAndDrive() {
    std::vector<LevelAndDrive> out;
    for (int level = 1; level <= 4; ++level)
        for (int drive = 0; drive <= 3; ++drive) out.push_back({level, drive});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, AutopilotReplay, ::testing::ValuesIn(everyLevelAndDrive()),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level) + "Drive" +
                                    std::to_string(info.param.driveType);
                         });

// Keys, the pointer on the pause button and back, a pad's stick and buttons, the tilt and an
// axis override: every kind of device line reaches the ride the same way twice.
TEST(Replay, ScriptedRideWithEveryDeviceReplaysExactly) {
    const std::string script = "1 key down W\n"
                               "60 click RaceInterface/Hud/PauseButton\n"
                               "70 click RaceInterface/Overlays/Pause/Card/Resume\n"
                               "80 pad connected\n"
                               "81 pad axis LeftX -0.3\n"
                               "100 key down LeftShift\n"
                               "115 key up LeftShift\n"
                               "120 accel 0.3 0 -0.9\n"
                               "130 pointer 200 300\n"
                               "131 motion 12 -4\n"
                               "170 pad button South down\n"
                               "200 pad button South up\n"
                               "210 axis Horizontal 0.8\n"
                               "240 axis Horizontal off\n"
                               "250 focus lost\n"
                               "260 key down D\n";
    for (int level : {1, 3})
        expectReplaysExactly({"Level" + std::to_string(level), 0, {}, script, 320, level});
}

// The soak rider crashes, revives, pauses and restarts: scene reloads, adverts and the revive
// offer's wall clock all replay.
TEST(Replay, SoakRiderReplaysExactly) {
    expectReplaysExactly({"Level2", 0, {"--soak"}, "", 3000, 5});
}

// A ride that is over is kept in the data folder, the best one too, and the kept file replays.
TEST(Replay, EveryRideIsKeptAndReplays) {
    TempDir dir;
    const std::string data = dir / "data";
    const GameRun run = runGame({"--headless", "--quiet", "--soak", "--scene", "Level1", "--frames",
                                 "2000", "--seed", "5", "--data-dir", data});
    ASSERT_EQ(run.code, 0) << run.out;
    const std::string last = data + "/replays/last-ride.replay";
    const std::string best = data + "/replays/best-ride.replay";
    ASSERT_TRUE(std::filesystem::exists(last));
    ASSERT_TRUE(std::filesystem::exists(best));
    EXPECT_NE(readFile(best).find("\n0 ride "), std::string::npos)
        << "the best ride names its distance";
    const GameRun replay =
        runGame({"--headless", "--quiet", "--replay", last, "--dump", dir / "d.json"});
    EXPECT_EQ(replay.code, 0) << replay.out;
    EXPECT_EQ(readDump(dir / "d.json").value("scene", ""), "Level1");
}

// A ride begun from the garage is kept from the start of the run, with the frame its ride
// began (a viewer runs through the menus before it at once): the replay is in the garage
// just before that frame and on the road at it.
TEST(Replay, AKeptRideNamesTheFrameItsRideBegan) {
    TempDir dir;
    const std::string data = dir / "data";
    setPref(data, "UseKeyboard", 1);
    writeFile(dir / "in.txt",
              "20 click GarageMenu/MainPanel/Play\n22 click GarageMenu/ModePanel/Cards/Mode0\n"
              "26 click GarageMenu/ModePanel/Select\n28 click GarageMenu/LevelPanel/Cards/Level0\n"
              "30 click GarageMenu/LevelPanel/Start\n200 key down W\n300 key down LeftArrow\n");
    const GameRun run = runGame({"--headless", "--quiet", "--scene", "Garage", "--frames", "1800",
                                 "--ads", "nofill", "--input", dir / "in.txt", "--data-dir", data});
    ASSERT_EQ(run.code, 0) << run.out;
    const std::string kept = data + "/replays/last-ride.replay";
    const std::string text = readFile(kept);
    const size_t at = text.find("\n0 from ");
    ASSERT_NE(at, std::string::npos) << text.substr(0, 400);
    const long from = std::stol(text.substr(at + 8));
    ASSERT_GT(from, 30);
    for (const auto& [frame, scene] : {std::pair{from - 1, "Garage"}, std::pair{from, "Level1"}}) {
        const std::string frames = std::to_string(frame);
        const std::string dump = dir / "frame.json";
        const GameRun r = runGame(
            {"--headless", "--quiet", "--replay", kept, "--frames", frames, "--dump", dump});
        ASSERT_EQ(r.code, 0) << r.out;
        EXPECT_EQ(readDump(dump).value("scene", ""), scene) << "frame " << frame;
    }
}

// The result's "Watch replay" plays the ride just kept; a headless run only names it.
TEST(Replay, TheResultOffersTheRideJustKept) {
    TempDir dir;
    const std::string data = dir / "data";
    setPref(data, "UseKeyboard", 1);
    setPref(data, "SelectedDriveType", 3);  // no traffic: the road's edge ends the ride
    writeFile(dir / "in.txt", "1 key down W\n90 key down LeftArrow\n"
                              "1400 click RaceInterface/Overlays/Result/Card/WatchReplay\n");
    const GameRun r = runGame({"--headless", "--scene", "Level1", "--frames", "1401", "--ads",
                               "nofill", "--input", dir / "in.txt", "--data-dir", data});
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("replay: would watch " + data + "/replays/last-ride.replay"),
              std::string::npos)
        << r.out;
}

// Without --data-dir a replay plays in a scratch folder: the player's own data is untouched.
TEST(Replay, NeverTouchesThePlayersData) {
    TempDir dir;
    writeFile(dir / "ride.replay", "0 replay 1\n0 version 1.0.0\n0 scene Level1\n0 seed 3\n"
                                   "0 pref Coins int 777\n1 dt 0.02\n1 key down W\n50 end\n");
    const GameRun r = runGame(
        {"--headless", "--quiet", "--replay", dir / "ride.replay", "--dump", dir / "d.json"},
        {{{"XDG_DATA_HOME", dir / "home"}, {"HOME", dir / "home"}}});
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "home/overtake"));
    const nlohmann::json d = readDump(dir / "d.json");
    EXPECT_EQ(d.value("frame", 0), 50) << "the replay stops at its last frame";
    EXPECT_EQ(d.at("prefs").value("Coins", 0), 777) << "the replay starts from its saved data";

    const GameRun early = runGame({"--headless", "--quiet", "--replay", dir / "ride.replay",
                                   "--frames", "20", "--dump", dir / "early.json"});
    ASSERT_EQ(early.code, 0) << early.out;
    EXPECT_EQ(readDump(dir / "early.json").value("frame", 0), 20) << "--frames stops it sooner";
}

// A replay that cannot ride the same way says why and stops with exit code 2.
TEST(Replay, RefusesWhatItCannotMatch) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> extra;
        std::string message;
    };
    const std::string ok =
        "0 replay 1\n0 version 1.0.0\n0 scene Level1\n0 seed 3\n1 dt 0.02\n9 end\n";
    const std::vector<Case> cases = {
        {"another version",
         "0 replay 1\n0 version 0.1\n0 scene Level1\n0 seed 3\n9 end\n",
         {},
         "recorded by Overtake 0.1"},
        {"another format",
         "0 replay 7\n0 version 1.0.0\n0 scene Level1\n0 seed 3\n",
         {},
         "format 7"},
        {"a missing scene",
         "0 replay 1\n0 version 1.0.0\n0 scene Level9\n0 seed 3\n9 end\n",
         {},
         "\"Level9\", which this game does not have"},
        {"a plain script", "1 key down W\n", {}, "not a replay"},
        {"no seed", "0 replay 1\n0 version 1.0.0\n0 scene Level1\n", {}, "lacks its seed"},
        {"a bad line", ok + "12 pad button Z down\n", {}, ":7: unknown pad button"},
        {"a folder with data in it",
         ok,
         {"--data-dir", "HOLD"},
         "must be an empty or a new folder"},
        {"an input script beside it", ok, {"--input", "IN"}, "--input cannot join it"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir / "r.replay", c.text);
        std::filesystem::create_directories(dir / "hold");
        writeFile(dir / "hold/prefs.sqlite", "");
        writeFile(dir / "in.txt", "1 key down W\n");
        std::vector<std::string> args = {"--headless", "--replay", dir / "r.replay"};
        for (std::string a : c.extra)
            args.push_back(a == "HOLD" ? dir / "hold" : a == "IN" ? dir / "in.txt" : a);
        const GameRun r = runGame(args);
        EXPECT_EQ(r.code, 2) << c.name << ": " << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << ": " << r.out;
    }
}

}  // namespace
}  // namespace ot::test
