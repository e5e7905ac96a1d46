// The in-race settings overlay, opened from the pause overlay: steering speed, steering and
// throttle modes, keyboard use and music on or off, each stored and handed to the running
// ride at once (the keyboard switch at the end of the frame in which it changed). Without a
// game manager (outside a ride) only the stored values change.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class Dropdown;
class Slider;
class Text;
class Toggle;

class GamePauseSettings : public Component {
  public:
    OT_COMPONENT(GamePauseSettings)

    Ref<Slider> steerSpeed;      // "SteerSpeed"
    Ref<Text> steerValueText;    // the slider's value as text
    Ref<Dropdown> throttleMode;  // "ThrottleMode"
    Ref<Dropdown> steerMode;     // "SteerMode"
    Ref<Toggle> useKeyboard;     // "UseKeyboard", 1 on, 0 off
    Ref<Toggle> musicToggle;     // "sm_mu", 1 on, 0 off

    void start() override;

    void SetSteerSpeed();
    void SelectSteerMode();
    void SelectThrottleMode();
    void SetUseKeyboard();
    // Shows the audio manager's music switch and pauses or resumes the music to match.
    void UpdateMusicToggle();
    void ToggleMusic();
    // Back to the pause overlay.
    void OnBtnClose();

    void dumpFields(nlohmann::json& fields) const override;

  private:
    Routine Save_UseKeyboard();
    void showSteerValue();
};

}  // namespace ot
