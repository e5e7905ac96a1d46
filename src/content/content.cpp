#include "content/content.h"

#include "content/bike_template.h"
#include "content/race_interface.h"
#include "content/test_level.h"
#include "content/ui_test_scene.h"
#include "platform/scene/engine.h"

namespace ot::content {

void registerAll() {
    Engine& engine = Engine::current();
    // The start scene; the splash and loading bar come with the garage.
    engine.registerScene("Start", [](Engine& e) { e.createObject("Start"); });
    engine.registerScene("UiTest", buildUiTestScene);
    registerBikeTemplates(engine);
    registerTestLevel(engine);
    registerRaceInterface(engine);
}

}  // namespace ot::content
