/*
 * Runs the registration functions of the game's scenes and templates one after another on the
 * current engine, which must therefore exist before the call; the UI test scene is registered here
 * directly, by name and builder.
 */
#include "content/content.h"

#include "content/bike_template.h"
#include "content/garage/garage_scene.h"
#include "content/garage/start_scene.h"
#include "content/levels.h"
#include "content/race_interface.h"
#include "content/road_pieces.h"
#include "content/test_level.h"
#include "content/traffic_cars.h"
#include "content/ui_test_scene.h"
#include "platform/scene/engine.h"

namespace ot::content {

void registerAll() {
    Engine& engine = Engine::current();
    registerStartScene(engine);
    registerGarageScene(engine);
    engine.registerScene("UiTest", buildUiTestScene);
    registerBikeTemplates(engine);
    registerTestLevel(engine);
    registerRaceInterface(engine);
    registerTrafficCars(engine);
    registerRoadPieces(engine);
    registerLevels(engine);
}

}  // namespace ot::content
