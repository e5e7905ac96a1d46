// Anchored rectangles: where a UI object sits on the reference canvas (1280 x 720, grown to
// the screen's shape: see canvas2d.h).
//
// Conventions (one frame for everything here, the canvas's own: origin top-left, y down):
// - anchorMin / anchorMax are fractions of the parent's rectangle, (0, 0) its top-left
//   corner and (1, 1) its bottom-right. Equal anchors pin the object to one point of the
//   parent; different anchors stretch it with the parent.
// - pivot is a fraction of the object's own rectangle, (0, 0) its top-left corner: the point
//   that anchoredPosition places and about which the object scales.
// - anchoredPosition is the pivot's offset in pixels from the anchor point (for stretched
//   anchors, from the point between them at the pivot's fraction); positive y moves DOWN.
// - sizeDelta is the size in pixels added to the span between the anchors: the object's
//   size for pinned anchors, the amount it is larger than the anchored span when stretched
//   (so a stretched rectangle with sizeDelta (-40, -40) keeps a 20 px margin all round).
// - The object's transform adds to this: its local scale (x, y) scales the rectangle about
//   the pivot, and its local position moves it in pixels with y pointing UP, as game code
//   moving an object "up" expects (a rising score label).
// An object without a UiRect takes its parent's rectangle (moved by its transform). A
// UiCanvas object is the whole reference canvas.
#pragma once

#include "platform/render/canvas2d.h"
#include "platform/scene/component.h"

namespace ot {

class UiRect final : public Component {
  public:
    OT_COMPONENT(UiRect)

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};  // pixels, y down
    Vec2 sizeDelta{100, 100};     // pixels

    // Pins the object to one point of its parent: anchors and pivot at `anchor` (0..1), the
    // pivot `position` pixels from it, `size` pixels large. place({1, 0}, {-20, 20}, {80, 80})
    // puts an 80 px square 20 px in from the parent's top-right corner.
    UiRect& place(Vec2 anchor, Vec2 position, Vec2 size);
    // Stretches the object over its parent, with margins in pixels.
    UiRect& stretch(float left = 0, float top = 0, float right = 0, float bottom = 0);

    // This rectangle inside `parent`, before the transform's offset and scale.
    Rect resolve(const Rect& parent) const;

    void dumpFields(nlohmann::json& fields) const override;
};

// The rectangle of `object` inside `parent`, the rectangle its parent object resolved to:
// the UiRect's placement (or the parent's rectangle), then the transform's scale and offset.
Rect uiChildRect(const SceneObject& object, const Rect& parent);
// The rectangle of `object` on the reference canvas, walking up to its canvas (or to its
// root: an object in no canvas resolves as if its root were one).
Rect uiRectOf(const SceneObject& object);
// The whole reference canvas.
inline Rect uiScreenRect() {
    return Rect{0, 0, Canvas2D::width(), Canvas2D::height()};
}

}  // namespace ot
