// Pointer presses, releases, clicks and drags reach the right control exactly once.
#include <gtest/gtest.h>

#include "platform/ui/toggle_group.h"
#include "ui_fixture.h"

namespace ot::test {
namespace {

using UiPointer = UiFixture;

// Every case runs the same path: press, one frame held over nothing, two frames held at the end
// point, release, one more frame up. Only the control under the press and the control under the
// release decide the click, so leaving A and coming back still counts. A covers x 100 to 300 and B
// covers x 400 to 600, both at y 100 to 180.
TEST_F(UiPointer, ClickNeedsPressAndReleaseOverTheSameButton) {
    Button& a = uiButton(root, "A", UiPlace::at({0, 0}, {100, 100}, {200, 80}), "A");
    Button& b = uiButton(root, "B", UiPlace::at({0, 0}, {400, 100}, {200, 80}), "B");
    Counter ca, cb;
    a.onClick.addListener("Test.A", ca.fn());
    b.onClick.addListener("Test.B", cb.fn());
    const Vec2 inA{200, 140}, inB{500, 140}, outside{900, 500};

    struct Case {
        const char* what;
        Vec2 down, up;
        int clicksA, clicksB;
    };
    const Case cases[] = {
        {"down and up on A", inA, inA, 1, 0},
        {"down on A, up on B", inA, inB, 0, 0},
        {"down outside, up on A", outside, inA, 0, 0},
        {"down on A, slide off and back", inA, inA, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The buttons and listeners are shared by all cases, so the counts start again from zero
        // each time.
        ca.calls = cb.calls = 0;
        ui.pointer(c.down, true);
        ui.pointer(outside, true);  // held over nothing for a frame
        ui.pointer(c.up, true);
        ui.pointer(c.up, true);
        ui.pointer(c.up, false);
        ui.pointer(c.up, false);  // staying up clicks nothing more
        EXPECT_EQ(ca.calls, c.clicksA);
        EXPECT_EQ(cb.calls, c.clicksB);
        // Whether or not the release clicked, the pressed state must be gone before the next case
        // begins.
        EXPECT_FALSE(a.isPressed());
    }
}

// Both buttons have the same rectangle, and Top, added later, lies above. A disabled Top must
// still take the press; otherwise a tap on a greyed-out control would set off whatever is hidden
// behind it.
TEST_F(UiPointer, NonInteractableButtonIgnoresClicksAndStillShieldsWhatIsBelow) {
    Button& below = uiButton(root, "Below", UiPlace::at({0, 0}, {100, 100}, {300, 100}), "Below");
    Button& top = uiButton(root, "Top", UiPlace::at({0, 0}, {100, 100}, {300, 100}), "Top");
    Counter cBelow, cTop;
    below.onClick.addListener("Test.Below", cBelow.fn());
    top.onClick.addListener("Test.Top", cTop.fn());
    top.interactable = false;
    tap({250, 150});
    EXPECT_EQ(cTop.calls, 0);
    EXPECT_EQ(cBelow.calls, 0);
    top.interactable = true;
    tap({250, 150});
    EXPECT_EQ(cTop.calls, 1);
}

TEST_F(UiPointer, PanelsBlockButtonsBelowAndLabelsLetPressesThrough) {
    Button& hud = uiButton(root, "Pause", UiPlace::at({0, 0}, {20, 20}, {100, 100}), "II");
    Counter c;
    hud.onClick.addListener("Test.Pause", c.fn());
    tap({70, 70});  // through its own "Label" child
    EXPECT_EQ(c.calls, 1);

    Image& overlay = uiPanel(root, "Overlay", UiPlace::fill());
    tap({70, 70});
    EXPECT_EQ(c.calls, 1);
    // With raycastTarget off the panel is still active, but presses pass through it to the button.
    overlay.raycastTarget = false;  // a decoration only
    tap({70, 70});
    EXPECT_EQ(c.calls, 2);
    // Deactivated before raycastTarget goes back on, so the last tap shows that an inactive panel
    // blocks nothing even when it is a raycast target.
    overlay.sceneObject().setActive(false);
    overlay.raycastTarget = true;
    tap({70, 70});
    EXPECT_EQ(c.calls, 3);
}

// Under and Close share the same 200 by 80 rectangle at the centre of the screen, so (640, 360)
// hits whichever is on top. The Close listener deactivates its own panel while the click is still
// being delivered, so the system has to cope with the control vanishing during its own callback.
TEST_F(UiPointer, ClickHandlerMayHideItsOwnPanel) {
    Counter under;
    uiButton(root, "Under", UiPlace::at({0.5f, 0.5f}, {0, 0}, {200, 80}), "Under")
        .onClick.addListener("Test.Under", under.fn());
    SceneObject& panel = uiPanel(root, "Panel", UiPlace::fill()).sceneObject();  // drawn above
    Button& close = uiButton(panel, "Close", UiPlace::at({0.5f, 0.5f}, {0, 0}, {200, 80}), "Close");
    close.onClick.addListener("Test.Close", [&] { panel.setActive(false); });
    tap({640, 360});
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(under.calls, 0);  // the same release does not click what was beneath
    // The panel is gone, so a fresh press and release now reach Under.
    tap({640, 360});
    EXPECT_EQ(under.calls, 1);
}

TEST_F(UiPointer, SliderFollowsTheDragClampedAndRounded) {
    // Track 400 px wide; the 36 px handle travels between x = 118 and x = 482.
    Slider& s =
        uiSlider(root, "Volume", UiPlace::at({0, 0}, {100, 100}, {400, 40}), 0, 10, 3, true);
    std::vector<float> seen;
    s.onValueChanged.addListener("Test.Volume", [&](float v) { seen.push_back(v); });
    // The handle's centre has 482 - 118 = 364 px of travel, so x = 300 gives (300 - 118) / 364 =
    // 0.5, which is 5 on the 0 to 10 range.
    ui.pointer({300, 120}, true);  // press in the middle jumps there
    EXPECT_FLOAT_EQ(s.value(), 5);
    ui.pointer({1000, 120}, true);  // past the end
    EXPECT_FLOAT_EQ(s.value(), 10);
    // The slider keeps following the pointer although y = 300 is far below its track, because the
    // press began on it.
    ui.pointer({-50, 300}, true);  // far off, still held
    EXPECT_FLOAT_EQ(s.value(), 0);
    ui.pointer({118 + 364 * 0.26f, 120}, true);  // 2.6 rounds to 3
    EXPECT_FLOAT_EQ(s.value(), 3);
    ui.pointer({118 + 364 * 0.28f, 120}, true);  // 2.8: still 3, no new event
    ui.pointer({118 + 364 * 0.28f, 120}, false);
    // One entry per change of the rounded value. The closing 3 equals the starting value but still
    // counts, since the slider was at 0 just before.
    EXPECT_EQ(seen, (std::vector<float>{5, 10, 0, 3}));

    s.wholeNumbers = false;
    // Setting from code is clamped to the range just like dragging. These changes also reach the
    // listener, but seen has already been checked.
    s.setValue(42);
    EXPECT_FLOAT_EQ(s.value(), 10);
    s.setValue(-1);
    EXPECT_FLOAT_EQ(s.value(), 0);
}

// The bar is 500 px long and a size of 0.2 makes the handle 100 px, leaving 400 px of free travel.
// The press keeps its 25 px offset into the handle, so at x = 225 the handle starts at 200 and the
// value is 200 / 400 = 0.5.
TEST_F(UiPointer, ScrollbarHandleFollowsTheGrabPoint) {
    Scrollbar& bar = uiScrollbar(root, "Bar", UiPlace::at({0, 0}, {0, 0}, {500, 40}), 0, 0.2f);
    // Handle 100 px long at the left; grab it 25 px in and move 200 px right.
    ui.pointer({25, 20}, true);
    // Grabbing the handle off its centre must not make it jump.
    EXPECT_FLOAT_EQ(bar.value(), 0);
    ui.pointer({225, 20}, true);
    EXPECT_FLOAT_EQ(bar.value(), 0.5f);  // handle at 200 of 400 free px
    // The position that comes with the release is still applied, clamped to the end of the track.
    ui.pointer({2000, 20}, false);
    EXPECT_FLOAT_EQ(bar.value(), 1);
    bar.setSize(1.5f);
    EXPECT_FLOAT_EQ(bar.size(), 1);
}

TEST_F(UiPointer, DropdownOpensAListAndARowChooses) {
    Dropdown& d = uiDropdown(root, "Quality", UiPlace::at({0, 0}, {100, 100}, {300, 50}),
                             {"Low", "Medium", "High"}, 0);
    std::vector<int> seen;
    d.onValueChanged.addListener("Test.Quality", [&](int v) { seen.push_back(v); });
    tap(d.sceneObject());
    ASSERT_TRUE(d.expanded());
    // Rows count from 0, so this is "High".
    const Rect row2 = ui.listRowRect(2);
    EXPECT_GT(row2.y, 150);  // below the drop-down
    tap({row2.x + 20, row2.y + 10});
    EXPECT_FALSE(d.expanded());
    EXPECT_EQ(d.value(), 2);
    EXPECT_EQ(d.captionText(), "High");

    // A press outside the list closes it and chooses nothing; nothing below is clicked.
    Counter c;
    // Behind covers x 1170 to 1270 and y 610 to 710, so the tap at (1220, 660) lands on its
    // centre. The open list has to use up that press.
    uiButton(root, "Behind", UiPlace::at({1, 1}, {-10, -10}, {100, 100}), "B")
        .onClick.addListener("Test.Behind", c.fn());
    tap(d.sceneObject());
    ASSERT_TRUE(d.expanded());
    tap({1220, 660});
    EXPECT_FALSE(d.expanded());
    EXPECT_EQ(c.calls, 0);
    d.setValue(2);  // unchanged: no event
    d.setValue(9);  // clamps to the last option, unchanged
    // Only the row tap changed the value: 9 clamps to 2, which is already set.
    EXPECT_EQ(seen, (std::vector<int>{2}));
}

// Follows a group through taps, changes from code and allowSwitchOff. Turning one member on turns
// the previous one off, whichever way the change came.
TEST_F(UiPointer, ToggleGroupKeepsExactlyOneOn) {
    ToggleGroup& group = root.addComponent<ToggleGroup>();
    Toggle& a = uiToggle(root, "A", UiPlace::at({0, 0}, {0, 0}, {300, 50}), "A", true);
    Toggle& b = uiToggle(root, "B", UiPlace::at({0, 0}, {0, 100}, {300, 50}), "B", false);
    Toggle& c = uiToggle(root, "C", UiPlace::at({0, 0}, {0, 200}, {300, 50}), "C", false);
    for (Toggle* t : {&a, &b, &c}) t->setGroup(&group);
    std::vector<std::string> changes;
    // Each listener needs its own std::string copy of the name, because a plain char pointer could
    // not be joined to "+" or "-" with the + operator.
    for (auto [t, name] : {std::pair{&a, "a"}, {&b, "b"}, {&c, "c"}})
        t->onValueChanged.addListener("Test.Changed",
                                      [&changes, name = std::string(name)](bool on) {
                                          changes.push_back(name + (on ? "+" : "-"));
                                      });

    tap(b.sceneObject());
    // The old toggle reports off before the new one reports on.
    EXPECT_EQ(changes, (std::vector<std::string>{"a-", "b+"}));
    EXPECT_EQ(group.activeToggle(), &b);
    tap(b.sceneObject());  // the last one on stays on
    EXPECT_TRUE(b.isOn());
    c.setIsOn(true);  // set from code, same rule
    EXPECT_FALSE(b.isOn());
    group.allowSwitchOff = true;
    // With allowSwitchOff set, tapping the toggle that is on turns it off, and the group has no
    // active toggle.
    tap(c.sceneObject());
    EXPECT_EQ(group.activeToggle(), nullptr);
}

// The button spans x 40 to 200 and y 520 to 680, so (900, 100) is far outside it. Repeated down
// frames report one press, and the release goes to the handler that took the press, not to
// whatever is under the pointer.
TEST_F(UiPointer, PointerHandlerReportsDownAndUpWhereverReleased) {
    PointerHandler& h = uiHoldButton(root, "SteerLeft", UiPlace::at({0, 1}, {40, -40}, {160, 160}),
                                     Icon::ArrowLeft);
    int downs = 0, ups = 0;
    h.onPointerDown.addListener("Test.Down", [&] { ++downs; });
    h.onPointerUp.addListener("Test.Up", [&] { ++ups; });
    const Vec2 at = centreOf(h.sceneObject());
    ui.pointer(at, true);
    ui.pointer(at, true);
    EXPECT_TRUE(h.held());
    ui.pointer({900, 100}, true);  // the finger slides off: still held
    EXPECT_TRUE(h.held());
    ui.pointer({900, 100}, false);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_FALSE(h.held());
}

TEST_F(UiPointer, HoldButtonHiddenWhileHeldLetsGoOnTheNextFrame) {
    PointerHandler& h =
        uiHoldButton(root, "Throttle", UiPlace::at({1, 1}, {-40, -40}, {160, 160}), Icon::ArrowUp);
    int ups = 0;
    h.onPointerUp.addListener("Test.Up", [&] { ++ups; });
    ui.pointer(centreOf(h.sceneObject()), true);
    h.sceneObject().setActive(false);  // the controls hide after a crash
    // No pointer call is made here: the engine step alone must notice that the held button is
    // inactive and report the release.
    engine.step(0.02f);
    EXPECT_EQ(ups, 1);
    EXPECT_FALSE(h.held());
    // Shown again before the finger lifts, so the late release happens right over the button and
    // must still not report a second up.
    h.sceneObject().setActive(true);
    ui.pointer(centreOf(h.sceneObject()), false);  // the late release changes nothing
    EXPECT_EQ(ups, 1);
}

// A key hold and a pointer hold are tracked separately, so steering by key never lets go of the
// throttle under the finger. The result of ui.key tells whether a control took the key.
TEST_F(UiPointer, KeyBindingHoldsAButtonWhileThePointerHoldsAnother) {
    PointerHandler& left = uiHoldButton(root, "Left", UiPlace::at({0, 1}, {40, -40}, {160, 160}),
                                        Icon::ArrowLeft, Key::LeftArrow);
    PointerHandler& gas =
        uiHoldButton(root, "Gas", UiPlace::at({1, 1}, {-40, -40}, {160, 160}), Icon::ArrowUp);
    ui.pointer(centreOf(gas.sceneObject()), true);
    EXPECT_TRUE(ui.key(Key::LeftArrow, true));
    EXPECT_TRUE(left.held());
    EXPECT_TRUE(gas.held());
    EXPECT_TRUE(ui.key(Key::LeftArrow, false));
    EXPECT_FALSE(left.held());
    EXPECT_TRUE(gas.held());
    EXPECT_FALSE(ui.key(Key::RightArrow, true));  // bound to nothing
}

TEST_F(UiPointer, InputFieldTakesTypingUntilReturn) {
    InputField& f =
        uiInputField(root, "Code", UiPlace::at({0.5f, 0.5f}, {0, 0}, {400, 60}), "Code");
    std::vector<std::string> ended;
    f.onEndEdit.addListener("Test.EndEdit", [&](const std::string& s) { ended.push_back(s); });
    tap(f.sceneObject());
    ASSERT_TRUE(f.isFocused());
    // The third argument is shift, which gives the capital A. The 7 is then removed by Backspace,
    // leaving "Ab9".
    ui.key(Key::A, true, true);
    ui.key(Key::B, true);
    ui.key(Key::Num7, true);
    ui.key(Key::Backspace, true);
    ui.key(Key::Num9, true);
    ui.key(Key::Return, true);
    EXPECT_FALSE(f.isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Ab9"}));

    // Focusing the field again keeps its text, so the new characters are appended to "Ab9".
    tap(f.sceneObject());
    ui.textInput("xy");
    ui.key(Key::Z, true);  // with text events from the window, keys no longer type
    tap({10, 10});         // a press elsewhere ends the edit
    EXPECT_EQ(ended, (std::vector<std::string>{"Ab9", "Ab9xy"}));
}

}  // namespace
}  // namespace ot::test
