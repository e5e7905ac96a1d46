/*
 * Runs the prefs command in-process on a temporary data directory and checks its exit code, its
 * two output streams and what it leaves stored. Every run() gets fresh streams, so one call
 * affects the next only through that directory. Some tests open a PrefStore on the directory to
 * play the game's part; it must be released before a command can succeed there.
 */
#include "platform/prefs/prefs_command.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "../../support/test_support.h"
#include "platform/prefs/pref_store.h"

namespace {

using ot::test::TempDir;

struct Outcome {
    int code;
    std::string out, err;
};

class PrefsCommand : public ::testing::Test {
  protected:
    Outcome run(std::vector<std::string> args) {
        std::ostringstream out, err;
        int code = ot::runPrefsCommand(args, dir.path(), out, err);
        return {code, out.str(), err.str()};
    }
    // Drops the exit code and error text, so a refused listing that prints nothing looks the same
    // as an empty store.
    std::string list() { return run({"list"}).out; }

    TempDir dir;
    ot::test::LogCapture log;
};

TEST_F(PrefsCommand, AStoreHeldByARunningGameIsLeftAloneWithAClearMessage) {
    // Held by pointer so that the test can end the game's hold partway through.
    auto game = std::make_unique<ot::PrefStore>();  // a game holds its store while it runs
    ASSERT_TRUE(game->open(dir.path()));
    game->setInt("Coins", 700);
    ASSERT_TRUE(game->commit());
    // The first list spells out its type because the loop deduces its element type from it; bare
    // braces have none to offer.
    for (std::vector<std::string> args : {std::vector<std::string>{"list"},
                                          {"get", "Coins"},
                                          {"set", "Coins", "int", "5"},
                                          {"reset"}}) {
        SCOPED_TRACE(args[0]);
        Outcome o = run(args);
        EXPECT_EQ(o.code, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find("in use by a running game"), std::string::npos) << o.err;
    }
    // A second copy of the game runs on in memory, saving nothing over the first one's data.
    ot::PrefStore second;
    EXPECT_FALSE(second.open(dir.path()));
    EXPECT_TRUE(second.inUse());
    // This store never opened, so the 1 must stay in memory even through close().
    second.setInt("Coins", 1);
    second.close();
    // Destroying the store gives up its hold; until then the get below would return 1 and print
    // nothing.
    game.reset();
    // Reading 700 shows that neither the refused set to 5, the refused reset nor the second
    // store's 1 got through.
    EXPECT_EQ(run({"get", "Coins"}).out, "700\n");
}

TEST_F(PrefsCommand, SetGetListReset) {
    EXPECT_EQ(run({"set", "Coins", "int", "500"}).code, 0);
    EXPECT_EQ(run({"set", "MusicVolume", "float", "0.7"}).code, 0);
    EXPECT_EQ(run({"set", "Low", "int", "-2147483648"}).code, 0);
    EXPECT_EQ(run({"set", "Coins", "int", "+650"}).code, 0);  // same type: allowed

    Outcome get = run({"get", "MusicVolume"});
    EXPECT_EQ(get.code, 0);
    EXPECT_EQ(get.out, "0.7\n");
    // Sorted by key, not by order of setting: Low was set last yet comes second. The +650 is
    // listed without its sign.
    EXPECT_EQ(list(), "Coins int 650\nLow int -2147483648\nMusicVolume float 0.7\n");

    // The game sees what the command wrote.
    ot::PrefStore store;
    store.open(dir.path());
    EXPECT_EQ(store.getInt("Coins"), 650);
    // Needed before the reset, which is refused while a store is held.
    store.close();

    EXPECT_EQ(run({"reset"}).code, 0);
    EXPECT_EQ(list(), "");
}

TEST_F(PrefsCommand, RefusesBadInputAndChangesNothing) {
    // Gives the first case below an int key to clash with.
    ASSERT_EQ(run({"set", "Coins", "int", "500"}).code, 0);
    const std::string before = list();

    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    // Malformed requests and bad values give 2; only the well-formed get of an absent key gives 1.
    // The range cases sit just outside: 2147483648 is one above the largest int, and 1e39 exceeds
    // the float maximum of about 3.4e38.
    const Case cases[] = {
        {{"set", "Coins", "float", "1.5"}, 2, "stored as int"},
        {{"set", "X", "int", "abc"}, 2, "not a whole number"},
        {{"set", "X", "int", "12abc"}, 2, "not a whole number"},
        {{"set", "X", "int", "1.5"}, 2, "not a whole number"},
        {{"set", "X", "int", ""}, 2, "not a whole number"},
        {{"set", "X", "int", "2147483648"}, 2, "out of int range"},
        {{"set", "X", "float", "nan"}, 2, "not a finite number"},
        {{"set", "X", "float", "-inf"}, 2, "not a finite number"},
        {{"set", "X", "float", "1e39"}, 2, "out of float range"},
        {{"set", "X", "double", "1"}, 2, "int or float"},
        {{"set", "X", "int"}, 2, "wrong number of arguments"},
        {{"set", "", "int", "1"}, 2, "key is empty"},
        {{"get"}, 2, "wrong number of arguments"},
        {{"get", "Missing"}, 1, "no key 'Missing'"},
        {{"list", "extra"}, 2, "wrong number of arguments"},
        {{"erase"}, 2, "unknown command 'erase'"},
        {{}, 2, "missing command"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += "[" + a + "] ";
        Outcome r = run(c.args);
        EXPECT_EQ(r.code, c.code) << shown;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << "\n" << r.err;
        EXPECT_EQ(r.out, "") << shown;
    }
    EXPECT_EQ(list(), before);
}

TEST_F(PrefsCommand, AcceptsTheDataDirAfterPrefs) {
    TempDir other;
    std::ostringstream out, err;
    // Bypasses run(), which would pass the fixture's own directory.
    EXPECT_EQ(
        ot::runPrefsCommand({"--data-dir", other.path(), "set", "Bike1", "int", "3"}, "", out, err),
        0);
    // The fixture's directory must stay empty, as the write belongs in the other one.
    EXPECT_EQ(list(), "");
    ot::PrefStore store;
    store.open(other.path());
    EXPECT_EQ(store.getInt("Bike1"), 3);
}

}  // namespace
