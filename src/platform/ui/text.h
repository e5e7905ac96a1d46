// Text label: one line of text drawn in its rectangle with an alignment. A text wider than
// its rectangle is drawn smaller until it fits (a 10-digit coin balance in a box sized for
// four), so a label never runs into its neighbours.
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

    // The size the text is drawn at in a rectangle `width` wide: fontSize, or less to fit.
    float fittedSize(float width) const;

  private:
    // The width of `text` at fontSize, measured again only when either changes.
    mutable std::string measuredText_;
    mutable float measuredSize_ = -1, measuredWidth_ = 0;
    mutable bool measuredBold_ = false;
};

}  // namespace ot
