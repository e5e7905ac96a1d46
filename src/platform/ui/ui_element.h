// The base of everything the UiSystem draws or hit-tests: text labels, images and the
// interactive controls. Each element draws itself into the frame's Canvas2D inside the
// rectangle its object resolved to (see ui_rect.h).
#pragma once

#include "platform/render/canvas2d.h"
#include "platform/scene/component.h"

namespace ot {

// What the UiSystem hands an element when it draws.
struct UiDrawContext {
    Canvas2D& canvas;
    Vec4 tint{1, 1, 1, 1};  // state colour of the object's control, applied to its graphics
    float alpha = 1;        // inherited down the tree: a disabled control dims its labels
    double time = 0;        // unscaled seconds since the run began (blinking carets)

    // A colour as this object's graphics show it: tinted, with the inherited alpha.
    Vec4 shade(Vec4 c) const {
        return Vec4(c.x * tint.x, c.y * tint.y, c.z * tint.z, c.w * tint.w * alpha);
    }
    // A colour faded by the inherited alpha only (labels keep their colour when tinted).
    Vec4 fade(Vec4 c) const { return Vec4(c.x, c.y, c.z, c.w * alpha); }
};

class UiElement : public Component {
  public:
    OT_COMPONENT_BASE(UiElement, Component)

    // Whether the pointer stops at this element, so that what lies below it is not hit
    // (a full-screen overlay panel shields the heads-up display's buttons).
    bool raycastTarget = true;

    virtual void draw(UiDrawContext& ctx, const Rect& rect) = 0;
};

// A rectangle shrunk (or grown, for negative d) by d pixels on every side.
inline Rect insetRect(const Rect& r, float d) {
    return Rect{r.x + d, r.y + d, r.w - 2 * d, r.h - 2 * d};
}
// A rectangle scaled about its centre.
inline Rect scaleRect(const Rect& r, float s) {
    return Rect{r.x + r.w * (1 - s) * 0.5f, r.y + r.h * (1 - s) * 0.5f, r.w * s, r.h * s};
}

}  // namespace ot
