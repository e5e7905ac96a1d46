// The root of a level scene: when it starts it creates the race interface and the spawn point
// of the rider's bike, each at the pose stored in its template.
#pragma once

#include <string>

#include "platform/scene/component.h"

namespace ot {

class LevelRoot final : public Component {
  public:
    OT_COMPONENT(LevelRoot)

    std::string gameRootUI;  // template of the race interface; skipped while none is registered
    std::string spawnPoint;  // template of the spawn point (it creates the bike)

    void start() override;
    void dumpFields(nlohmann::json& fields) const override;
};

}  // namespace ot
