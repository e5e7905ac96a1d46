// The "UiTest" scene: one screen with every kind of UI control in its default look, for
// eyes and screenshots (is each control legible, does it show being pressed, selected,
// disabled?) and for scripts that exercise the UI by object path.
#pragma once

#include <string>

#include "platform/scene/component.h"

namespace ot {

class Text;

namespace content {

// Builds the scene into `engine` (registered as "UiTest").
void buildUiTestScene(Engine& engine);

// The screen's handlers: each control reports what it did on the status line.
class UiTestScreen : public Component {
  public:
    OT_COMPONENT(UiTestScreen)

    Text* status = nullptr;      // the status line
    Text* musicValue = nullptr;  // the music slider's value
    Text* steerValue = nullptr;  // the steer-speed slider's value
    std::string lastEvent;

    void OnApply();
    void OnPause();
    void OnEffects(bool on);
    void OnVibrate(bool on);
    void OnMusic(float value);
    void OnSteerSpeed(float value);
    void OnQuality(int index);
    void OnCode(const std::string& code);
    void OnScroll(float value);
    void OnHold(const std::string& what, bool down);
    void dumpFields(nlohmann::json& fields) const override;

  private:
    void show(std::string text);
};

}  // namespace content
}  // namespace ot
