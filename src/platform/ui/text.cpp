/*
 * Draws one string inside its rectangle, with or without a shadow, and writes its settings out as
 * JSON.
 */
#include "platform/ui/text.h"

#include <nlohmann/json.hpp>

namespace ot {
namespace {
const char* alignName(HAlign a) {
    // A value that is neither Left nor Right reads as Center.
    return a == HAlign::Left ? "Left" : a == HAlign::Right ? "Right" : "Center";
}
const char* valignName(VAlign a) {
    return a == VAlign::Top ? "Top" : a == VAlign::Bottom ? "Bottom" : "Middle";
}
}  // namespace

void Text::draw(UiDrawContext& ctx, const Rect& rect) {
    if (text.empty()) return;
    const Vec4 c = ctx.fade(color);
    // The shadow's strength is multiplied by the text's faded alpha, so both fade together: at
    // alpha 0.5 the shadow has half of kShadow's.
    if (shadow && c.w > 0)
        ctx.canvas.shadowedText(rect, text, fontSize, c, ui_style::kShadow.w * c.w,
                                ui_style::kShadowOffset, alignment, verticalAlignment, bold);
    else
        ctx.canvas.text(rect, text, fontSize, c, alignment, verticalAlignment, bold);
}

void Text::dumpFields(nlohmann::json& f) const {
    f["text"] = text;
    f["fontSize"] = fontSize;
    f["color"] = {color.x, color.y, color.z, color.w};
    f["alignment"] = alignName(alignment);
    f["verticalAlignment"] = valignName(verticalAlignment);
    f["bold"] = bold;
}

}  // namespace ot
