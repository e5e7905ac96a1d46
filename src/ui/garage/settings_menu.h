// The second settings screen: engine and music volumes, the distance and coin-sound
// switches, resolution and quality choices, and a developer-code field that works only when
// the scene enables it (and the developer setting is on). The music volume is only stored
// here: the audio manager takes it the next time the game starts.
#pragma once

#include "platform/scene/component.h"

namespace ot {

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
    Ref<Text> currentResolution;  // "Resolution" 0, 1, 2: "500", "720P", "1080P"
    Ref<Text> currentQuality;     // "Quality" 0, 3, 5: "Low", "Medium", "High"
    bool activateCheats = false;  // enables the developer codes

    void start() override;

    void SetEngineVolume();
    void SetMusicVolume();
    void SetShowDistance();
    void SetCoinAudio();
    // Buttons passing 0, 1 or 2.
    void SetResolution(int val);
    // Buttons passing 0, 3 or 5.
    void SetQualityLevel(int val);
    void EnterCheat();

    void dumpFields(nlohmann::json& fields) const override;

  private:
    Routine saveDistance();
    Routine saveCoinAudio();
    void showResolution(int val);
    void showQuality(int val);
};

}  // namespace ot
