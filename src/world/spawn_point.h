// Where the rider's bike appears: at its creation it reads the chosen bike ("CurrentBike") and
// creates that bike's template at its own world position and rotation.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/component.h"

namespace ot {

class SpawnPoint final : public Component {
  public:
    OT_COMPONENT(SpawnPoint)

    std::vector<std::string> cars;  // one bike template per bike index

    void awake() override;
    void dumpFields(nlohmann::json& fields) const override;
};

}  // namespace ot
