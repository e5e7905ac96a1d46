/*
 * Checks how JSON tables under the assets folder's cfg directory become bike rows and traffic
 * rules, and how bad tables are refused. One group of tests points the process-wide assets folder
 * at a temporary directory, writes small tables there and then asks a CfgMgr for them. The other
 * group points it at the source tree and checks the balance of the real tables. Both put the
 * former folder back when a test ends, since that setting is shared by whatever runs next. The
 * order matters: the folder must be set and the file written before the first lookup, because that
 * is when a table is read.
 */
#include "core/cfg_mgr.h"

#include <gtest/gtest.h>

#include "../support/test_support.h"
#include "platform/base/assets.h"

namespace {

using nlohmann::json;
using ot::CfgMgr;
using ot::test::TempDir;
using ot::test::writeFile;

// Points the assets folder at a temporary one for the test.
class CfgFiles : public ::testing::Test {
  protected:
    // The old folder is saved in the initialiser list, before the body overwrites the setting. cfg
    // is already constructed by then, so these tests rely on CfgMgr not reading files in its
    // constructor.
    CfgFiles() : saved_(ot::assetsDir()) { ot::setAssetsDir(dir.path()); }
    // The destructor body runs before the members are destroyed, so the setting leaves the
    // temporary folder while dir still exists.
    ~CfgFiles() override { ot::setAssetsDir(saved_); }

    void write(const std::string& table, const std::string& text) {
        writeFile(dir / ("cfg/" + table + ".json"), text);
    }
    // Must give the same path that write uses, as the fault test looks for this exact text in the
    // error message.
    std::string fileOf(const std::string& table) { return dir / ("cfg/" + table + ".json"); }

    TempDir dir;
    CfgMgr cfg;

  private:
    std::string saved_;
};

// The id is pasted in as raw JSON, so 1 gives a number and "\"01\"" gives a text. extra goes in
// before the closing brace and must start with a comma. It may repeat a field already there: the
// parser keeps the last value, so bike("1", R"(, "maxSpeed": 0)") yields a bike with top speed 0.
std::string bike(const std::string& id, const std::string& extra = "") {
    return R"({"id": )" + id +
           R"(, "name": "B", "desc": "D", "acceleration": 20, "maxSpeed": 105.5,)"
           R"( "sideAcc": 400, "needMoney": 0)" +
           extra + "}";
}

// A lookup matches the id written out in decimal, so 1 finds the row keyed "1" and not the one
// keyed "01". The four ids therefore stay four separate rows, and an id without a row, such as 0,
// gives null instead of an error.
TEST_F(CfgFiles, BikeRowsAreFoundByThePlainDecimalId) {
    write("MotoBike",
          "[" + bike("1") + "," + bike("\"01\"") + "," + bike("\"2\"") + "," + bike("-3") + "]");
    EXPECT_EQ(cfg.GetMotoBikeData(0), nullptr);
    ASSERT_NE(cfg.GetMotoBikeData(1), nullptr);
    EXPECT_EQ((*cfg.GetMotoBikeData(1))["id"], 1);
    ASSERT_NE(cfg.GetMotoBikeData(2), nullptr);  // a text id "2" is the text 2
    ASSERT_NE(cfg.GetMotoBikeData(-3), nullptr);
    EXPECT_EQ(cfg.GetTable(CfgMgr::MOTO_BIKE_JSON).size(), 4u);
    EXPECT_EQ(cfg.GetTable(CfgMgr::MOTO_BIKE_JSON).count("01"), 1u);
    EXPECT_EQ((*cfg.GetMotoBikeData(1))["maxSpeed"].get<float>(), 105.5f);
}

// The same pointer must come back, so callers may hold on to a row between lookups. Asking for the
// unknown id 2 after the file is gone shows that a miss does not trigger another read either.
TEST_F(CfgFiles, BikeTableIsReadOnceAndKept) {
    write("MotoBike", "[" + bike("1") + "]");
    const json* first = cfg.GetMotoBikeData(1);
    ASSERT_NE(first, nullptr);
    std::filesystem::remove(fileOf("MotoBike"));  // a second read would now fail
    EXPECT_EQ(cfg.GetMotoBikeData(1), first);
    EXPECT_EQ(cfg.GetMotoBikeData(2), nullptr);
}

// Changing the rules one call returned must not leak into the next: the first copy is set to 1,
// yet the second still has the file's 200.
TEST_F(CfgFiles, TrafficRulesAreParsedAfreshEachTime) {
    write("ObstacleCarRule", R"([{"kilometer": 0, "refreshtime": 200, "changeprobability": 5}])");
    json first = cfg.GetObstacleCarData();
    first[0]["refreshtime"] = 1;
    json second = cfg.GetObstacleCarData();
    EXPECT_EQ(second[0]["refreshtime"], 200);
}

// Every fault names the file and, where there is one, the row.
TEST_F(CfgFiles, FaultsStopWithTheFileAndTheRow) {
    struct Case {
        const char* name;
        const char* table;
        std::string text;  // "" with `missing`: no file at all
        // Each part must occur somewhere in the message; the file path is checked for every case
        // separately.
        std::vector<std::string> messageParts;
        bool missing = false;
    };
    // A valid rule to put in front of a bad one, so that the fault falls on row 2 and shows that
    // rows are counted from 1.
    const std::string rule = R"({"kilometer": 0, "refreshtime": 200, "changeprobability": 5})";
    // The message adds the id in brackets once the row has a usable one, so a row whose id is
    // absent or 1.5 is named by its number alone. A spacing of 3000000000 is whole but exceeds
    // 2147483647, the largest 32-bit int, and gets the whole-number message too.
    const Case cases[] = {
        {"missing file", "MotoBike", "", {"missing"}, true},
        {"empty file", "MotoBike", "  \n", {"empty"}},
        {"not JSON", "MotoBike", "[{\"id\": 1,", {"not valid JSON"}},
        {"number past a double", "MotoBike", "[{\"id\": 4E888}]", {"not valid JSON", "overflow"}},
        {"not an array", "MotoBike", "{\"id\": 1}", {"expected an array"}},
        {"row not an object", "ObstacleCarRule", "[" + rule + ", 5]", {"row 2", "an object"}},
        {"duplicate id",
         "MotoBike",
         "[" + bike("1") + "," + bike("2") + "," + bike("\"1\"") + "]",
         {"row 3 (id 1)", "duplicate id 1", "row 1"}},
        {"missing field",
         "MotoBike",
         "[" + bike("1") +
             R"(, {"id": 2, "name": "B", "desc": "D", "acceleration": 20,)"
             R"( "sideAcc": 400, "needMoney": 0}])",
         {"row 2 (id 2)", "missing field \"maxSpeed\""}},
        {"missing id",
         "MotoBike",
         R"([{"name": "B", "desc": "D", "acceleration": 20, "maxSpeed": 1, "sideAcc": 4,)"
         R"( "needMoney": 0}])",
         {"row 1", "missing field \"id\""}},
        {"text price",
         "MotoBike",
         "[" + bike("1", R"(, "needMoney": "cheap")") + "]",
         {"row 1 (id 1)", "\"needMoney\" must be a whole number", "cheap"}},
        {"fractional price",
         "MotoBike",
         R"([{"id": 1, "name": "B", "desc": "D", "acceleration": 20, "maxSpeed": 1,)"
         R"( "sideAcc": 4, "needMoney": 9.5}])",
         {"row 1 (id 1)", "\"needMoney\" must be a whole number", "9.5"}},
        {"number name",
         "MotoBike",
         R"([{"id": 1, "name": 7, "desc": "D", "acceleration": 20, "maxSpeed": 1,)"
         R"( "sideAcc": 4, "needMoney": 0}])",
         {"row 1 (id 1)", "\"name\" must be a text"}},
        {"fractional id", "MotoBike", "[" + bike("1.5") + "]", {"row 1", "\"id\""}},
        {"text speed",
         "MotoBike",
         R"([{"id": 1, "name": "B", "desc": "D", "acceleration": 20, "maxSpeed": "fast",)"
         R"( "sideAcc": 4, "needMoney": 0}])",
         {"row 1 (id 1)", "\"maxSpeed\" must be a number"}},
        {"spacing out of range",
         "ObstacleCarRule",
         R"([{"kilometer": 0, "refreshtime": 3000000000, "changeprobability": 5}])",
         {"row 1", "\"refreshtime\" must be a whole number"}},
        {"rule without probability",
         "ObstacleCarRule",
         "[" + rule + R"(, {"kilometer": 2, "refreshtime": 100}])",
         {"row 2", "missing field \"changeprobability\""}},
        // Values the physics and the spawner cannot take.
        {"empty bike table", "MotoBike", "[]", {"no rows"}},
        {"empty rule table", "ObstacleCarRule", "[]", {"no rows"}},
        {"huge acceleration",
         "MotoBike",
         "[" + bike("1") + "," + bike("2", R"(, "acceleration": 1e308)") + "]",
         {"row 2 (id 2)", "\"acceleration\" must be", "1e+308"}},
        {"huge side acceleration",
         "MotoBike",
         "[" + bike("1", R"(, "sideAcc": 1e38)") + "]",
         {"row 1 (id 1)", "\"sideAcc\" must be"}},
        {"zero top speed",
         "MotoBike",
         "[" + bike("1", R"(, "maxSpeed": 0)") + "]",
         {"row 1 (id 1)", "\"maxSpeed\" must be", "not 0"}},
        {"negative acceleration",
         "MotoBike",
         "[" + bike("1", R"(, "acceleration": -20)") + "]",
         {"\"acceleration\" must be"}},
        {"negative price",
         "MotoBike",
         "[" + bike("1", R"(, "needMoney": -5)") + "]",
         {"\"needMoney\" must be"}},
        {"no spacing between cars",
         "ObstacleCarRule",
         "[" + rule + R"(, {"kilometer": 2, "refreshtime": 0, "changeprobability": 5}])",
         {"row 2", "\"refreshtime\" must be", "not 0"}},
        {"probability past 100",
         "ObstacleCarRule",
         R"([{"kilometer": 0, "refreshtime": 200, "changeprobability": 150}])",
         {"row 1", "\"changeprobability\" must be"}},
        {"negative kilometre",
         "ObstacleCarRule",
         R"([{"kilometer": -1, "refreshtime": 200, "changeprobability": 5}])",
         {"row 1", "\"kilometer\" must be"}},
    };
    for (const Case& c : cases) {
        // Clears the previous case's table, so that it cannot be read in place of this one.
        std::filesystem::remove_all(dir / "cfg");
        if (!c.missing) write(c.table, c.text);
        CfgMgr fresh;
        std::string message;
        try {
            // Comparing through string_view compares the characters, not the addresses of two
            // literals.
            if (std::string_view(c.table) == CfgMgr::MOTO_BIKE_JSON)
                fresh.GetMotoBikeData(1);
            else
                fresh.GetObstacleCarData();
        } catch (const ot::ConfigError& e) {
            message = e.what();
        }
        // A table accepted without an error leaves the message empty and ends the test here,
        // whereas a wrong wording below is reported and the remaining cases still run.
        ASSERT_FALSE(message.empty()) << c.name << ": no error";
        EXPECT_NE(message.find(fileOf(c.table)), std::string::npos) << c.name << ": " << message;
        for (const std::string& part : c.messageParts)
            EXPECT_NE(message.find(part), std::string::npos) << c.name << ": " << message;
    }
}

// The same manager is used before and after the file is corrected, so the second lookup succeeds
// only if the failed read left nothing behind.
TEST_F(CfgFiles, FailedBuildIsNotCached) {
    write("MotoBike", "[" + bike("1") + "," + bike("1") + "]");
    EXPECT_THROW(cfg.GetMotoBikeData(1), ot::ConfigError);
    write("MotoBike", "[" + bike("1") + "]");
    EXPECT_NE(cfg.GetMotoBikeData(1), nullptr);
}

// The tables the game ships.
class ShippedTables : public ::testing::Test {
  protected:
    ShippedTables() : saved_(ot::assetsDir()) { ot::setAssetsDir(OT_SOURCE_DIR "/assets"); }
    ~ShippedTables() override { ot::setAssetsDir(saved_); }
    CfgMgr cfg;

  private:
    std::string saved_;
};

// Each bike must beat the one before it in all four figures, price included; equal values fail.
TEST_F(ShippedTables, BikesClimbFromAFreeStarterToALongTermGoal) {
    const auto& table = cfg.GetTable(CfgMgr::MOTO_BIKE_JSON);
    ASSERT_EQ(table.size(), 8u);
    const json* previous = nullptr;
    for (int id = 1; id <= 8; ++id) {
        const json* row = cfg.GetMotoBikeData(id);
        ASSERT_NE(row, nullptr) << "no bike " << id;
        EXPECT_FALSE((*row)["name"].get<std::string>().empty());
        EXPECT_FALSE((*row)["desc"].get<std::string>().empty());
        if (previous) {
            for (const char* stat : {"acceleration", "maxSpeed", "sideAcc", "needMoney"})
                EXPECT_GT((*row)[stat].get<float>(), (*previous)[stat].get<float>())
                    << stat << " of bike " << id;
        }
        // Keeping the pointer is sound because the table stays loaded. After the loop it refers to
        // bike 8, whose top speed is checked below.
        previous = row;
    }
    EXPECT_EQ((*cfg.GetMotoBikeData(1))["needMoney"], 0);
    float firstTop = (*cfg.GetMotoBikeData(1))["maxSpeed"], lastTop = (*previous)["maxSpeed"];
    EXPECT_TRUE(firstTop >= 100 && firstTop <= 110) << firstTop;
    EXPECT_TRUE(lastTop >= 200 && lastTop <= 220) << lastTop;
}

TEST_F(ShippedTables, TrafficGetsDenserWithDistance) {
    json rules = cfg.GetObstacleCarData();
    ASSERT_GE(rules.size(), 6u);
    // Starting at kilometre 0 gives the very beginning of a ride a rule of its own.
    EXPECT_EQ(rules[0]["kilometer"], 0);
    // The last row is never reached: the schedule stays on the one before it.
    for (std::size_t i = 1; i + 1 < rules.size(); ++i) {
        EXPECT_GT(rules[i]["kilometer"], rules[i - 1]["kilometer"]) << "row " << i;
        EXPECT_LT(rules[i]["refreshtime"], rules[i - 1]["refreshtime"]) << "row " << i;
        EXPECT_GT(rules[i]["changeprobability"], rules[i - 1]["changeprobability"]) << "row " << i;
    }
    // These limits cover the last row as well, which the loop above leaves out: with six rows it
    // compares indices 1 to 4 and skips 5.
    for (const json& row : rules) {
        EXPECT_GE(row["refreshtime"].get<int>(), 40);  // cars stay passable
        EXPECT_LT(row["changeprobability"].get<float>(), 99.f);
    }
}

}  // namespace
