// The traffic spawner: keeps 500 units ahead of the bike and creates traffic cars in random
// lanes at the spacing of the traffic density schedule. The game manager stops and resumes it
// through `isActive` around a death.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class VehicleSpawner : public Component {
  public:
    OT_COMPONENT(VehicleSpawner)

    bool isActive = true;  // spawning allowed; cleared at a traffic freeze, set at a revive

    void dumpFields(nlohmann::json& fields) const override;
};

}  // namespace ot
