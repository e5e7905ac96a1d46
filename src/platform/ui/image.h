// Image: a coloured, optionally rounded rectangle or one of the built-in icons, with a fill
// amount for bars (a fuel gauge, a loading bar, a wheelie band).
#pragma once

#include "platform/ui/ui_element.h"
#include "platform/ui/ui_style.h"

namespace ot {

enum class FillMethod { None, Horizontal, Vertical };

class Image final : public UiElement {
  public:
    OT_COMPONENT(Image)

    Vec4 color{1, 1, 1, 1};
    Icon icon = Icon::None;      // None: a plain rectangle
    float cornerRadius = 0;      // pixels, for rectangles
    bool preserveAspect = true;  // icons draw in the largest centred square
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;  // 0..1, for Horizontal and Vertical
    int fillOrigin = 0;    // Horizontal: 0 fills from the left, 1 from the right;
                           // Vertical: 0 from the bottom, 1 from the top

    void draw(UiDrawContext& ctx, const Rect& rect) override;
    void dumpFields(nlohmann::json& fields) const override;
};

// The part of `r` a fill of `amount` (clamped to 0..1) covers.
Rect fillRect(const Rect& r, FillMethod method, float amount, int origin);

}  // namespace ot
