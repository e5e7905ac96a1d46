// The script entry points act as a player would and say why when they cannot.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/ui/toggle_group.h"
#include "platform/ui/ui_script.h"
#include "ui_fixture.h"

namespace ot::test {
namespace {

using UiScript = UiFixture;

// The script calls return an error text, which is empty on success. The cases run in order on one
// shared scene, so the values checked after the loop also show that refused calls changed nothing:
// one click, the slider at 0.25 and the dropdown at 1.
TEST_F(UiScript, RefusalsNameTheObjectAndTheReason) {
    SceneObject& pause = uiPanel(root, "Pause", UiPlace::fill()).sceneObject();
    Button& resume =
        uiButton(pause, "Resume", UiPlace::at({0.5f, 0.5f}, {0, 0}, {300, 90}), "Resume");
    Counter c;
    resume.onClick.addListener("GamePause.Resume", c.fn());
    Slider& volume = uiSlider(root, "Volume", UiPlace::at({0, 0}, {0, 0}, {300, 40}), 0, 1, 0.5f);
    Dropdown& mode =
        uiDropdown(root, "Mode", UiPlace::at({0, 0}, {0, 100}, {300, 50}), {"Auto", "Manual"});
    Text& label = uiLabel(root, "Label", UiPlace::at({0, 0}, {0, 200}, {300, 50}), "Hi");

    struct Case {
        const char* what;
        // Wrapped in a function so that each call runs inside the loop, under its own trace, and
        // not while the table is being built.
        std::function<std::string()> call;
        const char* expectedPart;  // "" for success
    };
    const Case cases[] = {
        {"click a button", [&] { return uiClick(resume.sceneObject()); }, ""},
        {"click a label", [&] { return uiClick(label.sceneObject()); },
         "'Canvas/Label' has no interactable control"},
        {"slider in range", [&] { return uiSetSlider(volume.sceneObject(), 0.25f); }, ""},
        {"slider out of range", [&] { return uiSetSlider(volume.sceneObject(), 2); },
         "slider value 2 is outside 0..1"},
        {"slider on a button", [&] { return uiSetSlider(resume.sceneObject(), 1); },
         "has no slider"},
        {"dropdown in range", [&] { return uiSetDropdown(mode.sceneObject(), 1); }, ""},
        {"dropdown out of range", [&] { return uiSetDropdown(mode.sceneObject(), 2); },
         "option 2 is outside 0..1"},
        {"toggle on a dropdown", [&] { return uiSetToggle(mode.sceneObject(), true); },
         "has no toggle"},
        {"release what is not pressed", [&] { return uiRelease(resume.sceneObject()); },
         "is not pressed"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string err = k.call();
        // Success needs an exact comparison: find() with an empty part matches any text, so an
        // unexpected error would slip through.
        if (*k.expectedPart == 0)
            EXPECT_EQ(err, "");
        else
            EXPECT_NE(err.find(k.expectedPart), std::string::npos) << err;
    }
    EXPECT_EQ(c.calls, 1);
    EXPECT_FLOAT_EQ(volume.value(), 0.25f);
    EXPECT_EQ(mode.value(), 1);

    resume.interactable = false;
    EXPECT_NE(uiClick(resume.sceneObject()).find("not interactable"), std::string::npos);
    // Made interactable again first, so that the next refusal can only come from the inactive
    // parent.
    resume.interactable = true;
    pause.setActive(false);
    // Resume itself is still switched on; hiding its parent panel is enough to refuse the click.
    // The message gives the full path of the object.
    EXPECT_EQ(uiClick(resume.sceneObject()), "object 'Canvas/Pause/Resume' is inactive");
    EXPECT_EQ(c.calls, 1);
}

// Setting a value by script goes through the same listeners as a player's action, but only when
// the value really changes. The log keeps both controls in one list, so the order of events is
// checked as well.
TEST_F(UiScript, ValuesSetByScriptCallTheControlsHandlers) {
    Toggle& music = uiToggle(root, "Music", UiPlace::at({0, 0}, {0, 0}, {300, 50}), "Music", false);
    InputField& code = uiInputField(root, "Code", UiPlace::at({0, 0}, {0, 100}, {400, 60}), "Code");
    std::vector<std::string> log;
    music.onValueChanged.addListener("Settings.ToggleMusic",
                                     [&](bool on) { log.push_back(on ? "on" : "off"); });
    code.onEndEdit.addListener("Settings.CheckCheat",
                               [&](const std::string& s) { log.push_back("end " + s); });
    EXPECT_EQ(uiSetToggle(music.sceneObject(), true), "");
    EXPECT_EQ(uiSetToggle(music.sceneObject(), true), "");  // unchanged: no event
    // A click flips the toggle, which was on, so this logs "off".
    EXPECT_EQ(uiClick(music.sceneObject()), "");
    // Sets the whole text and ends the edit in one call, so onEndEdit fires with no focus or
    // Return needed.
    EXPECT_EQ(uiSetText(code.sceneObject(), "OPENSESAME123"), "");
    EXPECT_EQ(log, (std::vector<std::string>{"on", "off", "end OPENSESAME123"}));
    EXPECT_EQ(code.text(), "OPENSESAME123");
}

// The group refuses to lose its only active toggle, and the script gets a reason back where a
// player's tap would just do nothing. The second half presses a hold button by script and checks
// that it stays held until the matching release.
TEST_F(UiScript, GroupToggleCannotBeSwitchedOffAndHoldsPressUntilRelease) {
    ToggleGroup& g = root.addComponent<ToggleGroup>();
    Toggle& a = uiToggle(root, "A", UiPlace::at({0, 0}, {0, 0}, {300, 50}), "A", true);
    a.setGroup(&g);
    EXPECT_NE(uiSetToggle(a.sceneObject(), false).find("keeps one toggle on"), std::string::npos);
    EXPECT_TRUE(a.isOn());

    PointerHandler& gas =
        uiHoldButton(root, "Gas", UiPlace::at({1, 1}, {-20, -20}, {150, 150}), Icon::ArrowUp);
    int downs = 0, ups = 0;
    gas.onPointerDown.addListener("InputSystem.OnThrottleDown", [&] { ++downs; });
    gas.onPointerUp.addListener("InputSystem.OnThrottleUp", [&] { ++ups; });
    EXPECT_EQ(uiPress(gas.sceneObject()), "");
    // A frame passes with no pointer fed to the UI, and the scripted press must survive it.
    engine.step(0.02f);
    EXPECT_TRUE(gas.held());
    EXPECT_EQ(uiRelease(gas.sceneObject()), "");
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
}

// Checks the object dump that tools and tests read: handlers appear by the label given to
// addListener, in the order they were added, next to the state of each control.
TEST_F(UiScript, DumpShowsStateAndHandlerLabels) {
    Button& resume =
        uiButton(root, "Resume", UiPlace::at({0.5f, 0.5f}, {0, 0}, {300, 90}), "Resume");
    resume.onClick.addListener("GamePause.Resume", [] {});
    resume.onClick.addListener("BaseUIComponent.PlayBtnClickAudio", [] {});
    Scrollbar& bar =
        uiScrollbar(root, "RotationBar", UiPlace::at({0, 0}, {0, 0}, {300, 30}), 0, 0.4f);
    bar.interactable = false;

    const nlohmann::json dump = engine.dumpObjects();
    // Finds one component's fields by object path and component type, and gives a null value when
    // either is not found.
    auto fieldsOf = [&](const std::string& path, const std::string& type) {
        for (const auto& o : dump)
            if (o["path"] == path)
                for (const auto& c : o["components"])
                    if (c["type"] == type) return c["fields"];
        return nlohmann::json();
    };
    const auto b = fieldsOf("Canvas/Resume", "Button");
    EXPECT_EQ(b["onClick"],
              nlohmann::json({"GamePause.Resume", "BaseUIComponent.PlayBtnClickAudio"}));
    EXPECT_EQ(b["interactable"], true);
    EXPECT_EQ(fieldsOf("Canvas/Resume/Label", "Text")["text"], "Resume");
    // The resolved canvas rectangle, not the placement: x = 640 - 150 and y = 360 - 45. JSON
    // numbers compare by value, so whole numbers match stored floats.
    EXPECT_EQ(fieldsOf("Canvas/Resume", "UiRect")["rect"], nlohmann::json({490, 315, 300, 90}));
    const auto s = fieldsOf("Canvas/RotationBar", "Scrollbar");
    // Read back as float, because 0.4f widened to double is not equal to the double 0.4.
    EXPECT_FLOAT_EQ(s["size"].get<float>(), 0.4f);
    EXPECT_EQ(s["interactable"], false);
}

}  // namespace
}  // namespace ot::test
