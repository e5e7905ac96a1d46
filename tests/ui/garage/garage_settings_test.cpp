// The garage's settings file: the shipped file reads cleanly with the developer switch off,
// and a faulty one is reported by field and leaves the switch off.
#include "ui/garage/garage_settings.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/base/assets.h"

namespace ot {
namespace {

// The two strings are kept distinct from a default by their content: the settings code must be 13
// characters long and each coin code at least 20, so a shortened or emptied code in the shipped
// file fails here.
TEST(GarageSettingsFile, TheShippedFileReadsCleanlyWithTheDeveloperSwitchOff) {
    auto text = readTextAsset("settings.json");
    ASSERT_TRUE(text);
    std::string error;
    GarageSettings s = GarageSettings::parse(*text, "settings.json", error);
    EXPECT_EQ(error, "");
    EXPECT_FALSE(s.developerEnabled);
    EXPECT_EQ(s.codes.settingsCode.size(), 13u);
    for (const std::string& code : s.codes.coinCodes) EXPECT_GE(code.size(), 20u);
    EXPECT_FALSE(s.appId.empty());
    EXPECT_FALSE(s.storeWebHost.empty());
}

TEST(GarageSettingsFile, FaultsNameTheFieldAndKeepTheDeveloperSwitchOff) {
    nlohmann::json good = nlohmann::json::parse(*readTextAsset("settings.json"));
    // The shipped file has the switch off, so it is turned on in the shared base. Otherwise the
    // last check in the loop would pass even if a fault had no effect on the switch.
    good["developer"]["enabled"] = true;
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> spoil;
        const char* message;
    };
    // Each case spoils one thing in its own copy of a valid document, and message is the part of
    // the error that must point at it. Erasing one level code leaves 9 where the reader wants 10.
    // The repeated code sits in two different lists, so uniqueness must hold across the lists.
    const Case cases[] = {
        {"enabled not a bool", [](nlohmann::json& j) { j["developer"]["enabled"] = "yes"; },
         "\"developer.enabled\""},
        {"a code missing", [](nlohmann::json& j) { j["developer"].erase("allCarsCode"); },
         "\"developer.allCarsCode\" is missing"},
        {"too few level codes", [](nlohmann::json& j) { j["developer"]["levelCodes"].erase(0); },
         "\"developer.levelCodes\" must be a list of 10 texts"},
        {"an empty code", [](nlohmann::json& j) { j["developer"]["coinCodes"][1] = ""; },
         "\"developer.coinCodes[1]\""},
        {"a code given twice",
         [](nlohmann::json& j) { j["developer"]["carCodes"][3] = j["developer"]["levelCodes"][0]; },
         "given twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps the faults from piling up, so the error can only come
        // from the current one.
        nlohmann::json j = good;
        c.spoil(j);
        std::string error;
        // The name passed here differs from the one the file was read by, which shows that the
        // error quotes the caller's name.
        GarageSettings s = GarageSettings::parse(j.dump(), "assets/settings.json", error);
        EXPECT_NE(error.find("assets/settings.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_FALSE(s.developerEnabled);
    }
    std::string error;
    // The unspoilt document parses with the switch on, so the off results above come from the
    // faults and not from the base.
    EXPECT_TRUE(GarageSettings::parse(good.dump(), "settings.json", error).developerEnabled);
    EXPECT_EQ(error, "");
    EXPECT_FALSE(GarageSettings::parse("{ not json", "settings.json", error).developerEnabled);
    EXPECT_NE(error.find("settings.json: not a JSON object"), std::string::npos);
    // A file without the section: off, and nothing to report.
    EXPECT_FALSE(GarageSettings::parse("{\"ads\": {}}", "settings.json", error).developerEnabled);
    // The string still held the "not a JSON object" text from the call before, so parse has to
    // clear it when there is nothing to report.
    EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace ot
