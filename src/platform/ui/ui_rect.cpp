/*
 * Turns anchors, pivot, offset and size into pixel rectangles, each computed from its parent's.
 * resolve does the anchored placement alone, uiChildRect adds the transform's scale and offset,
 * and uiRectOf recurses up to a canvas or root so that the outermost rectangle is known first.
 * Nothing is cached, so a changed field shows in the next call.
 */
#include "platform/ui/ui_rect.h"

#include <nlohmann/json.hpp>

#include "platform/ui/ui_canvas.h"

namespace ot {

UiRect& UiRect::place(Vec2 anchor, Vec2 position, Vec2 size) {
    anchorMin = anchorMax = pivot = anchor;
    anchoredPosition = position;
    sizeDelta = size;
    return *this;
}

UiRect& UiRect::stretch(float left, float top, float right, float bottom) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    // Example: stretch(10, 20, 30, 40) in a 200 x 100 parent gives sizeDelta (-40, -60) and
    // position (-10, -10), which resolve turns into x 10, y 20, w 160, h 40.
    sizeDelta = {-(left + right), -(top + bottom)};
    // The pivot sits halfway between the margins.
    anchoredPosition = {(left - right) * 0.5f, (top - bottom) * 0.5f};
    return *this;
}

Rect UiRect::resolve(const Rect& parent) const {
    const float minX = parent.x + anchorMin.x * parent.w;
    const float maxX = parent.x + anchorMax.x * parent.w;
    const float minY = parent.y + anchorMin.y * parent.h;
    const float maxY = parent.y + anchorMax.y * parent.h;
    const float w = (maxX - minX) + sizeDelta.x;
    const float h = (maxY - minY) + sizeDelta.y;
    const float pivotX = minX + (maxX - minX) * pivot.x + anchoredPosition.x;
    const float pivotY = minY + (maxY - minY) * pivot.y + anchoredPosition.y;
    return Rect{pivotX - w * pivot.x, pivotY - h * pivot.y, w, h};
}

Rect uiChildRect(const SceneObject& object, const Rect& parent) {
    const UiRect* r = object.getComponent<UiRect>();
    Rect out = r ? r->resolve(parent) : parent;
    const Vec2 pivot = r ? r->pivot : Vec2{0.5f, 0.5f};
    const Vec3 scale = object.transform().localScale();
    const Vec3 offset = object.transform().localPosition();
    if (scale.x != 1 || scale.y != 1) {
        // The pivot point is taken before w and h change; x and y are then rebuilt around it, so
        // it stays where it was.
        const float px = out.x + out.w * pivot.x, py = out.y + out.h * pivot.y;
        out.w *= scale.x;
        out.h *= scale.y;
        out.x = px - out.w * pivot.x;
        out.y = py - out.h * pivot.y;
    }
    out.x += offset.x;
    out.y -= offset.y;  // transform y is up, the canvas's is down
    return out;
}

Rect uiRectOf(const SceneObject& object) {
    if (object.getComponent<UiCanvas>() || !object.parent()) return uiScreenRect();
    return uiChildRect(object, uiRectOf(*object.parent()));
}

void UiRect::dumpFields(nlohmann::json& f) const {
    f["anchorMin"] = {anchorMin.x, anchorMin.y};
    f["anchorMax"] = {anchorMax.x, anchorMax.y};
    f["pivot"] = {pivot.x, pivot.y};
    f["anchoredPosition"] = {anchoredPosition.x, anchoredPosition.y};
    f["sizeDelta"] = {sizeDelta.x, sizeDelta.y};
    const Rect r = uiRectOf(sceneObject());
    f["rect"] = {r.x, r.y, r.w, r.h};
}

}  // namespace ot
