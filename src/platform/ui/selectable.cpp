#include "platform/ui/selectable.h"

#include <nlohmann/json.hpp>

#include "platform/scene/engine.h"

namespace ot {
namespace {
// Controls held down by anything, so that a hidden one can be let go (see releaseHidden).
std::vector<Ref<Selectable>>& heldControls() {
    static std::vector<Ref<Selectable>> list;
    return list;
}
}  // namespace

void Selectable::releaseHidden(const Engine& engine) {
    auto& list = heldControls();
    for (size_t i = 0; i < list.size();) {
        Selectable* s = list[i].get();
        if (!s || !s->isPressed()) {
            list.erase(list.begin() + static_cast<long>(i));
            continue;
        }
        if (&s->engine() == &engine && !s->isActiveAndEnabled()) {
            for (PressSource src : {kPointer, kKey, kScript}) s->release(src, false);
            continue;  // released: removed on the next pass of this loop
        }
        ++i;
    }
}

void Selectable::press(PressSource source, const PointerData& at) {
    if (pressMask_ & source) return;
    const bool first = pressMask_ == 0;
    pressMask_ |= source;
    if (source == kPointer) pointerOutside_ = false;
    if (first) {
        heldControls().push_back(Ref<Selectable>(this));
        onPressed(at);
    }
}

void Selectable::release(PressSource source, bool over) {
    if (!(pressMask_ & source)) return;
    pressMask_ &= static_cast<uint8_t>(~source);
    if (source == kPointer) pointerOutside_ = false;
    if (pressMask_ != 0) return;
    onReleased();
    if (over && canInteract()) activate();
}

void Selectable::drag(const PointerData& at) {
    if (pressMask_ & kPointer) onDragged(at);
}

void Selectable::submit() {
    if (!canInteract()) return;
    flashUntil_ = engine().time().unscaledTime + 0.12;
    activate();
}

void Selectable::onDisable() {
    // Holders are let go by releaseHidden on the next frame, outside any teardown, so the
    // release callbacks never run while a scene is being destroyed.
    hovered_ = selected_ = false;
}

void Selectable::onDestroy() {
    pressMask_ = 0;
}

Vec4 Selectable::stateTint(double now) const {
    if (transition == Transition::None) return colors.normalColor;
    if (!interactable || dimmed) return colors.disabledColor;
    if (showsPressed(now)) return colors.pressedColor;
    if (hovered_ && !isPressed()) return colors.highlightedColor;
    return colors.normalColor;
}

bool Selectable::showsPressed(double now) const {
    if (transition == Transition::None || !interactable) return false;
    if (now < flashUntil_) return true;
    if (!isPressed()) return false;
    // Held only by a pointer that slid off: shown released, as letting go will not click.
    return !(pressMask_ == kPointer && pointerOutside_);
}

float Selectable::along(const Rect& r, Vec2 p, bool vertical, bool reversed, float inset) {
    float t = vertical ? inverseLerp(r.y + r.h - inset, r.y + inset, p.y)  // bottom to top
                       : inverseLerp(r.x + inset, r.x + r.w - inset, p.x);
    return reversed ? 1 - t : t;
}

void Selectable::dumpSelectable(nlohmann::json& f) const {
    f["interactable"] = interactable;
    f["pressed"] = isPressed();
    f["selected"] = isSelected();  // the keyboard and gamepad selection
    if (keyBinding != Key::None) f["keyBinding"] = std::string(keyName(keyBinding));
}

}  // namespace ot
