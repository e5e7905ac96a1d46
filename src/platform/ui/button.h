// Button: runs its onClick listeners when pressed and released over it (or submitted from
// the keyboard or gamepad). Without an Image on its object it draws its own rounded accent
// background; with one, it tints that image by its state.
#pragma once

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"
#include "platform/ui/ui_style.h"

namespace ot {

class Button final : public Selectable {
  public:
    OT_COMPONENT(Button)

    UiEvent<> onClick;
    Vec4 color = ui_style::kAccent;  // own background (no Image on the object)
    float cornerRadius = ui_style::kButtonRadius;

    float focusRadius() const override { return cornerRadius; }
    void draw(UiDrawContext& ctx, const Rect& rect) override;
    void dumpFields(nlohmann::json& fields) const override;

  protected:
    void activate() override { onClick.invoke(); }
};

}  // namespace ot
