// Anchored rectangles resolve to the canvas pixels a layout means.
#include <gtest/gtest.h>

#include "platform/scene/engine.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_rect.h"

namespace ot {
namespace {

// Compares each part with EXPECT_FLOAT_EQ, which allows for float rounding. A failure is reported
// at these lines, so table-driven callers add a SCOPED_TRACE to name the case.
void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.w, w);
    EXPECT_FLOAT_EQ(r.h, h);
}

// Resolves single rectangles against a given parent, without a canvas. UiPlace::at uses the anchor
// as the pivot too: bottom centre gives x = 640 - 150 = 490 and y = 720 - 40 - 80 = 600.
// UiPlace::fill takes left, top, right and bottom margins: 1280 - 20 - 40 = 1220 wide and 720 - 30
// - 50 = 640 high.
TEST(UiRectLayout, AnchorsAndPivotPlaceTheRectangleInItsParent) {
    struct Case {
        const char* what;
        Rect parent;
        UiPlace place;
        Rect expected;
    };
    UiPlace pivotTopLeftAtCentre = UiPlace::at({0.5f, 0.5f}, {10, 10}, {100, 50});
    // Replaces the centre pivot, so the offset now places the top-left corner: 640 + 10 and 360 +
    // 10.
    pivotTopLeftAtCentre.pivot = {0, 0};
    UiPlace rightHalf;
    rightHalf.anchorMin = {0.5f, 0};
    rightHalf.anchorMax = {1, 1};
    // Anchors set apart supply the extent themselves, so a zero size still fills half of the 400
    // px panel.
    rightHalf.size = {0, 0};
    const Rect screen = uiScreenRect();
    const Case cases[] = {
        {"stretched with margins", screen, UiPlace::fill(20, 30, 40, 50), {20, 30, 1220, 640}},
        {"top-right corner", screen, UiPlace::at({1, 0}, {-20, 20}, {80, 80}), {1180, 20, 80, 80}},
        {"bottom centre, y down",
         screen,
         UiPlace::at({0.5f, 1}, {0, -40}, {300, 80}),
         {490, 600, 300, 80}},
        {"centre anchor, top-left pivot", screen, pivotTopLeftAtCentre, {650, 370, 100, 50}},
        {"right half of a panel", {100, 100, 400, 200}, rightHalf, {300, 100, 200, 200}},
        {"stretched inside a panel",
         {100, 100, 400, 200},
         UiPlace::fill(10, 10, 10, 10),
         {110, 110, 380, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine engine;
        UiRect& r = engine.createObject("o").addComponent<UiRect>();
        c.place.applyTo(r);
        Rect got = r.resolve(c.parent);
        expectRect(got, c.expected.x, c.expected.y, c.expected.w, c.expected.h);
    }
}

TEST(UiRectLayout, ChildrenFollowParentsAndTransformsOffsetAndScale) {
    Engine engine;
    UiCanvas& canvas = uiCanvas(engine, "Canvas");
    SceneObject& panel =
        uiObject(canvas.sceneObject(), "Panel", UiPlace::at({0, 0}, {100, 50}, {400, 200}));
    SceneObject& child = uiObject(panel, "Child", UiPlace::at({1, 1}, {0, 0}, {40, 20}));
    SceneObject& bare = engine.createObject("Bare", &panel.transform());  // no UiRect

    expectRect(uiRectOf(panel), 100, 50, 400, 200);
    // The panel's bottom-right corner is (500, 250), and the child's size is taken off it: 460,
    // 230.
    expectRect(uiRectOf(child), 460, 230, 40, 20);  // pivot at its bottom-right corner
    expectRect(uiRectOf(bare), 100, 50, 400, 200);  // the parent's rectangle

    // Transform position moves in pixels with y up; scale grows about the pivot.
    panel.transform().setLocalPosition({10, 20, 0});
    // Canvas y runs down, so moving up by 20 takes y from 50 to 30. The child shifts by the same
    // amount.
    expectRect(uiRectOf(panel), 110, 30, 400, 200);
    expectRect(uiRectOf(child), 470, 210, 40, 20);
    child.transform().setLocalScale({2, 2, 1});
    // The pivot stays at (510, 230), so doubling the size moves the top-left corner to 510 - 80
    // and 230 - 40.
    expectRect(uiRectOf(child), 430, 190, 80, 40);

    // The canvas is the whole reference screen wherever its object is.
    canvas.transform().setLocalPosition({300, 300, 0});
    expectRect(uiRectOf(canvas.sceneObject()), 0, 0, 1280, 720);
}

}  // namespace
}  // namespace ot
