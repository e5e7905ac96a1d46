// The settings screens: music volume reaching the playing music or only the store, the
// switches stored at the end of the frame, labels from stored values, the quality level, the
// developer codes, and the in-race overlay.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "../../support/test_support.h"
#include "core/constants.h"
#include "core/notification_center.h"
#include "core/pref_keys.h"
#include "garage_fixture.h"
#include "platform/app/screen.h"
#include "platform/audio/audio_source.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "services/audio_mgr.h"
#include "ui/garage/game_pause_settings.h"
#include "ui/garage/main_menu.h"
#include "ui/garage/settings.h"
#include "ui/garage/settings_menu.h"

namespace ot::test {
namespace {

// Silent samples, 60000 at 1000 a second: a minute for a single channel. That is long enough for a
// test to place the music at 12.5 seconds and still have it playing.
AudioClipPtr longClip() {
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = 1000;
    clip->samples.assign(60000, 0);
    return clip;
}

// Builds the two settings screens with a control on every field the tests touch. Each screen reads
// the store in the frame run by its builder, so stored values must be written before the builder
// is called.
class SettingsScreens : public GarageFixture {
  protected:
    // Gives each control an object of its own. T appears only in the return type, so the caller
    // has to name it.
    template <class T> T& control(const std::string& name) {
        return engine.createObject(name).addComponent<T>();
    }
    Settings& settings() {
        Settings* s = nullptr;
        engine.buildBatch([&] {
            s = &engine.createObject("SettingsPanel").addComponent<Settings>();
            s->Effect = &control<Toggle>("Effect");
            s->camVibrate = &control<Toggle>("Vibrate");
            s->qualityDrop = &control<Dropdown>("Quality");
            // Six entries make the quality indexes 0 to 5 selectable.
            s->qualityDrop->options = {"a", "b", "c", "d", "e", "f"};
            s->musicVolume = &control<Slider>("Music");
            s->fxVolume = &control<Slider>("Fx");
            s->steerMode = &control<Dropdown>("Steer");
            s->steerMode->options = {"Tilt", "Buttons", "Wheel"};
            s->throttleMode = &control<Dropdown>("Throttle");
            s->throttleMode->options = {"Automatic", "Manual"};
            s->cheatBox = &control<InputField>("Code");
            // Only this switch is wired to its handler. For the other controls the tests change
            // the value without notifying and then call the setter themselves.
            s->Effect->onValueChanged.addListener("Settings.Set_Effect",
                                                  [s](bool) { s->Set_Effect(); });
        });
        frames();
        return *s;
    }
    SettingsMenu& settingsMenu(bool activateCheats = false) {
        SettingsMenu* s = nullptr;
        engine.buildBatch([&] {
            s = &engine.createObject("MoreSettingsPanel").addComponent<SettingsMenu>();
            s->engineVolume = &control<Slider>("Engine");
            s->musicVolume = &control<Slider>("Music");
            s->showDistance = &control<Toggle>("ShowDistance");
            s->coinAudio = &control<Toggle>("CoinAudio");
            s->pauseWhenAway = &control<Toggle>("PauseWhenAway");
            s->frameRate = &control<Dropdown>("FrameRate");
            s->frameRate->options = {"a", "b", "c", "d", "e"};
            s->cheatBox = &control<InputField>("Code");
            s->currentResolution = &label("Resolution");
            // A marker text: if it is still there after the start, the menu left the label alone.
            // The quality label gets the same one.
            s->currentResolution->text = "scene";
            s->currentQuality = &label("QualityLabel");
            s->currentQuality->text = "scene";
            s->activateCheats = activateCheats;
        });
        frames();
        return *s;
    }
    // Menu music playing through the audio manager.
    AudioSource& playingMusic() {
        AudioSource& music = engine.createObject("MenuMusic").addComponent<AudioSource>();
        // The clip must be set before the source is handed to the manager, which starts playing
        // it.
        music.clip = longClip();
        AudioMgr::getInstance().PlayMusic(music);
        return music;
    }
};

TEST_F(SettingsScreens, ControlsStartFromTheStoreWithoutWritingIt) {
    writeFlag(PrefKey::Vibrate, true);
    writePref(PrefKey::Quality, 4);
    writePref(PrefKey::MusicVolume, 0.3f);
    writePref(PrefKey::SteerMode, 2);
    // Taken before the screen is built. Filling the controls must not run their handlers, or the
    // wired Effect switch would put a key into the store.
    const auto before = storeContents();
    Settings& s = settings();
    EXPECT_TRUE(s.Effect->isOn());  // sound effects were on before the switch did anything
    EXPECT_TRUE(s.camVibrate->isOn());
    EXPECT_EQ(s.qualityDrop->value(), 4);
    EXPECT_FLOAT_EQ(s.musicVolume->value(), 0.3f);
    // Neither the effects volume nor the throttle mode was stored, so both controls show 0.
    EXPECT_FLOAT_EQ(s.fxVolume->value(), 0.0f);
    EXPECT_EQ(s.steerMode->value(), 2);
    EXPECT_EQ(s.throttleMode->value(), 0);
    EXPECT_EQ(storeContents(), before);
}

// Both screens' music sliders reach the playing music at once.
TEST_F(SettingsScreens, MusicVolumeChangesThePlayingMusicAtOnceOnEitherScreen) {
    AudioSource& music = playingMusic();
    Settings& s = settings();
    // Changing the slider silently and then calling the setter makes this one call the only cause
    // of what follows.
    s.musicVolume->setValueWithoutNotify(0.25f);
    s.Set_MusicVolume();
    // The same value must arrive in three places: the store for the next start, the source that is
    // playing, and the manager's own volume.
    EXPECT_FLOAT_EQ(readPref(PrefKey::MusicVolume), 0.25f);
    EXPECT_FLOAT_EQ(music.volume, 0.25f);
    EXPECT_FLOAT_EQ(AudioMgr::getInstance().MusicVolume(), 0.25f);

    SettingsMenu& m = settingsMenu();
    m.musicVolume->setValueWithoutNotify(0.6f);
    m.SetMusicVolume();
    EXPECT_FLOAT_EQ(readPref(PrefKey::MusicVolume), 0.6f);
    EXPECT_FLOAT_EQ(music.volume, 0.6f);
    EXPECT_FLOAT_EQ(AudioMgr::getInstance().MusicVolume(), 0.6f);
}

TEST_F(SettingsScreens, ASwitchIsStoredAsItStandsAtTheEndOfTheFrame) {
    Settings& s = settings();
    // Flipped three times before the frame ends: three saves, each storing the final state.
    s.Effect->setIsOn(true);
    s.Effect->setIsOn(false);
    s.Effect->setIsOn(true);
    // The type is asked for because it is empty for a missing key, which a plain read could not
    // tell from a stored value.
    EXPECT_EQ(prefs().typeOf("Effect"), std::nullopt);  // nothing stored yet
    frames();
    EXPECT_EQ(readPref(PrefKey::Effect), 3);
    s.Effect->setIsOn(false);
    frames();
    EXPECT_EQ(readPref(PrefKey::Effect), 0);

    SettingsMenu& m = settingsMenu();
    m.showDistance->setIsOnWithoutNotify(true);
    m.SetShowDistance();
    m.coinAudio->setIsOnWithoutNotify(true);
    m.SetCoinAudio();
    // The setter is not called again after this change. The stored 0 therefore shows that the save
    // reads the switch when the frame ends, not when the setter ran.
    m.coinAudio->setIsOnWithoutNotify(false);  // changed again before the frame ends
    frames();
    EXPECT_EQ(readPref(PrefKey::ShowDistance), 3);
    EXPECT_EQ(readPref(PrefKey::CoinAudio), 0);
}

TEST_F(SettingsScreens, QualityAndResolutionLabelsFollowTheirTables) {
    // Every level has its name (the level in effect for a value outside them); a window
    // size outside the choices leaves the label as the scene drew it.
    struct Case {
        int quality;
        const char* label;
        int resolution;
        const char* size;
    };
    // Quality is brought into 0 to 5, so 9 reads "High" and -2 reads "Low". Resolution is not: 7
    // and -1 match no choice and leave the marker text in place.
    for (Case c :
         {Case{0, "Low", 0, "540P"}, Case{1, "Low+", 1, "720P"}, Case{2, "Medium-", 2, "1080P"},
          Case{3, "Medium", 0, "540P"}, Case{4, "Medium+", 7, "scene"},
          Case{5, "High", -1, "scene"}, Case{9, "High", 0, "540P"}, Case{-2, "Low", 0, "540P"}}) {
        // Each row starts from an empty store and builds a new menu, because the labels are filled
        // in at the start.
        resetPrefsInMemory();
        writePref(PrefKey::Quality, c.quality);
        writePref(PrefKey::Resolution, c.resolution);
        SettingsMenu& s = settingsMenu();
        EXPECT_EQ(s.currentQuality->text, c.label) << c.quality;
        EXPECT_EQ(s.currentResolution->text, c.size) << c.resolution;
    }
    resetPrefsInMemory();
    std::vector<std::pair<int, int>> sizes;
    // Only the callback that receives a requested size is supplied. It is installed before the
    // menu is built, so a resize during the start would show up as an extra entry in the list.
    Screen::setHandler({{}, {}, [&](int w, int h) { sizes.emplace_back(w, h); }});
    SettingsMenu& s = settingsMenu();
    s.SetResolution(2);
    EXPECT_EQ(s.currentResolution->text, "1080P");
    EXPECT_EQ(readPref(PrefKey::Resolution), 2);
    // Exactly one request, for the size behind choice 2.
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{1920, 1080}}));
    s.SetQualityLevel(5);
    EXPECT_EQ(s.currentQuality->text, "High");
    EXPECT_EQ(Screen::qualityLevel(), 5);
    // The handler refers to the local list, so it must not outlive this test.
    Screen::reset();

    Settings& drop = settings();
    // The other screen takes the level from its dropdown, where the menu above takes it as an
    // argument. Here both the store and the screen are checked.
    drop.qualityDrop->setValueWithoutNotify(2);
    drop.SetQualityLevel();
    EXPECT_EQ(readPref(PrefKey::Quality), 2);
    EXPECT_EQ(Screen::qualityLevel(), 2);
}

// The engine slider shows the volume the engine plays at, and the switches that were on
// before they were settings show on for a player who never touched them.
TEST_F(SettingsScreens, SettingsMenuStartsAtWhatTheRideDoes) {
    struct Case {
        const char* name;
        std::function<void()> store;
        float engine;
        bool switchesOn;
    };
    // In the first case the engine volume and the three switches have no stored value: the slider
    // shows 0.4 and the switches show on. In the second the effects volume is still 0.7, yet the
    // slider shows the stored 0.9, so a stored engine volume takes precedence.
    const Case cases[] = {
        {"first run", [] { writePref(PrefKey::FXVolume, 0.7f); }, 0.4f, true},
        {"engine and switches set",
         [] {
             writePref(PrefKey::FXVolume, 0.7f);
             writePref(PrefKey::EngineVolume, 0.9f);
             // Stored as off, which must be told apart from not stored at all, since a missing key
             // reads as on.
             for (IntKey k : {PrefKey::ShowDistance, PrefKey::CoinAudio, PrefKey::PauseOnFocusLoss})
                 writeFlag(k, false);
         },
         0.9f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetPrefsInMemory();
        c.store();
        // Compared after the start: the menu may show its defaults but must not save them.
        const auto before = storeContents();
        SettingsMenu& s = settingsMenu();
        EXPECT_NEAR(s.engineVolume->value(), c.engine, 1e-6f);
        EXPECT_EQ(s.showDistance->isOn(), c.switchesOn);
        EXPECT_EQ(s.coinAudio->isOn(), c.switchesOn);
        EXPECT_EQ(s.pauseWhenAway->isOn(), c.switchesOn);
        EXPECT_EQ(storeContents(), before);
    }
}

// The frame-rate choice reaches the screen at once and at the next start; a stored value
// outside the choices reads as the display's rate.
TEST_F(SettingsScreens, FrameRateAndQualityReachTheScreenNowAndAtStart) {
    SettingsMenu& s = settingsMenu();
    // The dropdown index is a choice and not a rate: index 1 stands for 30 frames a second.
    s.frameRate->setValueWithoutNotify(1);
    s.SetFrameRate();
    EXPECT_EQ(readPref(PrefKey::FrameRateCap), 1);
    EXPECT_EQ(Screen::targetFrameRate(), 30);
    s.frameRate->setValueWithoutNotify(4);
    s.SetFrameRate();
    // Only the sign matters here, as a negative rate means no cap.
    EXPECT_LT(Screen::targetFrameRate(), 0);  // unlimited

    struct Case {
        int stored, framesPerSecond;
    };
    // The rows pair a stored choice with the rate the screen gets: 2 gives 60, 3 gives 120 and 4
    // gives -1. Choice 0 gives 0, the display's own rate, and so do 9 and -3, which lie outside
    // the list.
    for (Case c : {Case{0, 0}, Case{2, 60}, Case{3, 120}, Case{4, -1}, Case{9, 0}, Case{-3, 0}}) {
        // Clears what the row before applied, so the rate and the quality level read below come
        // from this row.
        Screen::reset();
        writePref(PrefKey::FrameRateCap, c.stored);
        writePref(PrefKey::Quality, 4);
        // Applies the stored values without any settings screen taking part, which is how they
        // take effect at a start.
        applyStoredScreenSettings();
        EXPECT_EQ(Screen::targetFrameRate(), c.framesPerSecond) << c.stored;
        EXPECT_EQ(Screen::qualityLevel(), 4);
    }
    Screen::reset();
}

TEST_F(SettingsScreens, DeveloperCodesWorkOnlyWhenTheDeveloperSettingIsOn) {
    // The menu is here to show that coins from a code also reach the label, through the coin
    // event.
    engine.buildBatch([&] {
        MainMenu& menu = engine.createObject("Menu").addComponent<MainMenu>();
        menu.totalCoins = &label("Coins");
    });
    Settings& s = settings();
    // The scene's own switch is on, so the developer setting alone keeps this screen's codes from
    // working.
    SettingsMenu& m = settingsMenu(true);
    GarageSettings::reload();
    // A copy, so the codes stay usable whatever later happens to the shared settings.
    const DeveloperCodes codes = GarageSettings::instance().codes;
    // Set after the reload, which would otherwise replace it with the value from the file.
    GarageSettings::instance().developerEnabled = false;
    const auto before = storeContents();
    s.cheatBox->setTextWithoutNotify(codes.settingsCode);
    s.CheckCheat();
    m.cheatBox->setTextWithoutNotify(codes.allLevelsCode);
    m.EnterCheat();
    EXPECT_EQ(storeContents(), before);

    developerOn();
    // The box still holds the code typed earlier. The same text that did nothing before now pays
    // 10000, so the setting makes the difference.
    s.CheckCheat();
    EXPECT_EQ(readPref(PrefKey::Coins), 10000);
    EXPECT_EQ(engine.findObjectOfType<MainMenu>()->totalCoins->text, "10000");
    // The text is compared whole, with no trimming: one trailing space is enough for the code to
    // be refused.
    s.cheatBox->setTextWithoutNotify(codes.settingsCode + " ");  // not exactly the code
    s.CheckCheat();
    EXPECT_EQ(readPref(PrefKey::Coins), 10000);
}

TEST_F(SettingsScreens, SettingsMenuCodesNeedTheSceneToActivateThem) {
    developerOn();
    const DeveloperCodes codes = GarageSettings::instance().codes;
    // Here the developer setting is on and the scene's switch is off, the reverse of the test
    // before. Both are needed for this screen.
    SettingsMenu& off = settingsMenu(false);
    off.cheatBox->setTextWithoutNotify(codes.coinCodes[2]);
    off.EnterCheat();
    EXPECT_EQ(readPref(PrefKey::Coins), 0);

    SettingsMenu& m = settingsMenu(true);
    auto enter = [&](const std::string& code) {
        m.cheatBox->setTextWithoutNotify(code);
        m.EnterCheat();
    };
    enter(codes.coinCodes[0]);
    enter(codes.coinCodes[1]);
    enter(codes.coinCodes[2]);
    // The three codes add up: together they bring the balance from 0 to 1110000.
    EXPECT_EQ(readPref(PrefKey::Coins), 1110000);
    // Code positions count from 0 but open the item after: levelCodes[2] opens level 3 and
    // carCodes[9] opens car 10. The check on level 2 catches a shift by one.
    enter(codes.levelCodes[2]);
    EXPECT_TRUE(readFlag(LevelKey(3)));
    EXPECT_FALSE(readFlag(LevelKey(2)));
    enter(codes.carCodes[9]);
    EXPECT_EQ(readPref(CarKey(10)), 3);
    // Opens the levels from index 0 to 99. Index 100 is checked to pin down where the range ends.
    enter(codes.allLevelsCode);
    EXPECT_TRUE(readFlag(LevelKey(0)));
    EXPECT_TRUE(readFlag(LevelKey(99)));
    EXPECT_FALSE(readFlag(LevelKey(100)));
    // Coins never wrap into a negative balance.
    writePref(PrefKey::Coins, 2147000000);
    // Only 483647 more fits below the largest 32-bit signed value. The code is worth more than
    // that, so the balance stops at 2147483647 and does not overflow.
    enter(codes.coinCodes[2]);
    EXPECT_EQ(readPref(PrefKey::Coins), 2147483647);
}

// Adds the in-race overlay to the same fixture, so it can reuse the controls and the playing
// music. No game manager is created, and the overlay has to work from the store and the audio
// manager alone.
class PauseSettings : public SettingsScreens {
  protected:
    GamePauseSettings& overlay() {
        GamePauseSettings* s = nullptr;
        engine.buildBatch([&] {
            s = &engine.createObject("GamePauseSettings").addComponent<GamePauseSettings>();
            s->steerSpeed = &control<Slider>("SteerSpeed");
            // The range must take in the speeds the test uses, 14.5 and 20.
            s->steerSpeed->maxValue = 30;
            s->steerValueText = &label("SteerValue");
            s->steerMode = &control<Dropdown>("SteerMode");
            s->steerMode->options = {"Tilt", "Buttons", "Wheel"};
            s->throttleMode = &control<Dropdown>("ThrottleMode");
            s->throttleMode->options = {"Automatic", "Manual"};
            s->useKeyboard = &control<Toggle>("UseKeyboard");
            s->musicToggle = &control<Toggle>("Music");
        });
        frames();
        return *s;
    }
};

TEST_F(PauseSettings, StartsFromTheStoreAndWorksWithoutAGameManager) {
    writePref(PrefKey::SteerSpeed, 14.5f);
    writePref(PrefKey::SteerMode, 2);
    writeFlag(PrefKey::UseKeyboard, true);
    GamePauseSettings& s = overlay();
    EXPECT_FLOAT_EQ(s.steerSpeed->value(), 14.5f);
    // The label drops needless decimals: 14.5 is shown as "14.5", while 20 below is shown as "20".
    EXPECT_EQ(s.steerValueText->text, "14.5");
    EXPECT_EQ(s.steerMode->value(), 2);
    EXPECT_TRUE(s.useKeyboard->isOn());

    s.steerSpeed->setValueWithoutNotify(20);
    s.SetSteerSpeed();
    EXPECT_EQ(s.steerValueText->text, "20");
    EXPECT_FLOAT_EQ(readPref(PrefKey::SteerSpeed), 20.0f);
    // Starts here so that the line found below comes from the steering choice and not from the
    // overlay's start.
    LogCapture log;
    s.steerMode->setValueWithoutNotify(0);
    s.SelectSteerMode();
    EXPECT_EQ(readPref(PrefKey::SteerMode), 0);
    EXPECT_NE(log.find({"SteerMode", "0"}), "");
    s.useKeyboard->setIsOnWithoutNotify(false);
    s.SetUseKeyboard();
    // On is stored as 1 under this key, where Effect and ShowDistance store 3. The old value is
    // still there because the switch is saved only when the frame ends.
    EXPECT_EQ(readPref(PrefKey::UseKeyboard), 1);  // at the end of the frame
    frames();
    EXPECT_EQ(readPref(PrefKey::UseKeyboard), 0);
}

TEST_F(PauseSettings, MusicOffPausesWhereItIsAndOnContinuesFromThere) {
    AudioSource& music = playingMusic();
    GamePauseSettings& s = overlay();
    // Nothing has been stored for the music switch, and it then counts as on.
    EXPECT_TRUE(s.musicToggle->isOn());
    // A position other than 0 is needed to tell a pause from a stop that would start the music
    // over.
    music.setTime(12.5f);
    s.musicToggle->setIsOnWithoutNotify(false);
    s.ToggleMusic();
    // No frame has run, so this switch is stored at once, unlike the keyboard switch.
    EXPECT_EQ(readPref(PrefKey::sm_mu), 0);
    EXPECT_FALSE(AudioMgr::getInstance().MusicActive());
    EXPECT_FALSE(music.isPlaying());
    EXPECT_FLOAT_EQ(music.time(), 12.5f);
    s.musicToggle->setIsOnWithoutNotify(true);
    s.ToggleMusic();
    EXPECT_EQ(readPref(PrefKey::sm_mu), 1);
    EXPECT_TRUE(music.isPlaying());
    // No frames run between the two toggles, so the position must come back exactly as it was
    // left.
    EXPECT_FLOAT_EQ(music.time(), 12.5f);
}

TEST_F(PauseSettings, CloseAsksForThePauseOverlayBackAndStoresNothing) {
    GamePauseSettings& s = overlay();
    std::vector<bool> shown;
    // Only the address of this variable is used, as the key under which the listener is registered
    // and later removed.
    int target = 0;
    NotificationCenter::GetInstance().On(
        &target, [&](const ArgArray& a) { shown.push_back(a.getBool(0)); },
        Constants::EventName::OnShowGamePauseSettings);
    const auto before = storeContents();
    s.OnBtnClose();
    // The hub is shared and lives on after the test, while the listener refers to local variables,
    // so it has to be removed before they go.
    NotificationCenter::GetInstance().UnRegisterAllObserver(&target);
    // Exactly one event is sent, and its argument is false: the settings are to be hidden.
    EXPECT_EQ(shown, std::vector<bool>{false});
    EXPECT_EQ(storeContents(), before);
}

}  // namespace
}  // namespace ot::test
