// Toggle: an on/off switch (settings switches, the realistic-control option). A click flips
// it; setting isOn calls onValueChanged when the state changes, however it was set. In a
// ToggleGroup, turning one on turns the others off, and a click cannot turn the last one off
// unless the group allows it.
#pragma once

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"
#include "platform/ui/ui_style.h"

namespace ot {

class ToggleGroup;

enum class ToggleStyle {
    Checkbox,  // a rounded box at the left of the rectangle, with a check mark when on
    Switch,    // a pill at the left of the rectangle whose knob slides right when on
};

class Toggle final : public Selectable {
  public:
    OT_COMPONENT(Toggle)

    ToggleStyle style = ToggleStyle::Switch;
    Vec4 onColor = ui_style::kAccent;
    Vec4 offColor = ui_style::kPanelLight;
    UiEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on) { isOn_ = on; }

    ToggleGroup* group() const;
    // Joins a group (null leaves it). Joining while on turns the group's other toggles off.
    void setGroup(ToggleGroup* group);

    // Right turns it on and Left off, as its knob slides; a press that would change nothing
    // (or any press in a group) moves the selection on.
    bool move(NavDir dir) override;

    void draw(UiDrawContext& ctx, const Rect& rect) override;
    void dumpFields(nlohmann::json& fields) const override;
    // The box or pill drawn inside the toggle's rectangle (labels sit to its right).
    Rect markRect(const Rect& rect) const;

  protected:
    void activate() override;
    void onDestroy() override;

  private:
    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

}  // namespace ot
