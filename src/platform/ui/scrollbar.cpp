/*
 * Turns a value and a size, both kept in 0..1, into a handle on a track and back again. handleRect
 * maps the value to pixels and onDragged is its inverse, so the two must agree on the free travel,
 * the track length less the handle. A press fixes grab_, which later drags read to keep the same
 * point of the handle under the pointer. Pointer and key changes both end in setValue, which
 * notifies.
 */
#include "platform/ui/scrollbar.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace ot {
namespace {
// NaN becomes 0: it never equals itself, so a stored NaN would make setValue notify on each call.
float clean01(float v) {
    return std::isnan(v) ? 0.0f : clamp01(v);
}
}  // namespace

void Scrollbar::setValue(float v) {
    v = clean01(v);
    if (v == value_) return;
    value_ = v;
    onValueChanged.invoke(value_);
}

void Scrollbar::setValueWithoutNotify(float v) {
    value_ = clean01(v);
}
void Scrollbar::setSize(float s) {
    size_ = clean01(s);
}

Rect Scrollbar::handleRect(const Rect& r) const {
    // Position along the track from its start (left, or bottom when vertical) to its end.
    const float t = reversed() ? 1 - value_ : value_;
    if (vertical()) {
        const float len = r.h * size_;
        // Screen y grows downward, so t = 0 puts the handle at the bottom: with r.y 0, height 100,
        // size 0.2 and t 0.25, y is 100 - 20 - 80 * 0.25 = 60.
        const float y = r.y + r.h - len - (r.h - len) * t;
        return Rect{r.x, y, r.w, len};
    }
    const float len = r.w * size_;
    return Rect{r.x + (r.w - len) * t, r.y, len, r.h};
}

void Scrollbar::onPressed(const PointerData& at) {
    if (!at.position) return;
    const Rect h = handleRect(at.rect);
    const Vec2 p = *at.position;
    if (h.contains(p)) {
        // The vertical grab is measured up from the handle's bottom edge, as onDragged expects;
        // the floor of 1 avoids dividing by zero.
        grab_ = vertical() ? (h.y + h.h - p.y) / std::max(h.h, 1.0f)
                           : (p.x - h.x) / std::max(h.w, 1.0f);
    } else {
        grab_ = 0.5f;
        onDragged(at);
    }
}

void Scrollbar::onDragged(const PointerData& at) {
    if (!at.position) return;
    const Rect& r = at.rect;
    const Vec2 p = *at.position;
    float t;
    if (vertical()) {
        const float len = r.h * size_, free = r.h - len;
        const float handleBottom = p.y + len * grab_;
        t = free > 0 ? (r.y + r.h - handleBottom) / free : 0;
    } else {
        const float len = r.w * size_, free = r.w - len;
        // A full-length handle has no free travel, so t is 0 instead of a division by zero.
        t = free > 0 ? (p.x - len * grab_ - r.x) / free : 0;
    }
    t = clamp01(t);
    setValue(reversed() ? 1 - t : t);
}

bool Scrollbar::move(NavDir dir) {
    const bool alongAxis = vertical() ? (dir == NavDir::Up || dir == NavDir::Down)
                                      : (dir == NavDir::Left || dir == NavDir::Right);
    if (!alongAxis || !canInteract()) return false;
    const bool increase = (dir == NavDir::Right || dir == NavDir::Up) != reversed();
    const float before = value_;
    setValue(value_ + (increase ? 0.1f : -0.1f));
    return value_ != before;
}

void Scrollbar::draw(UiDrawContext& ctx, const Rect& r) {
    const float radius = std::min(r.w, r.h) * 0.5f;
    ctx.canvas.rect(r, ctx.shade(trackColor), radius);
    if (size_ <= 0) return;
    const Rect h = insetRect(handleRect(r), 2);
    if (h.w > 0 && h.h > 0)
        ctx.canvas.rect(h, ctx.shade(handleColor), std::min({radius - 2, h.w * 0.5f, h.h * 0.5f}));
}

void Scrollbar::dumpFields(nlohmann::json& f) const {
    dumpSelectable(f);
    f["value"] = value_;
    f["size"] = size_;
    f["onValueChanged"] = onValueChanged.dump();
}

}  // namespace ot
