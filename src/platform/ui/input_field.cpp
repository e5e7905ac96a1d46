/*
 * Keeps a line of UTF-8 text and edits it at its end. appendText() and backspace() build a changed
 * copy and hand it to setText(), which cuts, compares and notifies. Focus belongs to the UiSystem,
 * so activate() and endEdit() ask it to move the focus, and isFocused() compares this field with
 * the one it holds.
 */
#include "platform/ui/input_field.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/ui/ui_system.h"

namespace ot {
namespace {
// Cuts to `limit` characters (UTF-8 aware, so a cut never splits a character).
void limitLength(std::string& s, int limit) {
    if (limit <= 0) return;
    int count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted. With limit 3,
        // "aébc" is cut at byte 4, where the fourth character starts, leaving "aéb".
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (count++ == limit) {
            s.resize(i);
            return;
        }
    }
}
}  // namespace

void InputField::setText(std::string text) {
    limitLength(text, characterLimit);
    // Compared after the cut, so typing into a full field calls no listener.
    if (text == text_) return;
    text_ = std::move(text);
    onValueChanged.invoke(text_);
}

void InputField::setTextWithoutNotify(std::string text) {
    limitLength(text, characterLimit);
    text_ = std::move(text);
}

bool InputField::isFocused() const {
    const UiSystem* ui = UiSystem::of(engine());
    return ui && ui->focusedField() == this;
}

void InputField::appendText(std::string_view typed) {
    std::string s = text_;
    // Control characters are dropped; the unsigned cast lets UTF-8 bytes from 0x80 up pass where
    // char is signed.
    for (char c : typed)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) s.push_back(c);
    setText(std::move(s));
}

void InputField::backspace() {
    // Guards the size() - 1 below, which would wrap round on an empty string.
    if (text_.empty()) return;
    std::string s = text_;
    size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;  // whole character
    s.resize(i);
    setText(std::move(s));
}

void InputField::endEdit() {
    UiSystem* ui = UiSystem::of(engine());
    if (!ui || ui->focusedField() != this) return;
    ui->focus(nullptr);  // calls back into onEndEdit through UiSystem::focus
}

void InputField::activate() {
    if (UiSystem* ui = UiSystem::of(engine())) ui->focus(this);
}

void InputField::draw(UiDrawContext& ctx, const Rect& r) {
    const bool focused = isFocused();
    // The focus ring is a larger rectangle painted first; the field then covers all but its 3
    // pixel rim.
    if (focused)
        ctx.canvas.rect(insetRect(r, -3), ctx.fade(ui_style::kAccent), ui_style::kFieldRadius + 3);
    ctx.canvas.rect(r, ctx.shade(color), ui_style::kFieldRadius);
    const Rect box = insetRect(Rect{r.x + 8, r.y, r.w - 16, r.h}, 0);
    const Rect textBox{box.x + 8, box.y, box.w - 8, box.h};
    // A focused empty field skips the placeholder and goes on to the caret.
    if (text_.empty() && !focused) {
        ctx.canvas.text(textBox, placeholder, fontSize, ctx.fade(ui_style::kTextDim), HAlign::Left,
                        VAlign::Middle);
        return;
    }
    // The caret is a bar right after the text, blinking about twice a second; the text is
    // left-aligned, so drawing it with or without the bar never moves it.
    const bool caret = focused && std::fmod(ctx.time, 1.0) < 0.55;
    shown_.assign(text_);
    if (caret) shown_.push_back('|');
    ctx.canvas.text(textBox, shown_, fontSize, ctx.fade(textColor), HAlign::Left, VAlign::Middle);
}

void InputField::dumpFields(nlohmann::json& f) const {
    dumpSelectable(f);
    f["text"] = text_;
    f["isFocused"] = isFocused();
    f["onValueChanged"] = onValueChanged.dump();
    f["onEndEdit"] = onEndEdit.dump();
}

}  // namespace ot
