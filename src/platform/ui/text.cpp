/*
 * Draws a one-line label, shrinking the font when the text is wider than its rectangle and keeping
 * the last measured width so that an unchanged label is not measured again.
 */
#include "platform/ui/text.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/render/canvas2d.h"

namespace ot {
namespace {
const char* alignName(HAlign a) {
    return a == HAlign::Left ? "Left" : a == HAlign::Right ? "Right" : "Center";
}
const char* valignName(VAlign a) {
    return a == VAlign::Top ? "Top" : a == VAlign::Bottom ? "Bottom" : "Middle";
}
}  // namespace

float Text::fittedSize(float width) const {
    if (measuredSize_ != fontSize || measuredBold_ != bold || measuredText_ != text) {
        measuredText_.assign(text);  // reuses its storage: no allocation once it is big enough
        measuredSize_ = fontSize;
        measuredBold_ = bold;
        measuredWidth_ = measureText(text, fontSize, bold).x;
    }
    // Width is taken to grow in step with font size, so text measuring 200 at size 28 is drawn at
    // size 14 in a width of 100. A measured width of 0 returns here, which keeps the division
    // below from dividing by zero.
    if (measuredWidth_ <= width || measuredWidth_ <= 0) return fontSize;
    return fontSize * std::max(0.0f, width) / measuredWidth_;
}

void Text::draw(UiDrawContext& ctx, const Rect& rect) {
    if (text.empty()) return;
    const Vec4 c = ctx.fade(color);
    const float size = fittedSize(rect.w);
    // The shadow's alpha is multiplied by the text's, so both fade together.
    if (shadow && c.w > 0)
        ctx.canvas.shadowedText(rect, text, size, c, ui_style::kShadow.w * c.w,
                                ui_style::kShadowOffset, alignment, verticalAlignment, bold);
    else
        ctx.canvas.text(rect, text, size, c, alignment, verticalAlignment, bold);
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
