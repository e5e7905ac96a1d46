// The UiTest scene: every control answers the script verbs by its object path.
#include <gtest/gtest.h>

#include "content/ui_test_scene.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_script.h"
#include "platform/ui/ui_system.h"

namespace ot::content {
namespace {

// The cases run in order on one live scene, so each starts from the state the earlier ones left.
// Controls are looked up again by path for each case, but the screen object stays the same and its
// last event is what shows that the control's handler ran.
TEST(UiTestScene, EveryControlAnswersByPath) {
    Engine engine;
    UiSystem ui(engine);
    engine.registerScene("UiTest", buildUiTestScene);
    ASSERT_TRUE(engine.loadSceneNow("UiTest"));
    engine.step(0.02f);
    UiTestScreen* screen = engine.findObjectOfType<UiTestScreen>();
    ASSERT_NE(screen, nullptr);

    // The act returns an empty text when it worked and the reason when it did not.
    struct Case {
        const char* path;
        std::function<std::string(SceneObject&)> act;
        const char* event;
    };
    // Throttle must be pressed before it is released, and Vibrate starts off, so one click turns
    // it on. Steer speed takes whole steps: 7.4 is reported as 7.
    const Case cases[] = {
        {"Canvas/Settings/Apply", uiClick, "Apply clicked"},
        {"Canvas/Pause", uiClick, "Pause clicked"},
        {"Canvas/Settings/Effects", [](SceneObject& o) { return uiSetToggle(o, false); },
         "Effects off"},
        {"Canvas/Settings/Vibrate", uiClick, "Vibrate on"},
        {"Canvas/Settings/Music", [](SceneObject& o) { return uiSetSlider(o, 0.25f); },
         "Music 0.25"},
        {"Canvas/Settings/SteerSpeed", [](SceneObject& o) { return uiSetSlider(o, 7.4f); },
         "Steer speed 7"},
        {"Canvas/Settings/Quality", [](SceneObject& o) { return uiSetDropdown(o, 2); },
         "Quality 2"},
        {"Canvas/Settings/Code", [](SceneObject& o) { return uiSetText(o, "ABC123"); },
         "Code \"ABC123\""},
        {"Canvas/Hud/Scroll", [](SceneObject& o) { return uiSetSlider(o, 0.5f); }, "Scroll 0.50"},
        {"Canvas/Hud/Throttle", uiPress, "Throttle down"},
        {"Canvas/Hud/Throttle", uiRelease, "Throttle up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SceneObject* o = engine.findByPath(c.path);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(c.act(*o), "");
        EXPECT_EQ(screen->lastEvent, c.event);
    }
    // A control that cannot be used refuses through the returned text; nothing is thrown.
    EXPECT_NE(uiClick(*engine.findByPath("Canvas/Settings/Locked")).find("not interactable"),
              std::string::npos);
    EXPECT_NE(
        uiSetSlider(*engine.findByPath("Canvas/Hud/RotationBar"), 0.5f).find("not interactable"),
        std::string::npos);
}

}  // namespace
}  // namespace ot::content
