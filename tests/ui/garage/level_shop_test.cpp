// The level and drive-type shops: buying, locked items doing nothing, the level load with its
// loading bar, the confirmed drive type, and stored indexes out of range.
#include <gtest/gtest.h>

#include "../../support/test_support.h"
#include "core/pref_keys.h"
#include "garage_fixture.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "ui/garage/game_mode.h"
#include "ui/garage/level_select.h"
#include "ui/garage/level_type.h"
#include "ui/garage/main_menu.h"

namespace ot::test {
namespace {

// Builds one shop panel at a time beside a running main menu. The menu is what turns a purchase
// into a new coin label or an opened coin window, so the tests can follow a buy through to what
// the player sees. Preferences the panel reads at its start must be written before levels() or
// driveTypes() is called, because both run the first frame.
class Shops : public GarageFixture {
  protected:
    Shops() {
        writeFlag(LevelKey(0), true);  // as after the first run
        writeFlag(DriveTypeKey(0), true);
        // Marks the first run as done. Without it the menu's own first-run step would add its
        // starting coins and write its keys once the frames begin.
        writePref(PrefKey::FirstRun, 3);
        // Scene names count from 1 while level indexes count from 0, so level index 1 loads
        // "Level2" and index 3 loads "Level4".
        for (int i = 1; i <= 4; ++i)
            engine.registerScene("Level" + std::to_string(i),
                                 [](Engine& e) { e.createObject("Road"); });
        // The main menu the shops talk to.
        engine.buildBatch([&] {
            menu = &engine.createObject("Menu").addComponent<MainMenu>();
            menu->totalCoins = coins = &label("Coins");
            menu->shopWindow = shopWindow = &object("CoinShop", false);
        });
    }

    // Both panels name their locks, rings and buy button alike but differ in their price fields,
    // so those two lists are passed in by reference.
    template <class Panel>
    void fill(Panel& p, std::vector<int> prices, std::vector<Ref<Text>>& priceTexts,
              std::vector<int>& priceList) {
        for (size_t i = 0; i < prices.size(); ++i) {
            p.locks.push_back(&object("Lock" + std::to_string(i)));
            p.selectionIcons.push_back(&object("Ring" + std::to_string(i)));
            priceTexts.push_back(&label("Price" + std::to_string(i)));
        }
        // The move comes after the loop because the loop still reads the size of prices.
        priceList = std::move(prices);
        p.buyButton = &object("Buy");
    }

    LevelSelect& levels() {
        LevelSelect* s = nullptr;
        // The fields are filled in within the batch, and the frame run afterwards starts the panel
        // with its locks, prices and loading objects in place.
        engine.buildBatch([&] {
            s = &engine.createObject("LevelPanel").addComponent<LevelSelect>();
            fill(*s, {0, 5000, 15000, 30000}, s->levelPriceTexts, s->levelPrices);
            s->Loading = &object("Starting", false);
            s->LoadingScene = &object("LoadingScreen", false);
            s->LoadingBar = &engine.createObject("LoadingBar").addComponent<Slider>();
            // The load test expects the last reading of the bar to lie above 0 and at most at this
            // value.
            s->LoadingBar->maxValue = 100;
        });
        frames();
        return *s;
    }

    LevelType& driveTypes() {
        LevelType* s = nullptr;
        engine.buildBatch([&] {
            s = &engine.createObject("ModePanel").addComponent<LevelType>();
            fill(*s, {0, 2000, 2000, 4000}, s->itemPriceTexts, s->itemPrices);
            s->nextMenu = &object("LevelPanel", false);
        });
        frames();
        return *s;
    }

    // Runs frames until the active scene changes (at most `limit`), recording the loading bar.
    std::vector<float> loadUntilSceneChanges(LevelSelect& s, int limit = 30) {
        std::vector<float> bar;
        const std::string before = engine.activeSceneName();
        // The bar is read before each frame, and the loop ends as soon as the name differs, so
        // nothing is read from the panel after its scene has gone. If no load happens, the loop
        // gives up after limit frames and the caller's check of the scene name fails.
        for (int i = 0; i < limit && engine.activeSceneName() == before; ++i) {
            bar.push_back(s.LoadingBar->value());
            frames();
        }
        return bar;
    }

    MainMenu* menu = nullptr;
    Text* coins = nullptr;
    SceneObject* shopWindow = nullptr;
};

TEST_F(Shops, LevelPricesAndLocksShowWhatIsOwned) {
    writeFlag(LevelKey(2), true);
    LevelSelect& s = levels();
    const char* prices[] = {"0", "5000", "15000", "30000"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.levelPriceTexts[i]->text, prices[i]);
        // Level 0 is owned through the fixture and level 2 through the flag above, which leaves
        // the locks on 1 and 3.
        EXPECT_EQ(s.locks[i]->activeSelf(), i == 1 || i == 3) << i;
    }
    EXPECT_FALSE(s.buyButton->activeSelf());  // level 0 selected and owned
}

TEST_F(Shops, BuyingALevelWithTooFewCoinsOpensTheCoinWindowOnly) {
    LevelSelect& s = levels();
    // One coin short of the 5000 that level 1 costs, the closest amount that must be refused.
    writePref(PrefKey::Coins, 4999);
    s.SelectLevel(1);
    EXPECT_TRUE(s.buyButton->activeSelf());
    // Taken after the selection, so the comparison covers the refused purchase alone. It compares
    // the whole store: coins, ownership and current level must all stay put.
    const auto before = storeContents();
    s.BuySelectedLevel();
    EXPECT_TRUE(shopWindow->activeSelf());
    EXPECT_EQ(storeContents(), before);
    EXPECT_TRUE(s.locks[1]->activeSelf());
}

TEST_F(Shops, ALockedLevelDoesNotStartAndABoughtOneLoadsItsScene) {
    LevelSelect& s = levels();
    writePref(PrefKey::Coins, 5000);
    s.SelectLevel(1);
    s.StartLevel();
    // The frames give a load time to finish if StartLevel had begun one. The empty scene name
    // means that no scene has been loaded yet.
    frames(10);
    EXPECT_EQ(engine.activeSceneName(), "");
    EXPECT_FALSE(s.Loading->activeSelf());

    // The balance equals the price, which is enough: 5000 - 5000 leaves 0. The purchase also makes
    // the level current, so StartLevel needs no second selection.
    s.BuySelectedLevel();
    EXPECT_EQ(readPref(PrefKey::Coins), 0);
    EXPECT_EQ(coins->text, "0");
    EXPECT_EQ(readPref(PrefKey::CurrentLevel), 1);
    EXPECT_FALSE(s.buyButton->activeSelf());
    s.StartLevel();
    EXPECT_TRUE(s.Loading->activeSelf());
    EXPECT_TRUE(s.LoadingScene->activeSelf());
    const std::vector<float> bar = loadUntilSceneChanges(s);
    EXPECT_EQ(engine.activeSceneName(), "Level2");
    // Needs several readings, since a list of one or none counts as sorted and would prove nothing
    // about the bar moving forward.
    ASSERT_GE(bar.size(), 3u);
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
    EXPECT_GT(bar.back(), 0.0f);
    EXPECT_LE(bar.back(), 100.0f);
}

TEST_F(Shops, TheFirstLevelStartsOnAFreshStore) {
    LevelSelect& s = levels();
    // No current level has been stored, so index 0 is used, and the fixture has marked that level
    // as owned.
    s.StartLevel();
    loadUntilSceneChanges(s);
    EXPECT_EQ(engine.activeSceneName(), "Level1");
}

TEST_F(Shops, AStoredLevelOutOfRangeFallsBackToTheLastLevel) {
    writePref(PrefKey::CurrentLevel, 12);
    // The fallback level has to be owned, because StartLevel refuses a locked one. Index 12 is
    // brought down to 3, the last of the four.
    writeFlag(LevelKey(3), true);
    // The capture starts before the panel does, because the message about the stored index is
    // logged while the panel starts.
    LogCapture log;
    LevelSelect& s = levels();
    EXPECT_EQ(s.currentIdForTests(), 3);
    EXPECT_NE(log.find({"CurrentLevel", "12"}), "");
    s.StartLevel();
    loadUntilSceneChanges(s);
    EXPECT_EQ(engine.activeSceneName(), "Level4");
}

TEST_F(Shops, ALockedDriveTypeCannotBeChosenAndAnOwnedOneIsStoredForTheRides) {
    LevelType& s = driveTypes();
    // Exactly the price of drive type 2, so the later purchase succeeds and leaves 0.
    writePref(PrefKey::Coins, 2000);
    s.SelectItem(2);
    const auto before = storeContents();
    // Being able to afford the item is not enough: until it is bought, the choice writes nothing
    // and the panel stays open.
    s.SelectDriveType();
    EXPECT_EQ(storeContents(), before);
    EXPECT_FALSE(s.nextMenu->activeSelf());
    EXPECT_TRUE(s.sceneObject().activeSelf());

    s.BuySelectedItem();
    EXPECT_EQ(readPref(PrefKey::Coins), 0);
    EXPECT_TRUE(readFlag(DriveTypeKey(2)));
    EXPECT_EQ(coins->text, "0");
    // The choice is stored under two keys, and both must agree. The panel then hides itself and
    // shows the next menu.
    s.SelectDriveType();
    EXPECT_EQ(readPref(PrefKey::SelectedDriveType), 2);
    EXPECT_EQ(readPref(PrefKey::CurrentDriveType), 2);
    EXPECT_TRUE(s.nextMenu->activeSelf());
    EXPECT_FALSE(s.sceneObject().activeSelf());
}

TEST_F(Shops, BuyingADriveTypeWithTooFewCoinsOpensTheCoinWindowOnly) {
    LevelType& s = driveTypes();
    // One coin below the 4000 that drive type 3 costs.
    writePref(PrefKey::Coins, 3999);
    s.SelectItem(3);
    const auto before = storeContents();
    s.BuySelectedItem();
    EXPECT_TRUE(shopWindow->activeSelf());
    EXPECT_EQ(storeContents(), before);
}

TEST_F(Shops, AStoredDriveTypeOutOfRangeFallsBackToTheFirst) {
    // An index below the range goes to 0, which the fixture has marked as owned.
    writePref(PrefKey::CurrentDriveType, -1);
    LogCapture log;
    LevelType& s = driveTypes();
    EXPECT_EQ(s.currentIdForTests(), 0);
    EXPECT_TRUE(s.selectionIcons[0]->activeSelf());
    EXPECT_NE(log.find({"CurrentDriveType", "-1"}), "");
}

TEST_F(Shops, DifficultyIsStoredAndTheFirstSceneNameLoads) {
    GameMode* mode = nullptr;
    engine.buildBatch([&] {
        mode = &engine.createObject("Difficulty").addComponent<GameMode>();
        mode->loading = &object("Loading", false);
        // The difficulty does not index this list: 2 would lie past its two names, yet the first
        // one loads. "Level3" comes first so that the result can't be mistaken for a plain default
        // of the first level.
        mode->levelNames = {"Level3", "Level1"};
        mode->realisticControl = &engine.createObject("Realistic").addComponent<Toggle>();
    });
    frames();
    mode->SelectDifficulty(2);
    EXPECT_EQ(readPref(PrefKey::Difficulty), 2);
    EXPECT_TRUE(mode->loading->activeSelf());
    // The load is spread over frames, so the test waits for the engine's own count plus two spare
    // ones.
    frames(Engine::kAsyncLoadFrames + 2);
    EXPECT_EQ(engine.activeSceneName(), "Level3");
}

}  // namespace
}  // namespace ot::test
