// Bad input given to the game binary: broken configuration tables, broken or read-only
// saved-data files, stored choices out of range, bad options and script lines. Each gets a
// clear message, and what was saved before is still there afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "../support/game_binary.h"
#include "../support/test_support.h"
#include "platform/prefs/pref_store.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ot::test::GameRun;
using ot::test::runGame;

class BadInput : public ::testing::Test {
  protected:
    void SetUp() override {
        // The game may run as an unprivileged user, which must reach the folder.
        fs::permissions(tmp.path(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
        data = tmp / "data";
        // Progress worth keeping: coins, a bike bought, a best distance.
        ot::PrefStore store;
        store.open(data);
        store.setInt("Coins", 1234);
        store.setInt("Bike3", 3);
        store.setFloat("MaxDistance", 5678);
    }

    // Every stored key and value, as `prefs list` prints them.
    std::string saved() const { return runGame({"--data-dir", data, "prefs", "list"}).out; }

    // A headless ride of a few frames with the throttle held.
    GameRun ride(std::vector<std::string> extra = {}, const ot::test::GameOptions& options = {},
                 const std::string& scene = "TestLevel") {
        ot::test::writeFile(tmp / "throttle.txt", "1 key down W\n");
        std::vector<std::string> args = {
            "--headless", "--scene", scene,     "--frames",          "120", "--seed", "1",
            "--data-dir", data,      "--input", tmp / "throttle.txt"};
        args.insert(args.end(), extra.begin(), extra.end());
        return runGame(args, options);
    }

    ot::test::TempDir tmp;
    std::string data;
};

// The tables are part of the build: any fault stops the game at start with the file and row,
// before anything is saved.
TEST_F(BadInput, BrokenConfigTableStopsWithFileAndRowAndKeepsTheSave) {
    struct Case {
        const char* name;
        const char* table;
        std::function<void(json&)> edit;  // on the shipped table; null: remove the file
        std::string text;                 // instead of an edit, when set
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"missing", "MotoBike", nullptr, "", {"missing or unreadable"}},
        {"empty", "MotoBike", [](json&) {}, " \n", {"empty"}},
        {"not JSON", "ObstacleCarRule", [](json&) {}, "[{\"kilometer\": 0,", {"not valid JSON"}},
        {"duplicate id",
         "MotoBike",
         [](json& t) { t[4]["id"] = 2; },
         "",
         {"row 5 (id 2)", "duplicate id 2"}},
        {"missing field",
         "MotoBike",
         [](json& t) { t[2].erase("maxSpeed"); },
         "",
         {"row 3 (id 3)", "missing field \"maxSpeed\""}},
        {"wrong type",
         "MotoBike",
         [](json& t) { t[0]["needMoney"] = "free"; },
         "",
         {"row 1 (id 1)", "\"needMoney\" must be a whole number"}},
        {"rule missing field",
         "ObstacleCarRule",
         [](json& t) { t[1].erase("refreshtime"); },
         "",
         {"row 2", "missing field \"refreshtime\""}},
        {"rule wrong type",
         "ObstacleCarRule",
         [](json& t) { t[0]["kilometer"] = json::array(); },
         "",
         {"row 1", "\"kilometer\""}},
    };
    const std::string before = saved();
    ASSERT_NE(before.find("Coins int 1234"), std::string::npos) << before;
    for (const Case& c : cases) {
        const std::string assets = tmp / "assets";
        fs::remove_all(assets);
        fs::copy(std::string(OT_SOURCE_DIR) + "/assets", assets, fs::copy_options::recursive);
        const std::string file = assets + "/cfg/" + c.table + ".json";
        if (!c.edit) {
            fs::remove(file);
        } else if (!c.text.empty()) {
            ot::test::writeFile(file, c.text);
        } else {
            json table = json::parse(ot::test::readFile(file));
            c.edit(table);
            ot::test::writeFile(file, table.dump(2));
        }
        GameRun r = ride({}, {.env = {{"OT_ASSETS_DIR", assets}}});
        EXPECT_EQ(r.code, 1) << c.name << "\n" << r.out;
        EXPECT_NE(r.out.find(file), std::string::npos) << c.name << ": no file named\n" << r.out;
        for (const std::string& part : c.parts)
            EXPECT_NE(r.out.find(part), std::string::npos) << c.name << ": " << part << "\n"
                                                           << r.out;
        EXPECT_EQ(saved(), before) << c.name;
    }
}

// A store the game cannot use is set aside untouched (the player's data stays recoverable)
// and the ride starts afresh and saves again.
TEST_F(BadInput, UnreadableStoreIsSetAsideAndTheRideSavesAfresh) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> breakIt;
        bool mustSetAside;
    };
    const Case cases[] = {
        {"garbage",
         [](const std::string& file) { ot::test::writeFile(file, std::string(6000, '\x7f')); },
         true},
        {"truncated",
         [](const std::string& file) {
             {
                 ot::PrefStore big;
                 big.open(fs::path(file).parent_path());
                 for (int i = 0; i < 3000; ++i) big.setInt("Filler" + std::to_string(i), i);
             }
             fs::resize_file(file, fs::file_size(file) / 3);
         },
         false},  // SQLite may still read a cut file; either way the game must ride on
    };
    for (const Case& c : cases) {
        fs::remove_all(data);
        fs::create_directories(data);
        const std::string file = data + "/prefs.sqlite";
        c.breakIt(file);
        for (const char* extra : {"-wal", "-shm"}) fs::remove(file + extra);
        const std::string broken = ot::test::readFile(file);

        GameRun r = ride({"--dump", tmp / "out.json"});
        ASSERT_EQ(r.code, 0) << c.name << "\n" << r.out;
        std::string aside;
        for (const auto& e : fs::directory_iterator(data))
            if (e.path().filename().string().starts_with("prefs.sqlite.broken-"))
                aside = e.path().string();
        if (c.mustSetAside || !aside.empty()) {
            ASSERT_FALSE(aside.empty()) << c.name << ": not set aside\n" << r.out;
            EXPECT_TRUE(ot::test::readFile(aside) == broken)
                << c.name << ": set-aside file changed";
            EXPECT_NE(r.out.find(file), std::string::npos) << c.name << "\n" << r.out;
            EXPECT_NE(r.out.find(aside), std::string::npos) << c.name << "\n" << r.out;
        }
        // The ride's best distance reached the new store.
        EXPECT_NE(saved().find("MaxDistance float"), std::string::npos) << c.name;
    }
}

// A store that may not be written (a read-only file in a read-only folder) is read, the ride
// plays on in memory with a warning, and the file is never changed. The game runs as an
// unprivileged user, who may not reach the build folder (a checkout in a private home): then
// the game and its assets run from a copy in the test's own folder.
TEST_F(BadInput, ReadOnlyStoreIsReadAndNeverChanged) {
    const std::string file = data + "/prefs.sqlite";
    const std::string out = tmp / "out";
    fs::create_directories(out);
    fs::permissions(out, fs::perms::all);
    const std::string before = ot::test::readFile(file);
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(file, readOnly);
    fs::permissions(data, readOnly | fs::perms::owner_exec | fs::perms::group_exec |
                              fs::perms::others_exec);

    ot::test::GameOptions options{.unprivileged = true};
    if (!ot::test::unprivilegedCanRun(OT_GAME_BINARY)) {
        const std::string copy = tmp / "game";
        fs::create_directories(copy);
        fs::copy_file(OT_GAME_BINARY, copy + "/overtake");
        fs::copy(std::string(OT_SOURCE_DIR) + "/assets", copy + "/assets",
                 fs::copy_options::recursive);
        for (const auto& e : fs::recursive_directory_iterator(copy))
            fs::permissions(e.path(), fs::perms::others_read | fs::perms::group_read,
                            fs::perm_options::add);
        fs::permissions(copy, fs::perms::others_read | fs::perms::others_exec,
                        fs::perm_options::add);
        options.binary = copy + "/overtake";
        options.env = {{"OT_ASSETS_DIR", copy + "/assets"}};
    }
    GameRun r = ride({"--dump", out + "/dump.json"}, options);
    fs::permissions(data, fs::perms::owner_all);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find(file), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("memory"), std::string::npos) << r.out;
    json dump = json::parse(ot::test::readFile(out + "/dump.json"));
    EXPECT_EQ(dump["prefs"]["Coins"], 1234) << "the saved coins were not read";
    EXPECT_GT(dump["prefs"]["MaxDistance"].get<double>(), 0);
    EXPECT_TRUE(ot::test::readFile(file) == before) << "the read-only store changed";
}

// Progress that can no longer be saved (here no file of the game may grow past 512 bytes, so
// the store file's log cannot take a single page) is told on screen, and the exit status
// says so; the ride itself plays on.
TEST_F(BadInput, ProgressThatCannotBeSavedIsToldOnScreenAndInTheExitStatus) {
    {
        ot::PrefStore store;
        store.open(data);
        store.setFloat("MaxDistance", 0);  // the ride's first metres are a best to save
    }
    GameRun r = ride({}, {.fileSizeLimit = 512});
    EXPECT_EQ(r.code, 3) << r.out;
    EXPECT_NE(r.out.find("Toast: Your progress cannot be saved"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("progress could not be saved"), std::string::npos) << r.out;
    EXPECT_NE(saved().find("Coins int 1234"), std::string::npos) << "what was saved is intact";
}

// Stored choices out of range ride the nearest valid choice, say so, and stay as stored.
TEST_F(BadInput, StoredChoiceOutOfRangeRidesTheNearestOne) {
    struct Case {
        const char* key;
        int stored;
        const char* warning;  // "" when the ride does not read the key
        const char* bike;     // the bike object of the ride
    };
    const Case cases[] = {
        // Past the end: the nearest owned item (bike 3 and the starter items are owned).
        {"CurrentBike", 99, "saved CurrentBike 99 is not one of 0..7; using 3", "Bike3"},
        {"CurrentBike", -1, "saved CurrentBike -1 is not one of 0..7; using 0", "Bike0"},
        {"SelectedDriveType", -1, "saved SelectedDriveType -1 is not one of 0..3; using 0",
         "Bike0"},
        {"SelectedDriveType", 7, "saved SelectedDriveType 7 is not one of 0..3; using 0", "Bike0"},
        {"CurrentLevel", 12, "", "Bike0"},
    };
    // The test level builds its bike itself; the levels through their spawn point.
    for (const char* scene : {"TestLevel", "Level1"}) {
        for (const Case& c : cases) {
            {
                ot::PrefStore store;
                store.open(data);
                for (const char* key : {"CurrentBike", "SelectedDriveType", "CurrentLevel"})
                    store.setInt(key, 0);
                for (const char* key : {"Bike0", "DriveType0", "Level0"}) store.setInt(key, 3);
                store.setInt(c.key, c.stored);
            }
            GameRun r = ride({"--dump", tmp / "out.json"}, {}, scene);
            ASSERT_EQ(r.code, 0) << c.key << " " << c.stored << "\n" << r.out;
            if (*c.warning) {
                EXPECT_NE(r.out.find(c.warning), std::string::npos) << r.out;
            }
            json dump = json::parse(ot::test::readFile(tmp / "out.json"));
            const json* bike = nullptr;
            for (const json& o : dump["objects"])
                if (o["path"] == c.bike) bike = &o;
            ASSERT_NE(bike, nullptr)
                << scene << " " << c.key << " " << c.stored << ": no " << c.bike;
            EXPECT_GT((*bike)["position"][2].get<double>(), 10)
                << c.key << ": the bike did not ride";
            EXPECT_EQ(dump["prefs"][c.key], c.stored) << "the stored value was changed";
        }
    }
}

// The garage's shops read the same stored choices: each opens on the nearest valid entry.
TEST_F(BadInput, StoredChoicesOutOfRangeOpenTheGarageShopsOnTheNearestEntry) {
    {
        ot::PrefStore store;
        store.open(data);
        store.setInt("CurrentBike", 99);
        store.setInt("CurrentDriveType", -1);
        store.setInt("CurrentLevel", 12);
    }
    struct Case {
        const char* script;  // the menus to open
        const char* shop;    // component whose currentID is checked
        int expected;
        const char* warning;
    };
    const Case cases[] = {
        {"5 click GarageMenu/MainPanel/Bikes\n", "BikeSelect", 3,
         "saved CurrentBike 99 is not one of 0..7; using 3"},
        {"5 click GarageMenu/MainPanel/Play\n", "LevelType", 0,
         "saved CurrentDriveType -1 is not one of 0..3; using 0"},
        {"5 click GarageMenu/MainPanel/Play\n10 click GarageMenu/ModePanel/Select\n", "LevelSelect",
         0, "saved CurrentLevel 12 is not one of 0..3; using 0"},
    };
    for (const Case& c : cases) {
        ot::test::writeFile(tmp / "menus.txt", c.script);
        GameRun r = runGame({"--headless", "--scene", "Garage", "--frames", "30", "--data-dir",
                             data, "--input", tmp / "menus.txt", "--dump", tmp / "garage.json"});
        ASSERT_EQ(r.code, 0) << c.shop << "\n" << r.out;
        EXPECT_NE(r.out.find(c.warning), std::string::npos) << c.shop << "\n" << r.out;
        json dump = json::parse(ot::test::readFile(tmp / "garage.json"));
        std::optional<int> current;
        for (const json& o : dump["objects"])
            for (const json& comp : o["components"])
                if (comp["type"] == c.shop) current = comp["fields"].value("currentID", -100);
        EXPECT_EQ(current, c.expected) << c.shop;
        for (const char* key : {"CurrentBike", "CurrentDriveType", "CurrentLevel"})
            EXPECT_TRUE(dump["prefs"].contains(key)) << key;
        EXPECT_EQ(dump["prefs"]["CurrentLevel"], 12) << "the stored value was changed";
    }
}

// Bad options and script lines stop before or during the ride with a message naming the
// option or the file and line; nothing saved is changed.
TEST_F(BadInput, BadOptionsAndScriptLinesStopWithAMessage) {
    auto script = [&](const char* name, const std::string& text) {
        ot::test::writeFile(tmp / name, text);
        return tmp / name;
    };
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {{"--frames", "-3"}, 2, "--frames takes a whole number of frames, not \"-3\""},
        {{"--seconds", "inf"}, 2, "--seconds takes a number of seconds, not \"inf\""},
        {{"--dt", "nan"}, 2, "--dt takes a frame time in seconds between 0 and 1"},
        {{"--seed", "-1"}, 2, "--seed takes a whole number, not \"-1\""},
        {{"--scene"}, 2, "--scene needs a value"},
        {{"--ads", "sometimes"}, 2, "--ads takes fill, nofill or skip"},
        {{"--input", tmp / "nothing-here.txt"},
         2,
         "nothing-here.txt: cannot read the input script"},
        {{"--input", tmp.path()}, 2, "cannot read the input script"},
        {{"--input", script("binary.txt", "1 key down W\n\xff\xfe garbage\n")}, 2, "binary.txt:2:"},
        {{"--input", script("verb.txt", "1 key down W\n\n# a note\n9 wheelie on\n")},
         2,
         "verb.txt:4: unknown verb \"wheelie\""},
        {{"--input", script("path.txt", "1 key down W\n30 click Nowhere/Button\n")},
         2,
         "path.txt:2: no object at path \"Nowhere/Button\""},
        {{"--dump", tmp / "no-folder/out.json"}, 1, "cannot write the dump to"},
        {{"prefs", "set", "Coins", "float", "2.5"}, 2, "'Coins' is stored as int"},
        {{"prefs", "set", "Coins", "int", "99999999999"}, 2, "99999999999"},
    };
    const std::string before = saved();
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless", "--scene",    "TestLevel", "--frames",
                                         "60",         "--data-dir", data};
        args.insert(args.end(), c.args.begin(), c.args.end());
        GameRun r = runGame(args);
        const std::string what = c.args.front() + " " + (c.args.size() > 1 ? c.args[1] : "");
        EXPECT_EQ(r.code, c.code) << what << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << what << "\n" << r.out;
        // A script may stop a ride midway, after the ride saved a new best; the earlier keys
        // and the coins are still as they were.
        std::string now = saved();
        for (const char* line : {"Coins int 1234", "Bike3 int 3"})
            EXPECT_NE(now.find(line), std::string::npos) << what << "\n" << now;
        if (c.code == 2 && c.args.front() != "--input") {
            EXPECT_EQ(now, before) << what;
        }
    }
}

}  // namespace
