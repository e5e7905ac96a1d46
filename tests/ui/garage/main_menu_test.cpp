// The main menu: the first-run step and its keys, the native screen size, the labels, the
// coins for an advert, the store pages, the developer keys, and the listeners' lifetime.
#include "ui/garage/main_menu.h"

#include <gtest/gtest.h>

#include "../../support/test_support.h"
#include "core/constants.h"
#include "core/notification_center.h"
#include "core/pref_keys.h"
#include "garage_fixture.h"
#include "platform/app/open_uri.h"
#include "platform/audio/audio_source.h"
#include "services/audio_mgr.h"

namespace ot::test {
namespace {

// Each test calls garage() to build a menu and run its first frame, in which the menu reads and
// writes the store. Preferences and the device size must therefore be set before the call. Calling
// it again after a scene load stands for a return to the garage, and the members then point at the
// new objects.
class MainMenuTest : public GarageFixture {
  protected:
    // A garage scene with the menu and its labels; started by the first frame.
    MainMenu& garage(int startingScore = 500) {
        SceneObject& o = engine.createObject("Menu");
        coins = &label("Coins");
        best = &label("Best");
        shop = &object("CoinShop", false);
        music = &engine.createObject("MenuMusic").addComponent<AudioSource>();
        MainMenu* menu = nullptr;
        // The menu's fields are set inside the batch, so its start finds the labels, the shop
        // window and the starting score already in place.
        engine.buildBatch([&] {
            menu = &o.addComponent<MainMenu>();
            menu->totalCoins = coins;
            menu->maxDistanceText = best;
            menu->shopWindow = shop;
            menu->startingScore = startingScore;
            menu->bgAudioSource = music;
        });
        frames();
        return *menu;
    }

    Text* coins = nullptr;
    Text* best = nullptr;
    SceneObject* shop = nullptr;
    AudioSource* music = nullptr;
};

TEST_F(MainMenuTest, FirstRunWritesItsKeysOnceAndASecondStartChangesNothing) {
    // Set before the menu starts, because the start stores this size as the native one and then
    // changes the resolution.
    Screen::setDeviceSize(2400, 1080);
    garage(500);
    // The whole store is compared, so an extra key fails the test just as a missing or changed one
    // does.
    const std::map<std::string, PrefValue> expected = {
        {"FirstRun", 3},
        {"Aspect", 0},
        {"sm_mu", 1},
        {"SteerMode", 1},
        {"Level0", 3},
        {"DriveType0", 3},
        {"ThrottleMode", 0},
        {"Vibrate", 3},
        {"MusicVolume", 0.7f},
        {"FXVolume", 0.7f},
        {"SteerSpeed", 14.0f},
        {"Bike0", 3},
        {"Coins", 500},
        {"NativeWidth", 2400.0f},
        {"NativeHeight", 1080.0f},
    };
    EXPECT_EQ(storeContents(), expected);
    EXPECT_EQ(coins->text, "500");
    EXPECT_EQ(best->text, "0M");

    // The next visit to the garage (after a ride): nothing granted again, nothing rewritten.
    engine.registerScene("Garage", [](Engine&) {});
    // Loading the scene takes the first menu away while the store stays, so the next call starts a
    // new menu on old data. A repeated grant would show as 1000 coins.
    engine.loadSceneNow("Garage");
    garage(500);
    EXPECT_EQ(storeContents(), expected);
    EXPECT_EQ(coins->text, "500");
}

TEST_F(MainMenuTest, FirstRunAddsTheStartingScoreToCoinsAlreadyStored) {
    writePref(PrefKey::Coins, 120);  // a store erased and then given coins before the menu
    garage(500);
    // The starting score is added and does not replace the balance: 120 + 500 = 620.
    EXPECT_EQ(readPref(PrefKey::Coins), 620);
}

TEST_F(MainMenuTest, NativeSizeIsCapturedOnceBeforeTheMenuSetsItsResolution) {
    Screen::setDeviceSize(2400, 1080);
    garage();
    // The device is 2400 x 1080, so this size comes from the menu's own start.
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Screen::height(), 720);
    EXPECT_TRUE(Screen::fullScreen());
    engine.registerScene("Garage", [](Engine&) {});
    engine.loadSceneNow("Garage");
    garage();  // the screen now reports 1280 x 720
    // A second capture would have stored 1280 and 720, the size in force when the second menu
    // started.
    EXPECT_EQ(readPref(PrefKey::NativeWidth), 2400.0f);
    EXPECT_EQ(readPref(PrefKey::NativeHeight), 1080.0f);
}

TEST_F(MainMenuTest, ShowsTheStoredBalanceAndBestDistance) {
    // With the first run already done, the starting score of 500 is not added and the label shows
    // the stored balance as it is.
    writePref(PrefKey::FirstRun, 3);
    writePref(PrefKey::Coins, 73125);
    writePref(PrefKey::MaxDistance, 12345.0f);
    garage();
    EXPECT_EQ(coins->text, "73125");
    EXPECT_EQ(best->text, "12345M");
    // Coin events refresh the label from the store; the shop window opens when asked.
    writePref(PrefKey::Coins, 10);
    // No frame runs between the event and the check, so the label has to be updated while the
    // event is being delivered.
    NotificationCenter::GetInstance().Emit(Constants::EventName::OnUpdateCoin);
    EXPECT_EQ(coins->text, "10");
    EXPECT_FALSE(shop->activeSelf());
    NotificationCenter::GetInstance().Emit(Constants::EventName::OnShowCoinNotEnough);
    EXPECT_TRUE(shop->activeSelf());
}

TEST_F(MainMenuTest, AMenuMusicSourceBecomesTheMusic) {
    garage();
    // The source handed over as bgAudioSource is the very object that the audio manager now
    // controls.
    EXPECT_EQ(AudioMgr::getInstance().musicSource(), music);
}

TEST_F(MainMenuTest, AWatchedAdvertPaysOnceAndAFailedOneShowsTheToast) {
    MainMenu& menu = garage(500);
    SceneObject& target = object("CoinShopWindow");
    LogCapture log;

    menu.WatchAdsForMoney(&target);
    ASSERT_TRUE(AdsMgr::GetInstance().IsRewardedAdPending());
    menu.WatchAdsForMoney(&target);  // a second tap while waiting asks for nothing more
    EXPECT_EQ(ads->requests, 1);
    ads->answer(false);
    EXPECT_EQ(readPref(PrefKey::Coins), 500);
    EXPECT_TRUE(target.activeSelf());
    EXPECT_NE(log.find({"Failed to load Ads"}), "");

    // The failed answer must have ended the pending state, or this request would be ignored like
    // the second tap above.
    menu.WatchAdsForMoney(&target);
    ads->answer(true);
    // The advert pays 1000 on top of the 500. The target window closes only on this successful
    // path, and the label follows without a frame being run.
    EXPECT_EQ(readPref(PrefKey::Coins), 1500);
    EXPECT_FALSE(target.activeSelf());
    EXPECT_EQ(coins->text, "1500");
}

TEST_F(MainMenuTest, StorePagesOpenEncodedAddressesWithoutAShell) {
    MainMenu& menu = garage();
    std::vector<std::string> opened;
    // Records the addresses in place of opening them. The opener is global and this one refers to
    // a local list, so it must not stay installed after the test.
    UriOpener previous = setUriOpener([&](const std::string& uri) {
        opened.push_back(uri);
        return true;
    });
    GarageSettings::instance().storeWebHost = "store.example.org";
    menu.OpenAPP("org.overtake.game");
    menu.OpenDeveloper("Overtake Garage");
    // Quotes, semicolons and spaces must arrive percent-encoded as part of the id, while letters,
    // "-" and "~" pass unchanged.
    menu.OpenAPP("x\"; rm -rf ~; echo \"");
    // Restored before the assertions, because a failing ASSERT leaves the test at once and would
    // skip it.
    setUriOpener(std::move(previous));
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], "https://store.example.org/store/apps/details?id=org.overtake.game");
    EXPECT_EQ(opened[1], "https://store.example.org/store/apps/developer?id=Overtake%20Garage");
    EXPECT_EQ(
        opened[2],
        "https://store.example.org/store/apps/details?id=x%22%3B%20rm%20-rf%20~%3B%20echo%20%22");
}

TEST_F(MainMenuTest, DeveloperKeysDoNothingUnlessTheDeveloperSettingIsOn) {
    garage(500);
    const auto before = storeContents();
    // E adds coins and H deletes the preferences, so either key taking effect would change the
    // store compared below.
    input.feedKey(Key::E, true);
    input.feedKey(Key::H, true);
    // A frame has to pass between press and release, so that the menu gets to see each key go
    // down.
    frames();
    input.feedKey(Key::E, false);
    input.feedKey(Key::H, false);
    frames();
    EXPECT_EQ(storeContents(), before);

    developerOn();
    LogCapture log;
    input.feedKey(Key::E, true);
    frames(3);  // held: counts once
    input.feedKey(Key::E, false);
    frames();
    // One press adds 10000 to the 500, although the key stayed down for three frames.
    EXPECT_EQ(readPref(PrefKey::Coins), 10500);
    EXPECT_EQ(coins->text, "500");  // the label waits for the next coin event
    EXPECT_NE(log.find({"10.000 coins added"}), "");

    input.feedKey(Key::H, true);
    frames();
    EXPECT_EQ(prefs().size(), 0u);
    EXPECT_NE(log.find({"all preferences deleted"}), "");
}

TEST_F(MainMenuTest, LeavingTheGarageRemovesItsListeners) {
    MainMenu& menu = garage();
    NotificationCenter& hub = NotificationCenter::GetInstance();
    // Kept as a bare address, since the menu is gone after the load and only its identity is
    // looked up.
    const void* target = &menu;
    // Proves that the menu was registered, so the null result at the end means removed and not
    // never added.
    ASSERT_NE(hub.ObserverExisted(target), nullptr);
    engine.registerScene("Level1", [](Engine&) {});
    engine.loadSceneNow("Level1");
    EXPECT_EQ(hub.ObserverExisted(target), nullptr);
}

}  // namespace
}  // namespace ot::test
