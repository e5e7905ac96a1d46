// Wheel spinner: turns each wheel model about its own axes by direction x speed degrees every
// frame (a per-frame step, not scaled by the frame time).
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
