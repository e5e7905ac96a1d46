// The difficulty panel: stores the chosen difficulty and the realistic-control option, and
// can load a level scene by name. Nothing else reads what it stores, and the index of the
// scene it loads ("LevelID") is never written, so it always loads the first name.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/component.h"

namespace ot {

class Toggle;

class GameMode : public Component {
  public:
    OT_COMPONENT(GameMode)

    Ref<SceneObject> loading;             // shown while a level scene loads
    std::vector<std::string> levelNames;  // scene names, indexed by the stored "LevelID"
    Ref<Toggle> realisticControl;         // the realistic-control option

    void start() override;

    // Stores the difficulty and starts loading the level scene.
    void SelectDifficulty(int level);
    // The toggle's change handler: the state is stored at the end of the frame.
    void SetRealisticControl();

    void dumpFields(nlohmann::json& fields) const override;

  private:
    Routine save_Control();
};

}  // namespace ot
