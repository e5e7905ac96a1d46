// The second settings screen: engine and music volumes, the distance and coin-sound
// switches, the pause-when-away switch, the frame-rate cap, window size and quality choices,
// and a developer-code field that works only when the scene enables it (and the developer
// setting is on). Everything applies at once: the music volume reaches the playing music,
// the engine, distance and coin-sound settings are read by the ride as it starts, and the
// others reach the screen and the window straight away.
#pragma once

#include <array>

#include "platform/scene/component.h"

namespace ot {

class Dropdown;
class InputField;
class Slider;
class Text;
class Toggle;

class SettingsMenu : public Component {
  public:
    OT_COMPONENT(SettingsMenu)

    Ref<Slider> engineVolume;     // "EngineVolume"
    Ref<Slider> musicVolume;      // "MusicVolume"
    Ref<Toggle> showDistance;     // "ShowDistance", 3 on, 0 off
    Ref<Toggle> coinAudio;        // "CoinAudio", 3 on, 0 off
    Ref<InputField> cheatBox;     // developer code
    Ref<Text> currentResolution;  // "Resolution" 0, 1, 2: "540P", "720P", "1080P"
    Ref<Text> currentQuality;     // "Quality": the level's name (Screen::qualityNames)
    Ref<Toggle> pauseWhenAway;    // "PauseOnFocusLoss", 3 on, 0 off, on when absent
    Ref<Dropdown> frameRate;      // "FrameRateCap", an index of frameRateOptions()
    bool activateCheats = false;  // enables the developer codes

    void start() override;
    // Back on screen: shows the store again, as the other settings screen may have changed a
    // value both show (quality, music volume) meanwhile.
    void onEnable() override;

    void SetEngineVolume();
    void SetMusicVolume();
    void SetShowDistance();
    void SetCoinAudio();
    // Buttons passing 0, 1 or 2.
    void SetResolution(int val);
    // Buttons passing 0, 3 or 5.
    void SetQualityLevel(int val);
    void SetPauseWhenAway();
    void SetFrameRate();
    void EnterCheat();

    // The window sizes of the "Resolution" choices 0, 1, 2 (a window; full screen keeps the
    // display's size and takes this one when the player leaves it).
    struct WindowSize {
        int width, height;
        const char* label;
    };
    static const std::array<WindowSize, 3>& resolutions();
    // The frame-rate choices in option order: the frames per second asked of the screen
    // (0 the display's rate, < 0 no limit) and the option's text.
    struct FrameRateOption {
        int framesPerSecond;
        const char* label;
    };
    static const std::array<FrameRateOption, 5>& frameRateOptions();

    void dumpFields(nlohmann::json& fields) const override;

  private:
    void showStored();
    bool shownOnce = false;  // started: the controls hold the stored values
    Routine saveDistance();
    Routine saveCoinAudio();
    Routine savePauseWhenAway();
    void showResolution(int val);
    void showQuality(int val);
};

// Hands the stored quality level and frame-rate cap to the screen; called once as the game
// starts, before any scene, so every scene (a ride started from the command line too)
// renders with the player's choice.
void applyStoredScreenSettings();

}  // namespace ot
