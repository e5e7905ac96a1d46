// A traffic car: drives itself along its lane. The game manager freezes and releases it
// through `isActive`; a collision with the bike switches the whole component off.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class TrafficCar : public Component {
  public:
    OT_COMPONENT(TrafficCar)

    bool isActive = true;  // the car drives; cleared at a traffic freeze, set at a revive

    void dumpFields(nlohmann::json& fields) const override;
};

}  // namespace ot
