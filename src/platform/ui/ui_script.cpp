/*
 * Operates controls directly for a script, without a pointer position or a hit test, so a control
 * covered by another can still be worked. Each function first has find look up an enabled,
 * interactable control of the type it needs, then checks its own argument, and changes nothing if
 * either step gives a reason to refuse. Where the UiSystem holds a focus or an open list that the
 * action would end, that is ended too.
 */
#include "platform/ui/ui_script.h"

#include <cmath>
#include <sstream>

#include "platform/scene/engine.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/ui/toggle_group.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"

namespace ot {
namespace {

std::string describe(const SceneObject& o) {
    return "object '" + o.engine().pathOf(o) + "'";
}

std::string numberText(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// The object's control of type T ready for input, or an error. With T = Selectable, any
// control.
template <class T>
std::string find(SceneObject& o, const char* what, T*& out) {
    out = nullptr;
    if (!o.alive()) return "object was destroyed";
    if (!o.activeInHierarchy()) return describe(o) + " is inactive";
    T* found = nullptr;
    // Disabled components are passed over, so a switched-off control does not hide an enabled one
    // of the same type. The first enabled one is taken even if it is not interactable, which is
    // then reported.
    for (T* c : o.getComponents<T>())
        if (c->enabled()) {
            found = c;
            break;
        }
    if (!found) return describe(o) + " has no " + what;
    if (!found->interactable)
        return describe(o) + " is not interactable (its " + std::string(found->typeName()) +
               " has interactable off)";
    out = found;
    return {};
}

PointerData at(SceneObject& o) {
    return PointerData{std::nullopt, uiRectOf(o)};
}

}  // namespace

std::string uiPress(SceneObject& o) {
    Selectable* s;
    if (auto err = find(o, "interactable control", s); !err.empty()) return err;
    s->press(Selectable::kScript, at(o));
    return {};
}

std::string uiRelease(SceneObject& o) {
    Selectable* s;
    if (auto err = find(o, "interactable control", s); !err.empty()) return err;
    if (!s->isPressed()) return describe(o) + " is not pressed";
    s->release(Selectable::kScript, true);
    return {};
}

std::string uiClick(SceneObject& o) {
    Selectable* s;
    if (auto err = find(o, "interactable control", s); !err.empty()) return err;
    // As with a pointer press off the focused field, the edit ends first, so its onEndEdit runs
    // before this control's press.
    if (UiSystem* ui = UiSystem::of(o.engine()); ui && !dynamic_cast<InputField*>(s))
        if (InputField* f = ui->focusedField(); f && f != s) ui->focus(nullptr);
    s->press(Selectable::kScript, at(o));
    s->release(Selectable::kScript, true);
    return {};
}

std::string uiSetSlider(SceneObject& o, float value) {
    // NaN compares false with both bounds, so the range checks below would let it through.
    if (std::isnan(value)) return describe(o) + ": slider value is not a number";
    // An object that has a Slider, even a disabled one, is treated as a slider; the scroll bar
    // branch is for objects without one.
    if (!o.getComponent<Slider>() && o.getComponent<Scrollbar>()) {
        Scrollbar* bar;
        if (auto err = find(o, "scroll bar", bar); !err.empty()) return err;
        if (value < 0 || value > 1)
            return describe(o) + ": scroll bar value " + numberText(value) + " is outside 0..1";
        bar->setValue(value);
        return {};
    }
    Slider* slider;
    if (auto err = find(o, "slider", slider); !err.empty()) return err;
    // The two ends may be given in either order: minValue 10 and maxValue 0 still accept 0..10.
    const float lo = std::min(slider->minValue, slider->maxValue);
    const float hi = std::max(slider->minValue, slider->maxValue);
    if (value < lo || value > hi)
        return describe(o) + ": slider value " + numberText(value) + " is outside " +
               numberText(lo) + ".." + numberText(hi);
    slider->setValue(value);
    return {};
}

std::string uiSetToggle(SceneObject& o, bool on) {
    Toggle* t;
    if (auto err = find(o, "toggle", t); !err.empty()) return err;
    // Turning off a toggle that is already off passes; the group's rule concerns the one that is
    // on.
    if (!on && t->isOn())
        if (ToggleGroup* g = t->group(); g && !g->allowSwitchOff)
            return describe(o) + ": its toggle group keeps one toggle on; turn another on instead";
    t->setIsOn(on);
    return {};
}

std::string uiSetDropdown(SceneObject& o, int index) {
    Dropdown* d;
    if (auto err = find(o, "drop-down", d); !err.empty()) return err;
    const int n = static_cast<int>(d->options.size());
    // With no options n is 0, so index 0 is refused as well.
    if (index < 0 || index >= n)
        return describe(o) + ": option " + std::to_string(index) + " is outside 0.." +
               std::to_string(n - 1) + " (" + std::to_string(n) + " options)";
    // The list closes before the value changes, as it does when a row is chosen by pointer or key,
    // so listeners find it already closed.
    if (UiSystem* ui = UiSystem::of(o.engine()); ui && ui->openDropdown() == d) ui->closeDropdown();
    d->setValue(index);
    return {};
}

std::string uiSetText(SceneObject& o, std::string text) {
    InputField* f;
    if (auto err = find(o, "text input", f); !err.empty()) return err;
    // For a focused field focus(nullptr) invokes onEndEdit, otherwise it is invoked here; doing
    // both would report the end of the edit twice.
    f->setText(std::move(text));
    // The edit ends as the player's Return would end it.
    if (UiSystem* ui = UiSystem::of(o.engine()); ui && ui->focusedField() == f)
        ui->focus(nullptr);
    else
        f->onEndEdit.invoke(f->text());
    return {};
}

}  // namespace ot
