/*
 * Draws a rectangle or an icon, optionally only the filled part of it. fillRect() works out that
 * part from the amount and origin; draw() paints it directly for a rectangle but uses it as a clip
 * for an icon. Nothing is painted when the shaded colour has no alpha or a fill is empty.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace ot {

Rect fillRect(const Rect& r, FillMethod method, float amount, int origin) {
    const float a = clamp01(amount);
    Rect out = r;
    if (method == FillMethod::Horizontal) {
        out.w = r.w * a;
        // A fill from the right keeps the right edge still: x 10, width 200 and amount 0.25 give
        // width 50 at x 160.
        if (origin == 1) out.x = r.x + r.w - out.w;
    } else if (method == FillMethod::Vertical) {
        out.h = r.h * a;
        if (origin == 0) out.y = r.y + r.h - out.h;
    }
    return out;
}

void Image::draw(UiDrawContext& ctx, const Rect& rect) {
    const Vec4 c = ctx.shade(color);
    if (c.w <= 0) return;
    const bool filled = fillMethod != FillMethod::None;
    if (filled && fillAmount <= 0) return;
    if (icon == Icon::None) {
        const Rect r = filled ? fillRect(rect, fillMethod, fillAmount, fillOrigin) : rect;
        // A short fill keeps round ends: the radius never exceeds half the filled part.
        const float radius = std::min({cornerRadius, r.w * 0.5f, r.h * 0.5f});
        ctx.canvas.rect(r, c, std::max(radius, 0.0f));
        return;
    }
    Rect r = rect;
    if (preserveAspect) {
        // A 100 by 40 rectangle gives a 40 square, moved 30 to the right to centre it.
        const float s = std::min(rect.w, rect.h);
        r = Rect{rect.x + (rect.w - s) * 0.5f, rect.y + (rect.h - s) * 0.5f, s, s};
    }
    if (filled && fillAmount < 1) {
        // The icon is drawn at full size under a clip, so a part fill cuts it off rather than
        // squeezing it.
        ctx.canvas.pushClip(fillRect(r, fillMethod, fillAmount, fillOrigin));
        ctx.canvas.icon(r, icon, c);
        ctx.canvas.popClip();
    } else {
        ctx.canvas.icon(r, icon, c);
    }
}

void Image::dumpFields(nlohmann::json& f) const {
    f["color"] = {color.x, color.y, color.z, color.w};
    f["icon"] = std::string(ui_style::iconName(icon));
    f["fillMethod"] = fillMethod == FillMethod::None         ? "None"
                      : fillMethod == FillMethod::Horizontal ? "Horizontal"
                                                             : "Vertical";
    f["fillAmount"] = fillAmount;
}

}  // namespace ot
