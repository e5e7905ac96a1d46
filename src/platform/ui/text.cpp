#include "platform/ui/text.h"

#include <nlohmann/json.hpp>

namespace ot {
namespace {
const char* alignName(HAlign a) {
    return a == HAlign::Left ? "Left" : a == HAlign::Right ? "Right" : "Center";
}
const char* valignName(VAlign a) {
    return a == VAlign::Top ? "Top" : a == VAlign::Bottom ? "Bottom" : "Middle";
}
}  // namespace

void Text::draw(UiDrawContext& ctx, const Rect& rect) {
    if (text.empty()) return;
    const Vec4 c = ctx.fade(color);
    if (shadow && c.w > 0) {
        Rect s = rect;
        s.x += ui_style::kShadowOffset;
        s.y += ui_style::kShadowOffset;
        Vec4 sc = ui_style::kShadow;
        sc.w *= c.w;
        ctx.canvas.text(s, text, fontSize, sc, alignment, verticalAlignment, bold);
    }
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
