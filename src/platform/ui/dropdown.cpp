/*
 * Holds the chosen index into a list of options and paints the closed field with its caption and
 * arrow. Whether the list is open is not stored here: activate() and expanded() ask the UiSystem,
 * which tracks the open dropdown. Both setters pass through clampIndex().
 */
#include "platform/ui/dropdown.h"

#include <nlohmann/json.hpp>

#include "platform/ui/ui_system.h"

namespace ot {

int Dropdown::clampIndex(int v) const {
    return options.empty() ? 0 : clamp(v, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::setValue(int v) {
    v = clampIndex(v);
    // Compared after clamping, so with three options and 2 chosen, setValue(7) calls no listener.
    if (v == value_) return;
    value_ = v;
    onValueChanged.invoke(value_);
}

void Dropdown::setValueWithoutNotify(int v) {
    value_ = clampIndex(v);
}

const std::string& Dropdown::captionText() const {
    static const std::string kEmpty;
    // options is public and may have shrunk since value_ was clamped, so the range is tested
    // again.
    return value_ >= 0 && value_ < static_cast<int>(options.size()) ? options[value_] : kEmpty;
}

bool Dropdown::expanded() const {
    const UiSystem* ui = UiSystem::of(engine());
    return ui && ui->openDropdown() == this;
}

void Dropdown::activate() {
    UiSystem* ui = UiSystem::of(engine());
    if (!ui) return;
    if (ui->openDropdown() == this)
        ui->closeDropdown();
    else
        ui->openList(*this);
}

void Dropdown::draw(UiDrawContext& ctx, const Rect& r) {
    ctx.canvas.rect(r, ctx.shade(color), ui_style::kFieldRadius);
    const float pad = 16;
    const float arrow = std::min(r.h * 0.5f, 28.0f);
    // The 8 is the gap before the arrow: a field 300 by 50 gets an arrow of 25, text from 16 to
    // 251 and the arrow from 259.
    Rect textBox{r.x + pad, r.y, r.w - pad * 2 - arrow - 8, r.h};
    ctx.canvas.text(textBox, captionText(), fontSize, ctx.fade(textColor), HAlign::Left,
                    VAlign::Middle);
    Rect arrowBox{r.x + r.w - pad - arrow, r.y + (r.h - arrow) * 0.5f, arrow, arrow};
    ctx.canvas.icon(arrowBox, expanded() ? Icon::ArrowUp : Icon::ArrowDown,
                    ctx.fade(ui_style::kAccent));
}

void Dropdown::dumpFields(nlohmann::json& f) const {
    dumpSelectable(f);
    f["options"] = options;
    f["value"] = value_;
    f["captionText"] = captionText();
    f["expanded"] = expanded();
    f["onValueChanged"] = onValueChanged.dump();
}

}  // namespace ot
