// The garage scene as built: its screens wired to the garage components, the panels opened
// and left by pointer and by Escape, eight different display bikes, and the in-race settings
// panel.
#include <gtest/gtest.h>

#include <set>

#include "../../support/test_support.h"

#include "content/garage/game_pause_settings_panel.h"
#include "content/garage/garage_bikes.h"
#include "content/garage/garage_menu.h"
#include "content/garage/garage_scene.h"
#include "core/pref_keys.h"
#include "platform/input/input.h"
#include "platform/prefs/pref_store.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/engine.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_script.h"
#include "platform/ui/ui_system.h"
#include "ui/garage/bike_select.h"
#include "ui/garage/game_pause_settings.h"
#include "ui/garage/garage_bike_sysc.h"
#include "ui/garage/level_select.h"
#include "ui/garage/level_type.h"
#include "ui/garage/main_menu.h"

namespace ot::content {
namespace {

// Checks the garage by driving it as a player would: a real engine loads the scene over an
// in-memory store, and the tests click objects by scene path, run frames, then read which panels
// are active and what texts, logs and settings result. Within one test the panels, coins and
// selections carry over from click to click, so the order of the clicks matters. The two tests at
// the end need no garage scene and build an engine of their own, one for the display bikes and one
// for the pause settings panel.
class GarageScene : public ::testing::Test {
  protected:
    // The store is emptied before the scene loads, so the screens start from first-run values. The
    // member systems already exist when this body runs.
    GarageScene() {
        resetPrefsInMemory();
        engine.addSystem(&input);
        registerGarageScene(engine);
        engine.loadSceneNow("Garage");
        frames(2);
    }
    // This body runs before the members are destroyed, and it keeps one test's coins and choices
    // from reaching the next.
    ~GarageScene() override { resetPrefsInMemory(); }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) engine.step(1.0f / 60.0f);
    }
    // A wrong path is recorded as a failure, which does not stop the test. The empty object is
    // created only because the returned reference must bind to something.
    SceneObject& at(const std::string& path) {
        SceneObject* o = engine.findByPath(path);
        if (!o) ADD_FAILURE() << "no object " << path;
        return o ? *o : engine.createObject("missing");
    }
    // An empty string from uiClick means the press went through; any other text is reported with
    // the path. The frame afterwards lets the press take effect before the caller looks.
    void click(const std::string& path) {
        EXPECT_EQ(uiClick(at(path)), "") << path;
        frames();
    }
    bool active(const std::string& path) { return at(path).activeInHierarchy(); }
    // Reads the names of the bound handlers without running them, so wiring can be checked for
    // buttons a test must not press, such as Quit.
    std::vector<std::string> handlers(const std::string& path) {
        return at(path).getComponent<Button>()->onClick.labels();
    }

    // The engine comes first because the two members below are constructed from it, and they are
    // destroyed before it.
    Engine engine;
    Input input{engine};
    UiSystem ui{engine};
};

TEST_F(GarageScene, TheMenuShowsTheFirstRunAndOpensEveryPanel) {
    // Nothing has been stored yet, so 500 coins and 0M are what an empty store shows.
    EXPECT_EQ(at("GarageMenu/TopBar/Coins/Amount").getComponent<Text>()->text, "500");
    EXPECT_EQ(at("GarageMenu/TopBar/Best/Distance").getComponent<Text>()->text, "0M");
    EXPECT_EQ(handlers("GarageMenu/MainPanel/Quit"), std::vector<std::string>{"MainMenu.Exit"});

    struct Case {
        const char* button;
        const char* panel;
        const char* back;
    };
    // Play and Modes lead to the same panel, and the coin shop is a root of its own, outside
    // GarageMenu. Each row must end on the main panel, because the next row's button is pressed
    // there.
    const Case cases[] = {
        {"Bikes", "GarageMenu/BikePanel", "GarageMenu/BikePanel/Back"},
        {"Levels", "GarageMenu/LevelPanel", "GarageMenu/LevelPanel/Back"},
        {"Modes", "GarageMenu/ModePanel", "GarageMenu/ModePanel/Back"},
        {"Play", "GarageMenu/ModePanel", "GarageMenu/ModePanel/Back"},
        {"Settings", "GarageMenu/SettingsPanel", "GarageMenu/SettingsPanel/Close"},
        {"FreeCoins", "CoinShop", "CoinShop/Window/Close"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        click(std::string("GarageMenu/MainPanel/") + c.button);
        EXPECT_TRUE(active(c.panel));
        click(c.back);
        EXPECT_FALSE(active(c.panel));
        EXPECT_TRUE(active("GarageMenu/MainPanel"));
    }
    click("GarageMenu/MainPanel/Settings");
    click("GarageMenu/SettingsPanel/More");
    // The second settings screen replaces the first instead of lying over it, and its Back returns
    // to the first, not to the main panel.
    EXPECT_TRUE(active("GarageMenu/MoreSettingsPanel"));
    EXPECT_FALSE(active("GarageMenu/SettingsPanel"));
    click("GarageMenu/MoreSettingsPanel/Back");
    EXPECT_TRUE(active("GarageMenu/SettingsPanel"));
}

TEST_F(GarageScene, EscapeLeavesThePanelOnTop) {
    click("GarageMenu/MainPanel/Bikes");
    click("GarageMenu/TopBar/Coins/GetCoins");  // the coin window over the bike shop
    ASSERT_TRUE(active("CoinShop"));
    // The key is released for a frame as well, so that the next call is a new press and not a key
    // still held down.
    auto escape = [&] {
        input.feedKey(Key::Escape, true);
        frames();
        input.feedKey(Key::Escape, false);
        frames();
    };
    // One press closes one layer: the coin window goes and the bike shop under it stays until the
    // second press.
    escape();
    EXPECT_FALSE(active("CoinShop"));
    EXPECT_TRUE(active("GarageMenu/BikePanel"));
    escape();
    EXPECT_FALSE(active("GarageMenu/BikePanel"));
    EXPECT_TRUE(active("GarageMenu/MainPanel"));
}

// A purchase says what it cost or what is missing before the coin window offers an advert;
// the ride and select buttons of a locked item look disabled and, pressed, say why.
TEST_F(GarageScene, PurchasesAndLockedItemsSayWhatIsGoingOn) {
    struct Step {
        int coins;  // the balance before the press (-1: as it stands)
        const char* click;
        const char* toast;  // "" for none
        bool coinShop;      // the coin window is open after it
    };
    // The rows run in order in one scene and build on each other. With 500 coins the 5000 level is
    // 4500 short; with 6000 it is bought and 1000 remain, so the 4000 drive mode is 3000 short.
    // Cards count from 0 while the toast counts from 1, so card Level1 is announced as Level 2.
    const Step steps[] = {
        {-1, "GarageMenu/MainPanel/Levels", "", false},
        {500, "GarageMenu/LevelPanel/Cards/Level1", "", false},
        {-1, "GarageMenu/LevelPanel/Start", "Buy this level first", false},
        {-1, "GarageMenu/LevelPanel/Buy", "Not enough coins: 4500 more", true},
        {-1, "CoinShop/Window/Close", "", false},
        {6000, "GarageMenu/LevelPanel/Buy", "Level 2 bought for 5000 coins", false},
        {-1, "GarageMenu/LevelPanel/Back", "", false},
        {-1, "GarageMenu/MainPanel/Modes", "", false},
        {-1, "GarageMenu/ModePanel/Cards/Mode3", "", false},
        {-1, "GarageMenu/ModePanel/Select", "Buy this drive mode first", false},
        {-1, "GarageMenu/ModePanel/Buy", "Not enough coins: 3000 more", true},
        {-1, "CoinShop/Window/Close", "", false},
        {-1, "GarageMenu/ModePanel/Back", "", false},
        {-1, "GarageMenu/MainPanel/Bikes", "", false},
        {0, "GarageMenu/BikePanel/Tiles/BikeTile7", "", false},
        {-1, "GarageMenu/BikePanel/Info/Buy", "Not enough coins: ", true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.click);
        // Zero is a real balance, used by the last row, so only a negative number leaves the store
        // alone.
        if (s.coins >= 0) writePref(PrefKey::Coins, s.coins);
        // A new capture for each row keeps an earlier row's toast from satisfying this one.
        test::LogCapture log;
        click(s.click);
        // A non-empty text need only begin the toast, which is how the last row leaves its amount
        // open. An empty text demands that no toast is logged at all.
        if (*s.toast)
            EXPECT_NE(log.find({std::string("Toast: ") + s.toast}), "");
        else
            EXPECT_EQ(log.find({"Toast: "}), "");
        EXPECT_EQ(active("CoinShop"), s.coinShop);
    }
    EXPECT_NE(engine.activeSceneName(), "Level3");

    // The dimmed look follows the selection.
    click("GarageMenu/BikePanel/Back");
    click("GarageMenu/MainPanel/Levels");
    Button& ride = *at("GarageMenu/LevelPanel/Start").getComponent<Button>();
    // This level costs 15000 and was never bought, so selecting it dims the ride button.
    click("GarageMenu/LevelPanel/Cards/Level2");
    EXPECT_TRUE(ride.dimmed);
    EXPECT_NE(ride.stateTint(0), ride.colors.normalColor);
    click("GarageMenu/LevelPanel/Cards/Level1");  // bought above
    EXPECT_FALSE(ride.dimmed);
    EXPECT_EQ(ride.stateTint(0), ride.colors.normalColor);
}

TEST_F(GarageScene, ShopsCarryTheirItemsAndPrices) {
    click("GarageMenu/MainPanel/Bikes");
    BikeSelect* bikes = engine.findObjectOfType<BikeSelect>();
    ASSERT_NE(bikes, nullptr);
    EXPECT_EQ(bikes->locks.size(), 8u);
    EXPECT_EQ(bikes->selectionIcons.size(), 8u);
    // All eight tiles share one handler label, so this cannot show which bike a tile picks; the
    // press on tile 4 below does that.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(handlers("GarageMenu/BikePanel/Tiles/BikeTile" + std::to_string(i)),
                  std::vector<std::string>{"BikeSelect.OnBtnSelectBike"});
    EXPECT_EQ(bikes->currentBikeNameLab->text, "Tinker 150");
    click("GarageMenu/BikePanel/Tiles/BikeTile4");
    EXPECT_EQ(bikes->currentBikeNameLab->text, "Slatehawk 600");
    // The tag follows the bike on display. Looking at bike 4 puts it there, and leaving the shop
    // without choosing it brings bike 0 back.
    EXPECT_EQ(engine.findWithTag("Player")->name(), "GarageBike4");
    click("GarageMenu/BikePanel/Back");  // the bike to be ridden goes back on the stand
    EXPECT_EQ(engine.findWithTag("Player")->name(), "GarageBike0");

    click("GarageMenu/MainPanel/Levels");
    LevelSelect* levels = engine.findObjectOfType<LevelSelect>();
    ASSERT_NE(levels, nullptr);
    // The position in the list is the card's number: entry 2 is the 15000 shown on card Level2,
    // and entry 0 is free, so its card has no lock.
    EXPECT_EQ(levels->levelPrices, (std::vector<int>{0, 5000, 15000, 30000}));
    EXPECT_EQ(at("GarageMenu/LevelPanel/Cards/Level2/Price/Amount").getComponent<Text>()->text,
              "15000");
    EXPECT_FALSE(active("GarageMenu/LevelPanel/Cards/Level0/Lock"));
    EXPECT_TRUE(active("GarageMenu/LevelPanel/Cards/Level1/Lock"));
    click("GarageMenu/LevelPanel/Back");

    click("GarageMenu/MainPanel/Modes");
    LevelType* modes = engine.findObjectOfType<LevelType>();
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes->itemPrices, (std::vector<int>{0, 2000, 2000, 4000}));
    click("GarageMenu/ModePanel/Select");  // the owned first mode: on to the levels
    EXPECT_TRUE(active("GarageMenu/LevelPanel"));
    EXPECT_EQ(readPref(PrefKey::SelectedDriveType), 0);
}

TEST_F(GarageScene, DeveloperCodeFieldsAreHiddenInTheShippedSettings) {
    // The panel is opened first, so a hidden field is hidden by itself and not by a closed parent.
    // The field must still exist, since a wrong path fails in the lookup.
    click("GarageMenu/MainPanel/Settings");
    EXPECT_FALSE(active("GarageMenu/SettingsPanel/Code"));
    click("GarageMenu/SettingsPanel/More");
    EXPECT_FALSE(active("GarageMenu/MoreSettingsPanel/Code"));
}

// One table of names: whatever level is stored, the settings screen's list and the second
// screen's label read the same, never blank.
TEST_F(GarageScene, BothSettingsScreensNameEveryQualityLevelAlike) {
    for (int level = 0; level < 6; ++level) {
        SCOPED_TRACE(level);
        // The level is stored before the scene is loaded again, so both screens take it from the
        // store and not from a click.
        prefs().setInt("Quality", level);
        engine.loadSceneNow("Garage");
        frames(2);
        // Both panels are switched on directly, because through the menu opening one closes the
        // other.
        at("GarageMenu/SettingsPanel").setActive(true);
        at("GarageMenu/MoreSettingsPanel").setActive(true);
        frames();
        const std::string listed =
            at("GarageMenu/SettingsPanel/Quality").getComponent<Dropdown>()->captionText();
        const std::string label =
            at("GarageMenu/MoreSettingsPanel/CurrentQuality").getComponent<Text>()->text;
        // Two blank names would compare equal, so the comparison below needs this check as well.
        EXPECT_FALSE(listed.empty());
        EXPECT_EQ(label, listed);
    }
}

// The two screens share the quality and the music volume: a change on one shows on the
// other when the player goes back to it.
TEST_F(GarageScene, AChangeOnOneSettingsScreenShowsOnTheOther) {
    click("GarageMenu/MainPanel/Settings");
    click("GarageMenu/SettingsPanel/More");
    click("GarageMenu/MoreSettingsPanel/QualityHigh");
    // Like uiClick, the slider helper returns an empty string when the change was made.
    EXPECT_EQ(uiSetSlider(at("GarageMenu/MoreSettingsPanel/Music"), 0.25f), "");
    click("GarageMenu/MoreSettingsPanel/Back");
    EXPECT_EQ(at("GarageMenu/SettingsPanel/Quality").getComponent<Dropdown>()->captionText(),
              "High");
    EXPECT_FLOAT_EQ(at("GarageMenu/SettingsPanel/Music").getComponent<Slider>()->value(), 0.25f);
}

TEST(GarageBikes, EveryBikeHasADisplayModelOfItsOwn) {
    Engine engine;
    registerGarageBikeTemplates(engine);
    // A set drops duplicates, so its final size equals the number of bikes only if no two share
    // both values. Two models with equal vertex counts still differ if their lengths differ in
    // whole millimetres.
    std::set<std::pair<size_t, int>> shapes;  // vertex count, length in millimetres
    for (int i = 0; i < kGarageBikeCount; ++i) {
        SceneObject* o = engine.instantiate(garageBikeTemplateName(i), {0, 0, 0}, Quat(1, 0, 0, 0));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->tag(), "Player");
        const MeshRenderer* r = o->getComponent<MeshRenderer>();
        // Stops the test here if the renderer or mesh is missing, since the bounds are read
        // through both.
        ASSERT_TRUE(r && r->mesh);
        const Bounds b = r->mesh->bounds;
        EXPECT_NEAR(b.min().y, 0.0f, 0.01f) << i;  // stands on its wheels
        EXPECT_GT(b.size().z, 1.5f) << i;          // front toward +z, a bike's length
        EXPECT_LT(b.size().x, b.size().z) << i;
        shapes.insert({r->mesh->vertices.size(), static_cast<int>(b.size().z * 1000)});
    }
    EXPECT_EQ(shapes.size(), static_cast<size_t>(kGarageBikeCount));
}

TEST(PauseSettingsPanel, WiredToTheOverlayAndStartingFromTheStore) {
    resetPrefsInMemory();
    Engine engine;
    UiCanvas& canvas = uiCanvas(engine, "Race");
    GamePauseSettings& overlay = buildGamePauseSettings(canvas.transform());
    SceneObject& root = overlay.sceneObject();
    EXPECT_EQ(engine.pathOf(root), "Race/PauseSettings");
    // Finds a control under the card and returns the handler names of the first kind it has:
    // button, slider, dropdown or toggle. A missing control gives a failure and an empty list, so
    // the caller's comparison fails too instead of crashing.
    auto labels = [&](const char* path) {
        SceneObject* o = root.transform().find(std::string("Card/") + path)
                             ? &root.transform().find(std::string("Card/") + path)->sceneObject()
                             : nullptr;
        EXPECT_NE(o, nullptr) << path;
        if (auto* b = o ? o->getComponent<Button>() : nullptr) return b->onClick.labels();
        if (auto* s = o ? o->getComponent<Slider>() : nullptr) return s->onValueChanged.labels();
        if (auto* d = o ? o->getComponent<Dropdown>() : nullptr) return d->onValueChanged.labels();
        if (auto* t = o ? o->getComponent<Toggle>() : nullptr) return t->onValueChanged.labels();
        return std::vector<std::string>{};
    };
    EXPECT_EQ(labels("SteerSpeed"), std::vector<std::string>{"GamePauseSettings.SetSteerSpeed"});
    EXPECT_EQ(labels("SteerMode"), std::vector<std::string>{"GamePauseSettings.SelectSteerMode"});
    EXPECT_EQ(labels("ThrottleMode"),
              std::vector<std::string>{"GamePauseSettings.SelectThrottleMode"});
    EXPECT_EQ(labels("UseKeyboard"), std::vector<std::string>{"GamePauseSettings.SetUseKeyboard"});
    EXPECT_EQ(labels("Music"), std::vector<std::string>{"GamePauseSettings.ToggleMusic"});
    EXPECT_EQ(labels("Back"), std::vector<std::string>{"GamePauseSettings.OnBtnClose"});

    // Written after the panel is built but before its first frame, so the values below show that
    // the overlay reads the store when it starts running, not while it is being built.
    writePref(PrefKey::SteerSpeed, 14.0f);
    writePref(PrefKey::SteerMode, 2);
    engine.step(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(overlay.steerSpeed->value(), 14.0f);
    EXPECT_EQ(overlay.steerValueText->text, "14");
    EXPECT_EQ(overlay.steerMode->value(), 2);
    // This test has no fixture to empty the store, so it does so itself at both ends.
    resetPrefsInMemory();
}

}  // namespace
}  // namespace ot::content
