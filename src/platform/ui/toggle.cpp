/*
 * Holds an on/off state, drawn as a check box or sliding switch; clicks and direction presses both
 * end in setIsOn, which ignores a value already set and otherwise informs the group before the
 * listeners.
 */
#include "platform/ui/toggle.h"

#include <nlohmann/json.hpp>

#include "platform/scene/engine.h"
#include "platform/ui/toggle_group.h"

namespace ot {

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    // Stored before anyone is told, so a listener that sets the same value again returns at the
    // check above instead of recursing.
    isOn_ = on;
    if (on)
        if (ToggleGroup* g = group()) g->notifyOn(*this);
    onValueChanged.invoke(isOn_);
}

ToggleGroup* Toggle::group() const {
    return group_.get();
}

void Toggle::setGroup(ToggleGroup* g) {
    // The old group is left first, so the toggle is not a member of two groups at once.
    if (ToggleGroup* old = group()) old->remove(*this);
    group_ = g;
    if (g) {
        g->add(*this);
        if (isOn_) g->notifyOn(*this);
    }
}

void Toggle::activate() {
    if (ToggleGroup* g = group(); g && isOn_ && !g->allowSwitchOff) return;
    setIsOn(!isOn_);
}

bool Toggle::move(NavDir dir) {
    if (group() || !canInteract() || (dir != NavDir::Left && dir != NavDir::Right)) return false;
    const bool on = dir == NavDir::Right;
    if (on == isOn_) return false;
    setIsOn(on);
    return true;
}

void Toggle::onDestroy() {
    Selectable::onDestroy();
    if (ToggleGroup* g = group()) g->remove(*this);
}

Rect Toggle::markRect(const Rect& r) const {
    // A rectangle 60 high gets a mark 44 high, set 8 down to centre it; a switch is then 79.2 wide
    // and a check box 44.
    const float h = std::min(r.h, 44.0f);
    const float w = style == ToggleStyle::Switch ? h * 1.8f : h;
    return Rect{r.x, r.y + (r.h - h) * 0.5f, w, h};
}

void Toggle::draw(UiDrawContext& ctx, const Rect& rect) {
    const Rect m = markRect(rect);
    const Vec4 back = ctx.shade(isOn_ ? onColor : offColor);
    if (style == ToggleStyle::Checkbox) {
        ctx.canvas.rect(insetRect(m, -2), ctx.fade(ui_style::kTrack), 10);
        ctx.canvas.rect(m, back, 8);
        if (isOn_)
            ctx.canvas.icon(insetRect(m, m.h * 0.18f), Icon::Check, ctx.shade(ui_style::kWhite));
        return;
    }
    ctx.canvas.rect(m, back, m.h * 0.5f);
    const float knob = m.h - 8;
    const float kx = isOn_ ? m.x + m.w - 4 - knob : m.x + 4;
    ctx.canvas.rect(Rect{kx, m.y + 4, knob, knob}, ctx.shade(ui_style::kWhite), knob * 0.5f);
}

void Toggle::dumpFields(nlohmann::json& f) const {
    dumpSelectable(f);
    f["isOn"] = isOn_;
    if (ToggleGroup* g = group()) f["group"] = g->sceneObject().name();
    f["onValueChanged"] = onValueChanged.dump();
}

}  // namespace ot
