// Drop-down: a choice among a list of option texts (quality, steer mode, throttle mode).
// A click opens the list over everything else (drawn by the UiSystem); choosing a row sets
// the value. Setting the value clamps it to the options and calls onValueChanged when it
// changes, however it was set; setValueWithoutNotify does not call it.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"
#include "platform/ui/ui_style.h"

namespace ot {

class Dropdown final : public Selectable {
  public:
    OT_COMPONENT(Dropdown)

    std::vector<std::string> options;
    float fontSize = ui_style::kBodySize;
    Vec4 color = ui_style::kPanelLight;
    Vec4 textColor = ui_style::kText;
    UiEvent<int> onValueChanged;

    int value() const { return value_; }
    void setValue(int v);
    void setValueWithoutNotify(int v);
    // The text of the chosen option ("" with no options).
    const std::string& captionText() const;
    bool expanded() const;

    float focusRadius() const override { return ui_style::kFieldRadius; }
    void draw(UiDrawContext& ctx, const Rect& rect) override;
    void dumpFields(nlohmann::json& fields) const override;

  protected:
    void activate() override;  // opens (or closes) the list

  private:
    int clampIndex(int v) const;
    int value_ = 0;
};

}  // namespace ot
