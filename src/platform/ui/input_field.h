// Text input: a one-line field the player types into (the developer-code boxes). A click
// focuses it; while focused, typed characters are appended and Backspace removes the last
// one; Return, a click elsewhere or losing focus ends the edit and calls onEndEdit with the
// text. Every change of the text calls onValueChanged.
//
// Typing comes from the UiSystem: text events of the window when it has them, else the
// letter, digit and space keys (Shift for capitals).
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"
#include "platform/ui/ui_style.h"

namespace ot {

class InputField final : public Selectable {
  public:
    OT_COMPONENT(InputField)

    std::string placeholder = "Enter text...";
    int characterLimit = 0;  // 0: no limit
    float fontSize = ui_style::kBodySize;
    Vec4 color = ui_style::kPanelLight;
    Vec4 textColor = ui_style::kText;
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    // Sets the text (cut to characterLimit), calling onValueChanged when it changes.
    void setText(std::string text);
    void setTextWithoutNotify(std::string text);
    bool isFocused() const;

    // Typing into the focused field.
    void appendText(std::string_view typed);
    void backspace();
    // Ends the edit (unfocusing the field) and calls onEndEdit; nothing if not focused.
    void endEdit();

    float focusRadius() const override { return ui_style::kFieldRadius; }
    void draw(UiDrawContext& ctx, const Rect& rect) override;
    void dumpFields(nlohmann::json& fields) const override;

  protected:
    void activate() override;  // focuses

  private:
    std::string text_;
    std::string shown_;  // text with the caret, reused so drawing does not allocate
};

}  // namespace ot
