// Keyboard and gamepad navigation: the selection moves to the nearest visible control in the
// pressed direction, and Return clicks it.
#include <gtest/gtest.h>

#include "platform/ui/nav_group.h"
#include "ui_fixture.h"

namespace ot::test {
namespace {

class UiNavigation : public UiFixture {
  protected:
    // A menu of two columns and two rows, plus a wide button under them:
    //   TL  TR
    //   BL  BR
    //   Wide (centred, 1280 wide)
    void SetUp() override {
        tl = &button("TL", {400, 200});
        tr = &button("TR", {880, 200});
        bl = &button("BL", {400, 360});
        br = &button("BR", {900, 380});  // a little off the grid
        wide = &button("Wide", {640, 560});
    }
    Button& button(const char* name, Vec2 centre) {
        return uiButton(root, name, UiPlace::at({0, 0}, centre, {240, 90}), name);
    }
    Button *tl, *tr, *bl, *br, *wide;
};

TEST_F(UiNavigation, ArrowsPickTheNeighbourInThatDirection) {
    ui.navigate(NavDir::Down);  // the first press selects the first control
    EXPECT_EQ(ui.selected(), tl);
    struct Step {
        NavDir dir;
        Button* expected;
    };
    const Step steps[] = {
        {NavDir::Right, tr},  {NavDir::Down, br},   {NavDir::Left, bl},
        {NavDir::Down, wide}, {NavDir::Down, wide},  // nothing further down: the selection stays
        {NavDir::Up, bl},                            // from Wide, BL is nearer in line than BR
        {NavDir::Up, tl},
    };
    for (const Step& s : steps) {
        ui.navigate(s.dir);
        EXPECT_EQ(ui.selected()->sceneObject().name(), s.expected->sceneObject().name());
    }
}

TEST_F(UiNavigation, CoveredAndDisabledControlsAreSkippedAndReturnClicks) {
    Counter clicks;
    br->onClick.addListener("Test.BR", clicks.fn());
    tr->interactable = false;
    ui.navigate(NavDir::Right);
    ui.navigate(NavDir::Right);
    EXPECT_EQ(ui.selected(), br);  // TR is disabled, so Right from TL reaches BR
    ui.submit();
    EXPECT_EQ(clicks.calls, 1);

    // A panel over the menu leaves only its own button reachable.
    SceneObject& panel = uiPanel(root, "Overlay", UiPlace::fill()).sceneObject();
    Button& ok = uiButton(panel, "Ok", UiPlace::at({0.5f, 0.5f}, {0, 0}, {200, 80}), "Ok");
    ui.navigate(NavDir::Left);
    EXPECT_EQ(ui.selected(), &ok);
    ui.navigate(NavDir::Up);
    EXPECT_EQ(ui.selected(), &ok);
    ui.submit();
    EXPECT_EQ(clicks.calls, 1);
}

TEST_F(UiNavigation, SelectedSliderTakesLeftAndRightAndKeepsUpAndDown) {
    Slider& s = uiSlider(root, "Volume", UiPlace::at({0, 0}, {400, 460}, {300, 40}), 0, 1, 0.5f);
    ui.select(&s);
    ui.navigate(NavDir::Right);
    EXPECT_FLOAT_EQ(s.value(), 0.6f);
    ui.navigate(NavDir::Left);
    ui.navigate(NavDir::Left);
    EXPECT_FLOAT_EQ(s.value(), 0.4f);
    ui.navigate(NavDir::Up);
    EXPECT_EQ(ui.selected(), bl);
}

TEST_F(UiNavigation, CanvasWithNavigationOffTakesNoPart) {
    canvas.navigation = false;
    ui.navigate(NavDir::Down);
    EXPECT_EQ(ui.selected(), nullptr);
}

TEST_F(UiNavigation, OpenDropdownListIsWorkedByTheKeys) {
    Dropdown& d = uiDropdown(root, "Steer", UiPlace::at({0, 0}, {100, 40}, {300, 50}),
                             {"Accelerometer", "Buttons", "SteeringWheel"}, 1);
    ui.select(&d);
    ui.submit();
    ASSERT_TRUE(d.expanded());
    ui.navigate(NavDir::Down);
    ui.navigate(NavDir::Down);  // stops at the last row
    ui.submit();
    EXPECT_FALSE(d.expanded());
    EXPECT_EQ(d.value(), 2);
    ui.submit();
    ui.cancel();  // Escape closes without choosing
    EXPECT_FALSE(d.expanded());
    EXPECT_EQ(d.value(), 2);
}

// A dialog over a menu, each a navigation group: the dialog opens on its main button, keeps
// the arrows and the bound keys to itself, Escape is its back button, and closing it gives the
// menu back its selection. Opened by the pointer, it selects but shows no ring.
TEST_F(UiNavigation, AnOpenGroupTakesTheSelectionKeepsTheKeysAndGivesThemBack) {
    root.addComponent<NavGroup>();
    Counter bound;
    tr->keyBinding = Key::Space;
    tr->onClick.addListener("Test.TR", bound.fn());
    SceneObject& dialog = uiPanel(root, "Dialog", UiPlace::fill()).sceneObject();
    Button& yes = uiButton(dialog, "Yes", UiPlace::at({0, 0}, {400, 300}, {200, 80}), "Yes");
    Button& no = uiButton(dialog, "No", UiPlace::at({0, 0}, {700, 300}, {200, 80}), "No");
    NavGroup& nav = dialog.addComponent<NavGroup>();
    nav.firstSelected = &no;
    nav.back = &no;
    no.onClick.addListener("Test.Close", [&] { dialog.setActive(false); });
    dialog.setActive(false);

    ui.layout();  // the menu opens on its first control, before any key
    EXPECT_EQ(ui.selected(), tl);
    ui.navigate(NavDir::Right);
    EXPECT_EQ(ui.selected(), tr);
    dialog.setActive(true);
    ui.layout();
    EXPECT_EQ(ui.selected(), &no);
    EXPECT_TRUE(ui.navigationShown());
    ui.navigate(NavDir::Down);  // nothing of the dialog lies below: the menu is out of reach
    EXPECT_EQ(ui.selected(), &no);
    ui.navigate(NavDir::Left);
    EXPECT_EQ(ui.selected(), &yes);
    ui.key(Key::Space, true);  // the menu's bound key is covered by the dialog
    ui.key(Key::Space, false);
    EXPECT_EQ(bound.calls, 0);
    EXPECT_TRUE(ui.cancel());  // Escape: the back button, which closes the dialog
    ui.layout();
    EXPECT_FALSE(dialog.activeSelf());
    EXPECT_EQ(ui.selected(), tr);  // where the menu was left
    EXPECT_FALSE(ui.cancel());     // the menu has no back button

    tap({10, 10});  // the pointer is used: the next group opens with no ring
    dialog.setActive(true);
    ui.layout();
    EXPECT_EQ(ui.selected(), &yes);  // reopened where it was left
    EXPECT_FALSE(ui.navigationShown());
}

}  // namespace
}  // namespace ot::test
