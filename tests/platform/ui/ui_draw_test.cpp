// What the UI records into the 2D canvas: canvases by sort order, objects in hierarchy
// order, hidden objects not at all, and a pressed control drawn pressed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/alloc_counter.h"
#include "ui_fixture.h"

namespace ot::test {
namespace {

using UiDraw = UiFixture;

std::vector<std::string> textsOf(const Canvas2D& c) {
    std::vector<std::string> out;
    for (const auto& cmd : c.commands())
        if (cmd.kind == Canvas2D::Command::Text && cmd.color.w > 0.9f)  // skip drop shadows
            out.emplace_back(c.textOf(cmd));
    return out;
}

TEST_F(UiDraw, CanvasesDrawBySortOrderAndObjectsInHierarchyOrder) {
    UiCanvas& overlay = uiCanvas(engine, "Overlay", 10);
    uiLabel(overlay.sceneObject(), "Title", UiPlace::fill(), "PAUSED");
    UiCanvas& hud = uiCanvas(engine, "Hud", -5);  // enabled last, drawn first
    uiLabel(hud.sceneObject(), "Speed", UiPlace::fill(), "42.5 KMH");
    SceneObject& panel = uiObject(root, "Panel", UiPlace::fill());
    uiLabel(panel, "First", UiPlace::fill(), "first");
    uiLabel(panel, "Second", UiPlace::fill(), "second");
    uiLabel(root, "Hidden", UiPlace::fill(), "hidden").sceneObject().setActive(false);

    Canvas2D c;
    ui.record(c);
    EXPECT_EQ(textsOf(c), (std::vector<std::string>{"42.5 KMH", "first", "second", "PAUSED"}));
}

TEST_F(UiDraw, PressedButtonShrinksAndDarkens) {
    Button& b = uiButton(root, "Go", UiPlace::at({0, 0}, {100, 100}, {200, 100}), "GO");
    auto face = [&] {
        Canvas2D c;
        ui.record(c);
        return c.commands().front();  // the button's own background comes first
    };
    const auto up = face();
    ui.pointer({200, 150}, true);
    const auto down = face();
    EXPECT_LT(down.rect.w, up.rect.w);
    EXPECT_LT(down.color.x + down.color.y + down.color.z, up.color.x + up.color.y + up.color.z);
    EXPECT_FLOAT_EQ(down.rect.x + down.rect.w * 0.5f, up.rect.x + up.rect.w * 0.5f);
    b.interactable = false;
    EXPECT_LT(face().color.w, 0.7f);  // disabled reads as disabled
}

TEST_F(UiDraw, ImageFillShowsPartOfABar) {
    Image& bar =
        uiImage(root, "Fuel", UiPlace::at({0, 0}, {100, 50}, {400, 20}), ui_style::kAccent);
    bar.fillMethod = FillMethod::Horizontal;
    bar.fillAmount = 0.25f;
    Canvas2D c;
    ui.record(c);
    ASSERT_EQ(c.commands().size(), 1u);
    EXPECT_FLOAT_EQ(c.commands()[0].rect.x, 100);
    EXPECT_FLOAT_EQ(c.commands()[0].rect.w, 100);
    bar.fillAmount = 0;
    Canvas2D empty;
    ui.record(empty);
    EXPECT_TRUE(empty.commands().empty());
}

TEST_F(UiDraw, SteadyFramesAllocateNothing) {
    // A riding display: labels, a bar, a meter, hold buttons, a pause button.
    uiLabel(root, "Speed", UiPlace::at({0.5f, 1}, {0, -20}, {300, 60}), "42.5 KMH").bold = true;
    Image& bar = uiImage(root, "Bar", UiPlace::at({0, 0}, {20, 20}, {300, 20}), ui_style::kAccent);
    bar.fillMethod = FillMethod::Horizontal;
    uiScrollbar(root, "Band", UiPlace::at({0, 0}, {20, 60}, {300, 20}), 0, 0.3f).interactable = false;
    uiHoldButton(root, "Left", UiPlace::at({0, 1}, {20, -20}, {150, 150}), Icon::ArrowLeft, Key::LeftArrow);
    uiHoldButton(root, "Gas", UiPlace::at({1, 1}, {-20, -20}, {150, 150}), Icon::ArrowUp);
    uiIconButton(root, "Pause", UiPlace::at({1, 0}, {-20, 20}, {80, 80}), Icon::Pause);
    Canvas2D canvas;
    auto frame = [&](int i) {
        ui.beginFrame();
        ui.pointer({1200, 640}, i % 20 < 10);  // the throttle pressed and released
        ui.key(Key::LeftArrow, i % 14 < 7);
        bar.fillAmount = static_cast<float>(i % 100) / 100;
        canvas.clear();
        ui.record(canvas);
    };
    for (int i = 0; i < 40; ++i) frame(i);  // warm up: every buffer at its size
    AllocationCounter allocs;
    for (int i = 40; i < 240; ++i) frame(i);
    EXPECT_EQ(allocs.count(), 0);
}

}  // namespace
}  // namespace ot::test
