// Wheel spinner: turns each wheel model about its own axes by direction x speed degrees every
// 1/60 s of game time (the step was tuned per frame at 60 frames a second).
#pragma once

#include <vector>

#include "platform/scene/component.h"

namespace ot {

class WheelRotator : public Component {
  public:
    OT_COMPONENT(WheelRotator)

    std::vector<Ref<SceneObject>> wheels;
    float speed = 0;
    Vec3 direction{0, 0, 0};  // axis and sense of the spin

    void update() override;
    void dumpFields(nlohmann::json& fields) const override;
};

}  // namespace ot
