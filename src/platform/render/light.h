// Lights: the sun (directional, the object's forward) and point lights with intensity.
#pragma once

#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace ot {

enum class LightType { Directional, Point };

class Light final : public Component {
  public:
    OT_COMPONENT(Light)
    LightType type = LightType::Point;
    Vec3 color{1, 1, 1};
    float intensity = 1.0f;
    float range = 20.0f;  // point lights: distance at which the light fades out

    ~Light() override;
    void onEnable() override;
    void onDisable() override;
    void dumpFields(nlohmann::json& fields) const override;
};

}  // namespace ot
