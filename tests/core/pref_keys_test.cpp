/*
 * Checks the typed preference keys against the in-memory store: values go in through writePref or
 * writeFlag and come back through readPref, readFlag or readIndexPref, while reads by raw string
 * name pin down what was really stored. The store is shared by the whole process, so the fixture
 * empties it around each test, and the table-driven index tests empty it again for each case. An
 * index read turns a number outside the valid range into an owned item inside it and leaves the
 * stored number alone.
 */
#include "core/pref_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../support/test_support.h"
#include "platform/prefs/pref_store.h"

namespace {

class PrefKeys : public ::testing::Test {
  protected:
    void SetUp() override { ot::resetPrefsInMemory(); }
    void TearDown() override { ot::resetPrefsInMemory(); }
};

TEST_F(PrefKeys, FamilyKeysAreThePrefixAndThePlainIndex) {
    EXPECT_EQ(ot::BikeKey(0).name(), "Bike0");
    EXPECT_EQ(ot::LevelKey(10).name(), "Level10");
    EXPECT_EQ(ot::DriveTypeKey(3).name(), "DriveType3");
    EXPECT_EQ(ot::CarKey(99).name(), "Car99");
    // The largest int prints in full, so an index is neither padded nor cut to a fixed width.
    EXPECT_EQ(ot::LevelKey(2147483647).name(), "Level2147483647");

    ot::writePref(ot::BikeKey(2), 3);
    EXPECT_EQ(ot::prefs().getInt("Bike2"), 3);
    EXPECT_TRUE(ot::readFlag(ot::BikeKey(2)));
    // "Bike20" begins with the stored name "Bike2" yet reads as off: names match whole, not by
    // their start.
    EXPECT_FALSE(ot::readFlag(ot::BikeKey(20)));
}

TEST_F(PrefKeys, FlagsUseThreeExceptMusicAndKeyboard) {
    struct Case {
        ot::IntKey key;
        int stored;
        bool on;
    };
    // A flag is on only at its own key's value, not at just any nonzero number: 1 is off for
    // Vibrate and 3 is off for UseKeyboard.
    const Case cases[] = {
        {ot::PrefKey::Vibrate, 3, true},     {ot::PrefKey::Vibrate, 1, false},
        {ot::PrefKey::UseKeyboard, 1, true}, {ot::PrefKey::UseKeyboard, 3, false},
        {ot::PrefKey::sm_mu, 1, true},       {ot::PrefKey::sm_mu, 3, false},
        {ot::PrefKey::FirstRun, 3, true},    {ot::PrefKey::FirstRun, 0, false},
    };
    for (const Case& c : cases) {
        ot::writePref(c.key, c.stored);
        EXPECT_EQ(ot::readFlag(c.key), c.on) << c.key.name << " = " << c.stored;
    }
    // Absent: off, unless the read site's default says otherwise (music in the audio manager).
    ot::resetPrefsInMemory();
    EXPECT_FALSE(ot::readFlag(ot::PrefKey::sm_mu));
    // The default is given in stored form, so 1 counts as on here because it is the on value of
    // sm_mu.
    EXPECT_TRUE(ot::readFlag(ot::PrefKey::sm_mu, 1));

    ot::writeFlag(ot::PrefKey::UseKeyboard, true);
    ot::writeFlag(ot::PrefKey::ShowDistance, true);
    EXPECT_EQ(ot::prefs().getInt("UseKeyboard"), 1);
    EXPECT_EQ(ot::prefs().getInt("ShowDistance"), 3);
    ot::writeFlag(ot::PrefKey::ShowDistance, false);
    EXPECT_EQ(ot::prefs().getInt("ShowDistance"), 0);
}

TEST_F(PrefKeys, TypedKeysReadAndWriteTheirType) {
    ot::writePref(ot::PrefKey::MusicVolume, 0.7f);
    ot::writePref(ot::PrefKey::Coins, 250);
    EXPECT_EQ(ot::prefs().typeOf("MusicVolume"), ot::PrefType::Float);
    EXPECT_EQ(ot::readPref(ot::PrefKey::MusicVolume), 0.7f);
    EXPECT_EQ(ot::readPref(ot::PrefKey::Coins), 250);
    EXPECT_EQ(ot::readPref(ot::PrefKey::MaxDistance, 0.f), 0.f);
    EXPECT_EQ(ot::readPref(ot::PrefKey::MusicVolume, 1.f), 0.7f);
    EXPECT_EQ(ot::readPref(ot::PrefKey::FXVolume), 0.f);
}

// An edited save's index picks the nearest valid entry and says so once, not every frame.
TEST_F(PrefKeys, StoredIndexOutOfRangeReadsAsTheNearestChoice) {
    struct Case {
        std::optional<int> stored;  // nullopt: absent
        int def;
        int expected;
        bool warns;
    };
    // With a count of 8 the valid range is 0 to 7, so 7 passes quietly while 8 becomes 7 with a
    // warning. An absent key gives the default and no warning. The lowest int is written as a
    // subtraction because 2147483648 does not itself fit in an int.
    const Case cases[] = {
        {std::nullopt, 0, 0, false},
        {std::nullopt, 2, 2, false},
        {0, 0, 0, false},
        {7, 0, 7, false},
        {8, 0, 7, true},
        {99, 0, 7, true},
        {-1, 0, 0, true},
        {-2147483647 - 1, 0, 0, true},
    };
    for (const Case& c : cases) {
        ot::resetPrefsInMemory();
        // Owning all eight keeps ownership out of the result, so the expected value is the plain
        // clamp.
        for (int i = 0; i < 8; ++i) ot::writeFlag(ot::BikeKey(i), true);  // every bike owned
        if (c.stored) ot::writePref(ot::PrefKey::CurrentBike, *c.stored);
        ot::test::LogCapture log;
        // Repeated reads stand for frames, and only one line may come of them. The 99 case must
        // warn again after the 8 case, so the warning cannot be limited to once per key for the
        // whole process.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ot::readIndexPref(ot::PrefKey::CurrentBike, 8, c.def), c.expected);
        const std::string stored = c.stored ? std::to_string(*c.stored) : "absent";
        if (c.warns) {
            ASSERT_EQ(log.lines().size(), 1u) << stored;
            EXPECT_NE(log.find({"CurrentBike", stored, "using " + std::to_string(c.expected)}), "")
                << log.lines()[0];
        } else {
            EXPECT_TRUE(log.lines().empty()) << stored;
        }
        // Nothing is written back: the key changes only through a write.
        EXPECT_EQ(ot::prefs().getInt("CurrentBike", -12345), c.stored.value_or(-12345));
    }
}

// A hand-edited choice past the end rides what the player owns nearest to it, never an item
// that was not bought ("CurrentBike" 99 once rode bike 8, priced 210, unowned).
TEST_F(PrefKeys, ChoiceOutOfRangeReadsAsTheNearestOwnedItem) {
    struct Case {
        ot::IntKey key;
        std::string_view family;
        std::vector<int> owned;
        int stored, count, expected;
    };
    using namespace ot::PrefKey;
    // In the second case 99 lies past 7, the last index, and the nearest owned bike below is 5. In
    // the fourth, -1 lies before 0 and the nearest owned bike above is 3.
    const Case cases[] = {
        {CurrentBike, BikePrefix, {0}, 99, 8, 0},
        {CurrentBike, BikePrefix, {0, 2, 5}, 99, 8, 5},
        {CurrentBike, BikePrefix, {0, 7}, 8, 8, 7},
        {CurrentBike, BikePrefix, {3, 5}, -1, 8, 3},
        {SelectedDriveType, DriveTypePrefix, {0}, 7, 4, 0},
        {SelectedDriveType, DriveTypePrefix, {0, 1}, 7, 4, 1},
        {CurrentDriveType, DriveTypePrefix, {2}, 4, 4, 2},
        {CurrentLevel, LevelPrefix, {0, 1}, 12, 4, 1},
        {CurrentBike, BikePrefix, {}, 99, 8, 0},  // nothing owned at all: the starter bike
    };
    for (const Case& c : cases) {
        ot::resetPrefsInMemory();
        for (int i : c.owned) ot::writeFlag(ot::IndexedKey(c.family, i), true);
        ot::writePref(c.key, c.stored);
        EXPECT_EQ(ot::readIndexPref(c.key, c.count), c.expected) << c.key.name << " " << c.stored;
    }
}

}  // namespace
