// The game's menus worked with the keyboard alone and with a gamepad alone: each screen opens
// with its main control selected, the arrows keep to the screen on top, sliders and switches
// change with Left and Right, and Escape (the pad's B) is back everywhere. The pad is an SDL
// virtual game controller, so its events take the same road as a real pad's.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <sstream>
#include <string>
#include <vector>

#include "content/garage/garage_scene.h"
#include "content/race_interface.h"
#include "core/pref_keys.h"
#include "platform/input/input.h"
#include "platform/input/sdl_input.h"
#include "platform/prefs/pref_store.h"
#include "platform/render/canvas2d.h"
#include "platform/scene/engine.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_style.h"
#include "platform/ui/ui_system.h"
#include "ride/game_manager.h"
#include "services/ads_mgr.h"
#include "services/protocol_ads.h"
#include "ui/race/game_revive.h"

namespace ot::test {
namespace {

enum class Device { Keyboard, Gamepad };

// Where a row of the table starts.
enum class Screen { Garage, Riding, Revive, Result };

class MenuNavigation : public ::testing::TestWithParam<Device> {
  protected:
    void SetUp() override {
        resetPrefsInMemory();
        AdsMgr::GetInstance().SetProtocol(std::make_unique<ProtocolAds>());
        engine.addSystem(&input);
        ui = std::make_unique<UiSystem>(engine);  // after the input, as in the game
        content::registerGarageScene(engine);
        content::registerRaceInterface(engine);
        engine.registerScene("Level1", [](Engine& e) {
            e.createObject("GameManager").addComponent<GameManager>();
            e.instantiate(content::kRaceInterfaceTemplate, {0, 0, 0}, {1, 0, 0, 0});
        });
        if (GetParam() == Device::Gamepad) attachPad();
    }
    void TearDown() override {
        if (pad) {
            closeSdlGameController();
            SDL_JoystickClose(pad);
            SDL_JoystickDetachVirtual(padIndex);
            SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        }
        Time::setTimeScale(1);
        ui.reset();
        AdsMgr::GetInstance().SetProtocol(nullptr);
        resetPrefsInMemory();
    }

    void attachPad() {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        padIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                             SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(padIndex, 0) << SDL_GetError();
        pad = SDL_JoystickOpen(padIndex);
        ASSERT_NE(pad, nullptr) << SDL_GetError();
        frames();  // the game opens the controller when SDL reports it
        ASSERT_TRUE(input.gamepadConnected());
    }
    // SDL's events, as the app hands them over each frame.
    void pumpPad() {
        SDL_JoystickUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) applySdlEvent(input, e, [](Vec2 p) { return p; });
    }

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            if (pad) pumpPad();
            engine.step(1.0f / 60.0f);
        }
    }

    void open(Screen screen) {
        Time::setTimeScale(1);
        if (screen == Screen::Garage) {
            engine.loadSceneNow("Garage");
            frames(2);
            return;
        }
        engine.loadSceneNow("Level1");
        frames(2);
        GameManager::Instance->OnStartGame();
        frames(1);
        if (screen == Screen::Revive || screen == Screen::Result) {
            GameManager::Instance->OnDead();
            for (int i = 0; i < 400 && !shown("RaceInterface/Overlays/Revive"); ++i) frames();
            frames();
        }
        if (screen == Screen::Result) {
            engine.findByPath("RaceInterface/Overlays/Revive")
                ->getComponent<GameRevive>()
                ->GameOver();
            frames();
        }
    }

    // One key of the keyboard, or the pad's button for it: down one frame, up the next.
    void press(const std::string& key) {
        struct Binding {
            const char* name;
            Key key;
            SDL_GameControllerButton button;
        };
        static const Binding bindings[] = {
            {"Up", Key::UpArrow, SDL_CONTROLLER_BUTTON_DPAD_UP},
            {"Down", Key::DownArrow, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
            {"Left", Key::LeftArrow, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
            {"Right", Key::RightArrow, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
            {"Enter", Key::Return, SDL_CONTROLLER_BUTTON_A},
            {"Back", Key::Escape, SDL_CONTROLLER_BUTTON_B},
        };
        for (const Binding& b : bindings) {
            if (key != b.name) continue;
            for (bool down : {true, false}) {
                if (pad)
                    SDL_JoystickSetVirtualButton(pad, b.button, down ? 1 : 0);
                else
                    input.feedKey(b.key, down);
                frames();
            }
            return;
        }
        ADD_FAILURE() << "no key " << key;
    }
    void pressAll(const std::string& keys) {
        std::istringstream in(keys);
        for (std::string k; in >> k;) press(k);
    }
    // Pauses as the player does: Escape, or the pad's Start.
    void pauseKey() {
        for (bool down : {true, false}) {
            if (pad)
                SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, down ? 1 : 0);
            else
                input.feedKey(Key::Escape, down);
            frames();
        }
        frames();  // the pause button clicks on the key's release
    }

    // The highlight is on screen: a ring in the focus colour drawn round the selection.
    bool ringDrawnAroundSelection() {
        Selectable* s = ui->selected();
        Rect r;
        if (!s || !ui->navigationShown() || !ui->laidOutRect(s->sceneObject(), r)) return false;
        Canvas2D canvas;
        ui->record(canvas);
        for (const Canvas2D::Command& c : canvas.commands())
            if (c.kind == Canvas2D::Command::Rect && c.color == ui_style::kFocus &&
                c.rect.x < r.x && c.rect.y < r.y && c.rect.x + c.rect.w > r.x + r.w &&
                c.rect.y + c.rect.h > r.y + r.h)
                return true;
        return false;
    }

    std::string focused() {
        Selectable* s = ui->selected();
        return s ? engine.pathOf(s->sceneObject()) : "(nothing)";
    }
    bool shown(const std::string& path) {
        SceneObject* o = engine.findByPath(path);
        return o && o->activeInHierarchy();
    }
    template <class T> T& at(const std::string& path) {
        SceneObject* o = engine.findByPath(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o->getComponent<T>();
    }

    Engine engine;
    Input input{engine};
    std::unique_ptr<UiSystem> ui;
    SDL_Joystick* pad = nullptr;
    int padIndex = -1;
};

TEST_P(MenuNavigation, EachScreenOpensOnItsMainControlAndTheKeysKeepToIt) {
    struct Row {
        Screen screen;
        const char* keys;  // pressed in turn, each down one frame and up the next
        const char* focused;
    };
    const Row rows[] = {
        // The main menu: Play first, a column of buttons, nothing beyond it.
        {Screen::Garage, "", "GarageMenu/MainPanel/Play"},
        {Screen::Garage, "Up", "GarageMenu/MainPanel/Play"},
        {Screen::Garage, "Right", "GarageMenu/MainPanel/Play"},
        {Screen::Garage, "Down", "GarageMenu/MainPanel/Bikes"},
        {Screen::Garage, "Down Down Down Down Down Down Down", "GarageMenu/MainPanel/Quit"},
        // Play: the drive mode's Select, then the level's Ride.
        {Screen::Garage, "Enter", "GarageMenu/ModePanel/Select"},
        {Screen::Garage, "Enter Enter", "GarageMenu/LevelPanel/Start"},
        {Screen::Garage, "Enter Up", "GarageMenu/ModePanel/Cards/Mode2"},  // right above
        {Screen::Garage, "Enter Up Left Left", "GarageMenu/ModePanel/Cards/Mode0"},
        // The bike shop opens on the bike that will be ridden; back lands where it began.
        {Screen::Garage, "Down Enter", "GarageMenu/BikePanel/Tiles/BikeTile0"},
        {Screen::Garage, "Down Enter Right Right", "GarageMenu/BikePanel/Tiles/BikeTile2"},
        {Screen::Garage, "Down Enter Right Back", "GarageMenu/MainPanel/Bikes"},
        {Screen::Garage, "Down Enter Right Back Enter", "GarageMenu/BikePanel/Tiles/BikeTile0"},
        // Too few coins for bike 2: the coin window, and back to its buy button.
        {Screen::Garage, "Down Enter Right Enter Right Right Right Right Right Up",
         "GarageMenu/BikePanel/Info/Buy"},
        {Screen::Garage, "Down Enter Right Enter Right Right Right Right Right Up Enter",
         "CoinShop/Window/WatchAd"},
        {Screen::Garage, "Down Enter Right Enter Right Right Right Right Right Up Enter Back",
         "GarageMenu/BikePanel/Info/Buy"},
        // Settings: every row can be reached, the volume sliders among them.
        {Screen::Garage, "Down Down Down Down Enter", "GarageMenu/SettingsPanel/Effects"},
        {Screen::Garage, "Down Down Down Down Enter Down", "GarageMenu/SettingsPanel/Quality"},
        {Screen::Garage, "Down Down Down Down Enter Down Down", "GarageMenu/SettingsPanel/Music"},
        {Screen::Garage, "Down Down Down Down Enter Down Down Down",
         "GarageMenu/SettingsPanel/EffectsVolume"},
        {Screen::Garage, "Down Down Down Down Enter Up", "GarageMenu/SettingsPanel/Effects"},
        // Right turns the effects switch on, then moves to the next one; up from it the close.
        {Screen::Garage, "Down Down Down Down Enter Right Right Up",
         "GarageMenu/SettingsPanel/Close"},
        {Screen::Garage, "Down Down Down Down Enter Back", "GarageMenu/MainPanel/Settings"},
        // Down the settings to the buttons under them, then right to MORE and its screen.
        {Screen::Garage, "Down Down Down Down Enter Down Down Down Down Down Down",
         "GarageMenu/SettingsPanel/MoreGames"},
        {Screen::Garage, "Down Down Down Down Enter Down Down Down Down Down Down Right Right",
         "GarageMenu/SettingsPanel/More"},
        {Screen::Garage, "Down Down Down Down Enter Down Down Down Down Down Down Right Enter",
         "GarageMenu/MoreSettingsPanel/EngineVolume"},
        {Screen::Garage,
         "Down Down Down Down Enter Down Down Down Down Down Down Right Enter Down Down",
         "GarageMenu/MoreSettingsPanel/CoinSound"},
        {Screen::Garage, "Down Down Down Down Enter Down Down Down Down Down Down Right Enter Back",
         "GarageMenu/SettingsPanel/More"},
        // The coin window keeps the keys from the bar behind it.
        {Screen::Garage, "Down Down Down Down Down Enter", "CoinShop/Window/WatchAd"},
        {Screen::Garage, "Down Down Down Down Down Enter Up", "CoinShop/Window/WatchAd"},
        {Screen::Garage, "Down Down Down Down Down Enter Right", "CoinShop/Window/Close"},
        {Screen::Garage, "Down Down Down Down Down Enter Back", "GarageMenu/MainPanel/FreeCoins"},
        // The race: the revive offer on its advert, Back declines it; the result screen
        // opens on Retry, beside the way to the garage.
        {Screen::Revive, "", "RaceInterface/Overlays/Revive/Card/WatchAd"},
        {Screen::Revive, "Down", "RaceInterface/Overlays/Revive/Card/NoThanks"},
        {Screen::Revive, "Back", "RaceInterface/Overlays/Result/Card/Retry"},
        {Screen::Result, "", "RaceInterface/Overlays/Result/Card/Retry"},
        {Screen::Result, "Right", "RaceInterface/Overlays/Result/Card/Exit"},
        {Screen::Result, "Right Left", "RaceInterface/Overlays/Result/Card/Retry"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("keys \"") + row.keys + "\"");
        open(row.screen);
        pressAll(row.keys);
        EXPECT_EQ(focused(), row.focused);
        frames(10);  // a clicked button's pressed look is over
        EXPECT_TRUE(ringDrawnAroundSelection());
    }
}

TEST_P(MenuNavigation, SlidersAndSwitchesChangeWithLeftAndRight) {
    open(Screen::Garage);
    pressAll("Down Down Down Down Enter");  // settings, on the effects switch
    Toggle& effects = at<Toggle>("GarageMenu/SettingsPanel/Effects");
    const bool wasOn = effects.isOn();
    press(wasOn ? "Left" : "Right");
    EXPECT_NE(effects.isOn(), wasOn);
    EXPECT_EQ(focused(), "GarageMenu/SettingsPanel/Effects");

    pressAll("Down Down");
    Slider& music = at<Slider>("GarageMenu/SettingsPanel/Music");
    const float before = music.value();
    press("Left");
    EXPECT_NEAR(music.value(), before - 0.1f, 1e-4f);
    EXPECT_EQ(focused(), "GarageMenu/SettingsPanel/Music");
    frames(2);  // the settings screen stores it
    EXPECT_NEAR(readPref(PrefKey::MusicVolume), before - 0.1f, 1e-4f);
}

TEST_P(MenuNavigation, BackResumesFromPauseAndLeavesTheInRaceSettingsWithoutAGhost) {
    open(Screen::Riding);
    const std::string pause = "RaceInterface/Overlays/Pause";
    const std::string settings = "RaceInterface/Overlays/PauseSettings";
    pauseKey();
    ASSERT_TRUE(shown(pause));
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(focused(), pause + "/Card/Resume");

    press("Back");
    EXPECT_FALSE(shown(pause));
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(shown("RaceInterface/Hud/PauseButton"));

    pauseKey();
    pressAll("Down Down");
    EXPECT_EQ(focused(), pause + "/Card/Settings");
    press("Enter");
    EXPECT_TRUE(shown(settings));
    EXPECT_FALSE(shown(pause));
    EXPECT_EQ(focused(), settings + "/Card/SteerSpeed");
    pressAll("Down Down Down");  // steering, throttle, the switches
    EXPECT_EQ(focused(), settings + "/Card/Music");
    press("Back");
    EXPECT_FALSE(shown(settings));
    EXPECT_TRUE(shown(pause));  // one menu at a time
    EXPECT_EQ(focused(), pause + "/Card/Resume");
    press("Back");
    EXPECT_FALSE(shown(pause));
    EXPECT_FALSE(shown(settings));
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);

    pauseKey();  // the pause key pauses, and again resumes
    EXPECT_TRUE(shown(pause));
    pauseKey();
    EXPECT_FALSE(shown(pause));
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

INSTANTIATE_TEST_SUITE_P(Devices, MenuNavigation,
                         ::testing::Values(Device::Keyboard, Device::Gamepad),
                         [](const ::testing::TestParamInfo<Device>& info) {
                             return info.param == Device::Keyboard ? "Keyboard" : "Gamepad";
                         });

}  // namespace
}  // namespace ot::test
