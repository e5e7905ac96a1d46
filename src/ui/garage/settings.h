// The garage's settings screen: the effects and camera-shake switches, graphics quality,
// music and effects volumes, steering and throttle modes, and a developer-code field. Every
// change is stored at once, except the two switches, which are stored at the end of the frame
// in which they changed. The music volume also reaches the playing music at once.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class Dropdown;
class InputField;
class Slider;
class Toggle;

class Settings : public Component {
  public:
    OT_COMPONENT(Settings)

    Ref<Toggle> Effect;          // "Effect", 3 on, 0 off, on when absent: sound effects
    Ref<Toggle> camVibrate;      // "Vibrate", 3 on, 0 off
    Ref<Dropdown> qualityDrop;   // "Quality", the option's index (the quality level)
    Ref<Slider> musicVolume;     // "MusicVolume"
    Ref<Slider> fxVolume;        // "FXVolume"
    Ref<Dropdown> throttleMode;  // "ThrottleMode"
    Ref<Dropdown> steerMode;     // "SteerMode"
    Ref<InputField> cheatBox;    // developer code

    void start() override;
    // Back on screen: shows the store again, as the other settings screen may have changed a
    // value both show (quality, music volume) meanwhile.
    void onEnable() override;

    void Set_Effect();
    void Set_CamVibrate();
    void SetQualityLevel();
    void Set_MusicVolume();
    void Set_FXVolume();
    void SelectSteerMode();
    void SelectThrottleMode();
    void CheckCheat();

    void dumpFields(nlohmann::json& fields) const override;

  private:
    void showStored();
    bool shownOnce = false;  // started: the controls hold the stored values
    Routine Effect_Save();
    Routine Vibrate_Save();
    void updateControls();  // the rider controls on this object, if any
};

}  // namespace ot
