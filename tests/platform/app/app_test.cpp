// The binary end to end: headless runs, the dump, scripts, saved-data commands, exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "../../support/game_binary.h"

namespace {

namespace fs = std::filesystem;
using ot::test::GameRun;
using ot::test::runGame;
using Args = std::vector<std::string>;

// Each test works in a temporary directory of its own, passed to the game as command-line paths,
// so runs of the binary touch no real saved data.
class App : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("overtake-app-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removing first clears what an interrupted run may have left under the same name.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // This is only a path: SetUp does not create the directory, so a test that puts a file there
    // must make it first.
    std::string data() const { return (dir / "data").string(); }
    std::string file(const char* name) const { return (dir / name).string(); }
    void write(const char* name, const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the game starts.
        std::ofstream(dir / name) << text;
    }
    nlohmann::json readJson(const char* name) const { return ot::test::readDump(file(name)); }
    fs::path dir;
};

TEST_F(App, HeadlessRunWritesDumpOfItsLastFrame) {
    // Three frames: the start scene is still loading the garage.
    GameRun r =
        runGame({"--headless", "--frames", "3", "--data-dir", data(), "--dump", file("out.json")});
    ASSERT_EQ(r.code, 0) << r.out;
    nlohmann::json j = readJson("out.json");
    EXPECT_EQ(j["frame"], 3);
    EXPECT_EQ(j["scene"], "Start");
    EXPECT_TRUE(j["objects"].is_array());
    // Headless time advances by a fixed step and not by the real clock: three frames of a sixtieth
    // make 0.05 s.
    EXPECT_NEAR(j["unscaledTime"].get<double>(), 3.0 / 60.0, 1e-6);
}

TEST_F(App, ScriptDumpIsTakenAfterItsFrame) {
    // Each script line starts with its frame number. The dump falls in the middle of an
    // eight-frame run, so a frame count of 4 in it proves it was not written at the end.
    write("s.txt", "3 key down W\n4 dump " + file("mid.json") + "\n6 key up W\n");
    GameRun r =
        runGame({"--headless", "--frames", "8", "--data-dir", data(), "--input", file("s.txt")});
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(readJson("mid.json")["frame"], 4);
}

TEST_F(App, BadInputStopsWithExitCodeTwo) {
    write("bad.txt", "1 key down W\n2 key down NoSuchKey\n");
    struct Case {
        Args args;
        std::string message;
    } cases[] = {
        {{"--frames", "abc"}, "--frames takes a whole number of frames"},
        {{"--warp"}, "unknown option \"--warp\""},
        {{"--quality", "6"}, "--quality takes a level from 0 to 5"},
        {{"--headless", "--scene", "Nowhere", "--frames", "1"}, "unknown scene \"Nowhere\""},
        {{"--headless", "--frames", "3", "--input", file("bad.txt")}, "bad.txt:2: unknown key"},
        {{"--headless", "--frames", "3", "--input", file("missing.txt")},
         "cannot read the input script"},
        {{"prefs", "set", "Coins", "int", "lots"}, "lots"},
    };
    for (const Case& c : cases) {
        // The data directory goes in front of the case's own arguments, so that a command such as
        // prefs still follows the options.
        Args args = {"--data-dir", data()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        GameRun r = runGame(args);
        const std::string what = ot::test::commandLine(c.args);
        // The code must be exactly 2, which tells bad input apart from a failure such as the
        // closed output below, which gives 1.
        EXPECT_EQ(r.code, 2) << what << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << what << "\n" << r.out;
    }
}

TEST_F(App, PrefsCommandsEditTheStoreTheGameReads) {
    // Each command is a process of its own, so the value can reach the next one only through the
    // data directory.
    ASSERT_EQ(runGame({"--data-dir", data(), "prefs", "set", "Coins", "int", "5"}).code, 0);
    GameRun get = runGame({"--data-dir", data(), "prefs", "get", "Coins"});
    EXPECT_EQ(get.code, 0);
    // The whole output is compared, so the value must be printed with nothing around it.
    EXPECT_EQ(get.out, "5\n");
    GameRun r =
        runGame({"--headless", "--frames", "2", "--data-dir", data(), "--dump", file("out.json")});
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(readJson("out.json")["prefs"]["Coins"], 5);
}

TEST_F(App, VersionPrintsTheGamesVersion) {
    GameRun r = runGame({"--version"});
    EXPECT_EQ(r.code, 0);
    // The name with its space takes 9 characters and the newline 1, so a size above 10 means at
    // least one character of version.
    EXPECT_TRUE(r.out.starts_with("overtake ") && r.out.ends_with("\n") && r.out.size() > 10)
        << r.out;
}

TEST_F(App, ProgressWithStandardOutputClosedSaysWhy) {
    // Standard output is closed for the child, yet the message is expected in r.out, so it has to
    // be reported by another way than standard output.
    GameRun r = runGame({"--headless", "--frames", "3", "--data-dir", data(), "--progress"},
                        {.closeStdout = true});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("--progress writes to standard output, which is closed"),
              std::string::npos)
        << r.out;
}

// The quality level reaches the picture: the same seeded ride drawn at two levels differs,
// drawn twice at one level it does not.
TEST_F(App, QualityLevelChangesThePicture) {
    // Scene, seed, autopilot and frame count are fixed, so quality is the only thing that differs
    // between shots. The runs share one data directory, so whatever a run saves must not change
    // the next picture.
    auto shot = [&](const char* quality, const char* name) {
        GameRun r =
            runGame({"--headless", "--scene", "Level1", "--autopilot", "--seed", "3", "--frames",
                     "40", "--quality", quality, "--data-dir", data(), "--screenshot", file(name)});
        EXPECT_EQ(r.code, 0) << r.out;
        std::ifstream in(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string low = shot("0", "low.png"), lowAgain = shot("0", "low2.png");
    const std::string ultra = shot("5", "ultra.png");
    // A missing file would also read as an empty string, and two of those would compare equal
    // below.
    ASSERT_FALSE(low.empty());
    EXPECT_EQ(low, lowAgain);
    EXPECT_NE(low, ultra);
}

TEST_F(App, HelpListsEveryOption) {
    GameRun r = runGame({"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* opt :
         {"--headless", "--windowed", "--scene", "--frames", "--dt", "--seed", "--data-dir",
          "--input", "--record", "--dump", "--screenshot", "--autopilot", "--ads", "--benchmark",
          "--quality", "--progress", "--verbose", "--version"})
        EXPECT_NE(r.out.find(opt), std::string::npos) << opt;
}

// The PNG's width and height from its header, 0 x 0 when it is not one.
std::pair<int, int> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A PNG begins with an 8-byte signature, then the header chunk's 4-byte length and 4-byte
    // type, so the width is at byte 16 and the height at byte 20.
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return {0, 0};
    // PNG numbers have their highest byte first: 00 00 03 E8 gives 3 * 256 + 232 = 1000.
    auto be = [&](int at) {
        return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3];
    };
    return {be(16), be(20)};
}

// display.json keeps the window's size (and place) and the window opens as it was left; a
// damaged file is reported and the defaults stand.
TEST_F(App, TheWindowOpensAsLargeAsItWasLeft) {
    struct Case {
        const char* name;
        std::string stored;
        std::pair<int, int> size;
        const char* warning;
    };
    // One bad field drops the whole size: with "big" as the width, the height of 600 is not kept
    // either, and the window opens at 1280 x 720. The last text is valid JSON but not an object,
    // so it counts as damaged.
    const Case cases[] = {
        {"remembered size",
         R"({"fullscreen":false,"width":1000,"height":600,"x":5,"y":7})",
         {1000, 600},
         nullptr},
        {"size of the wrong type",
         R"({"fullscreen":false,"width":"big","height":600})",
         {1280, 720},
         nullptr},
        {"not settings", R"([1,2,3])", {1280, 720}, "display.json is not valid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stream does not create directories, so this must come first. The cases share the
        // directory and each overwrites the file left by the one before.
        fs::create_directories(data());
        std::ofstream(data() + "/display.json") << c.stored;
        // A live run (no --headless) on SDL's offscreen driver, windowed.
        GameRun r = runGame(
            {"--windowed", "--frames", "3", "--data-dir", data(), "--screenshot", file("shot.png")},
            {{{"SDL_VIDEODRIVER", "offscreen"}, {"ALSOFT_DRIVERS", "null"}}});
        ASSERT_EQ(r.code, 0) << r.out;
        EXPECT_EQ(pngSize(file("shot.png")), c.size);
        // A null warning leaves the output unchecked; it does not demand silence.
        if (c.warning) {
            EXPECT_NE(r.out.find(c.warning), std::string::npos) << r.out;
        }
        // The game writes the file again before it exits, so even after a damaged one it must hold
        // an object with the size really used.
        const nlohmann::json kept = nlohmann::json::parse(std::ifstream(data() + "/display.json"));
        EXPECT_EQ(kept.value("width", 0), c.size.first);
        EXPECT_EQ(kept.value("height", 0), c.size.second);
    }
}

TEST_F(App, AdvertTraceShowsOnlyWhenVerbose) {
    // The garage starts the advert layer; both adverts load within a few hundred frames.
    const Args ride = {"--headless", "--frames", "400", "--data-dir", data()};
    GameRun plain = runGame(ride);
    ASSERT_EQ(plain.code, 0) << plain.out;
    EXPECT_EQ(plain.out.find("HandleAdLoaded"), std::string::npos) << plain.out;
    // The second run differs from the first by this one option, so the trace can be put down to it
    // alone.
    Args verbose = ride;
    verbose.push_back("--verbose");
    GameRun traced = runGame(verbose);
    ASSERT_EQ(traced.code, 0) << traced.out;
    EXPECT_NE(traced.out.find("Interstitial HandleAdLoaded event received"), std::string::npos)
        << traced.out;
    EXPECT_NE(traced.out.find("HandleRewardedAdLoaded event received"), std::string::npos);
}

}  // namespace
