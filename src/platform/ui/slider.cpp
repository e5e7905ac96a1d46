/*
 * Maps a drag along the track to a value and draws that value back as a fill with an optional
 * round handle. Values set by drag, key or code pass through clampValue, and setValue notifies
 * only when the stored value changes. Dragging and drawing both take half of handleSize off each
 * end, which keeps the knob within the track's length and its centre under the pointer.
 */
#include "platform/ui/slider.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace ot {

float Slider::clampValue(float v) const {
    // minValue may be the larger of the two, for a range that runs backwards; clamp gets its
    // bounds in order either way.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (std::isnan(v)) v = lo;
    v = clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::setValue(float v) {
    v = clampValue(v);
    if (v == value_) return;
    // Stored before the event runs, so a listener reads the new value, and one that sets the same
    // value again stops at the test above.
    value_ = v;
    onValueChanged.invoke(value_);
}

void Slider::setValueWithoutNotify(float v) {
    value_ = clampValue(v);
}

bool Slider::move(NavDir dir) {
    const bool alongAxis = vertical() ? (dir == NavDir::Up || dir == NavDir::Down)
                                      : (dir == NavDir::Left || dir == NavDir::Right);
    if (!alongAxis || !canInteract()) return false;
    float step = wholeNumbers ? 1.0f : (maxValue - minValue) * 0.1f;
    const bool increase = (dir == NavDir::Right || dir == NavDir::Up) != reversed();
    const float before = value_;
    setValue(value_ + (increase ? step : -step));
    // At the end of the range the key moves the selection on instead.
    return value_ != before;
}

float Slider::handleSize(const Rect& r) const {
    return showHandle ? std::min(vertical() ? r.w : r.h, 36.0f) : 0.0f;
}

void Slider::onDragged(const PointerData& at) {
    if (!at.position) return;
    const float t =
        along(at.rect, *at.position, vertical(), reversed(), handleSize(at.rect) * 0.5f);
    // On a bar 336 wide with a 36 px handle, a pointer 93 px in gives t = (93 - 18) / 300 = 0.25,
    // which is 20 on a 0..80 range.
    setValue(lerpUnclamped(minValue, maxValue, t));
}

void Slider::draw(UiDrawContext& ctx, const Rect& r) {
    const bool vert = vertical();
    const float handle = handleSize(r);
    // The huge limit means no cap: without a handle the bar is as thick as its rectangle.
    const float thick = std::min(vert ? r.w : r.h, showHandle ? 12.0f : 1e9f);
    Rect track = vert ? Rect{r.x + (r.w - thick) * 0.5f, r.y, thick, r.h}
                      : Rect{r.x, r.y + (r.h - thick) * 0.5f, r.w, thick};
    const float radius = thick * 0.5f;
    ctx.canvas.rect(track, ctx.shade(trackColor), radius);

    const float t = normalizedValue();
    const float inset = handle * 0.5f;
    Rect fill = track;
    if (vert) {
        const float len = inset + (track.h - 2 * inset) * t;
        fill.h = len;
        fill.y = reversed() ? track.y : track.y + track.h - len;
    } else {
        // The fill ends at the knob's centre: width 336, handle 36 and t 0.25 give 18 + 300 * 0.25
        // = 93, the same point onDragged maps to 0.25.
        const float len = inset + (track.w - 2 * inset) * t;
        fill.w = len;
        fill.x = reversed() ? track.x + track.w - len : track.x;
    }
    if (t > 0 || showHandle)
        ctx.canvas.rect(fill, ctx.shade(fillColor),
                        std::min(radius, std::min(fill.w, fill.h) * 0.5f));

    if (!showHandle) return;
    // The knob sits on the moving end of the fill, which is its left or bottom edge when reversed.
    const float cx = vert ? r.x + r.w * 0.5f : (reversed() ? fill.x : fill.x + fill.w);
    const float cy = vert ? (reversed() ? fill.y + fill.h : fill.y) : r.y + r.h * 0.5f;
    const Rect knob{cx - handle * 0.5f, cy - handle * 0.5f, handle, handle};
    ctx.canvas.rect(insetRect(knob, -2), ctx.fade(ui_style::kShadow), handle * 0.5f + 2);
    ctx.canvas.rect(knob, ctx.shade(handleColor), handle * 0.5f);
}

void Slider::dumpFields(nlohmann::json& f) const {
    dumpSelectable(f);
    f["minValue"] = minValue;
    f["maxValue"] = maxValue;
    f["value"] = value_;
    f["wholeNumbers"] = wholeNumbers;
    f["onValueChanged"] = onValueChanged.dump();
}

}  // namespace ot
