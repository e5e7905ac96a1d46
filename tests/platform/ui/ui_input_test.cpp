// The UI driven through Input as the app drives it: the engine's input phase feeds the
// pointer, keys and gamepad to the UiSystem.
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "ui_fixture.h"

namespace ot::test {
namespace {

// Feeds raw pointer, key and gamepad state to Input and then steps the engine in 0.02 s frames, so
// the UiSystem reacts during a step and not at the feed call. A fed state stays in force until the
// opposite one is fed, which is how the tests hold a key or a finger across frames. Expectations
// therefore come after a call to frame().
class UiThroughInput : public ::testing::Test {
  protected:
    Engine engine;
    Input input{engine};
    // Members are built in declaration order, so this initialiser must stay between input and ui;
    // a constructor body would run only after ui exists.
    bool inputFirst = (engine.addSystem(&input), true);  // Input's phase runs before the UI's
    UiSystem ui{engine};
    SceneObject& root = uiCanvas(engine, "Canvas").sceneObject();

    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine.step(0.02f);
    }
    // Press and release get a frame each, so two calls in a row count as two separate presses and
    // neither lasts long enough to repeat.
    void pressKey(Key k) {
        input.feedKey(k, true);
        frame();
        input.feedKey(k, false);
        frame();
    }
};

TEST_F(UiThroughInput, TapAcrossFramesClicksOnce) {
    Button& b = uiButton(root, "Go", UiPlace::at({0.5f, 0.5f}, {0, 0}, {300, 100}), "Go");
    Counter c;
    b.onClick.addListener("Test.Go", c.fn());
    input.feedPointer({640, 360}, true);
    frame(3);
    EXPECT_TRUE(b.isPressed());
    input.feedPointer({640, 360}, false);
    frame(3);
    EXPECT_EQ(c.calls, 1);
}

TEST_F(UiThroughInput, ArrowsNavigateHeldArrowsRepeatAndReturnClicks) {
    std::vector<Button*> column;
    for (int i = 0; i < 5; ++i)
        column.push_back(&uiButton(root, std::string(1, static_cast<char>('0' + i)),
                                   UiPlace::at({0.5f, 0}, {0, 40.0f + 120 * i}, {300, 90}), "B"));
    Counter c;
    column[1]->onClick.addListener("Test.B1", c.fn());
    pressKey(Key::DownArrow);  // selects the first
    pressKey(Key::DownArrow);
    EXPECT_EQ(ui.selected(), column[1]);
    pressKey(Key::Return);
    EXPECT_EQ(c.calls, 1);

    // The selection is on column[1] here. The press itself moves it to column[2], and the one
    // repeat to column[3].
    input.feedKey(Key::DownArrow, true);
    frame(20);  // 0.4 s: not yet repeating
    EXPECT_EQ(ui.selected(), column[2]);
    frame(5);  // 0.5 s: repeated once past the delay
    EXPECT_EQ(ui.selected(), column[3]);
    input.feedKey(Key::DownArrow, false);
    frame();

    input.feedGamepadButton(GamepadButton::DpadUp, true);
    frame();
    input.feedGamepadButton(GamepadButton::DpadUp, false);
    frame();
    EXPECT_EQ(ui.selected(), column[2]);
}

TEST_F(UiThroughInput, ReturnEndingAnEditDoesNotAlsoClickTheSelection) {
    Button& b = uiButton(root, "Apply", UiPlace::at({0.5f, 0}, {0, 40}, {300, 90}), "Apply");
    InputField& f = uiInputField(root, "Code", UiPlace::at({0.5f, 0}, {0, 300}, {400, 60}), "Code");
    Counter clicks;
    b.onClick.addListener("Test.Apply", clicks.fn());
    std::string ended;
    f.onEndEdit.addListener("Test.End", [&](const std::string& s) { ended = s; });
    ui.select(&b);
    f.click();
    pressKey(Key::LeftShift);
    input.feedKey(Key::LeftShift, true);
    pressKey(Key::Q);
    input.feedKey(Key::LeftShift, false);
    // Shift was released above, so this types the digit 1 and not its shifted sign.
    pressKey(Key::Num1);
    pressKey(Key::Return);
    EXPECT_EQ(ended, "Q1");
    EXPECT_EQ(clicks.calls, 0);
}

TEST_F(UiThroughInput, BoundArrowKeyHoldsTheSteerButtonInsteadOfNavigating) {
    PointerHandler& left =
        uiHoldButton(root, "SteerLeft", UiPlace::at({0, 1}, {40, -40}, {160, 160}), Icon::ArrowLeft,
                     Key::LeftArrow);
    uiButton(root, "Pause", UiPlace::at({1, 0}, {-20, 20}, {90, 90}), "II");
    input.feedKey(Key::LeftArrow, true);
    // 0.8 s is well past the point where a held arrow repeats, so neither the press nor a repeat
    // may select Pause.
    frame(40);
    EXPECT_TRUE(left.held());
    EXPECT_EQ(ui.selected(), nullptr);
    input.feedKey(Key::LeftArrow, false);
    frame();
    EXPECT_FALSE(left.held());
}

}  // namespace
}  // namespace ot::test
