// The start scene's component: begins loading the garage scene as soon as it starts, and
// moves the splash's loading bar with the load's progress. The start scene is replaced when
// the load completes.
#pragma once

#include <memory>
#include <string>

#include "platform/scene/component.h"

namespace ot {

class Slider;
struct SceneLoad;

class StartScreen : public Component {
  public:
    OT_COMPONENT(StartScreen)

    std::string levelName = "Garage";  // the scene to load
    Ref<Slider> loadingBar;            // progress 0 to 100 (optional)

    void start() override;
    void update() override;

    void dumpFields(nlohmann::json& fields) const override;

  private:
    std::shared_ptr<SceneLoad> load;
};

}  // namespace ot
