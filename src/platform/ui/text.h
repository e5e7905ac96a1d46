// Text label: one line of text drawn in its rectangle with an alignment.
#pragma once

#include <string>

#include "platform/ui/ui_element.h"
#include "platform/ui/ui_style.h"

namespace ot {

class Text final : public UiElement {
  public:
    OT_COMPONENT(Text)
    Text() { raycastTarget = false; }  // labels let presses through to their control

    std::string text;
    float fontSize = ui_style::kBodySize;  // reference pixels
    Vec4 color = ui_style::kText;
    HAlign alignment = HAlign::Center;
    VAlign verticalAlignment = VAlign::Middle;
    bool bold = false;
    bool shadow = true;  // a soft drop shadow keeps labels readable over the road

    void draw(UiDrawContext& ctx, const Rect& rect) override;
    void dumpFields(nlohmann::json& fields) const override;
};

}  // namespace ot
