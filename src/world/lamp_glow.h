// Makes a lamp's housing glow with its light: every frame the renderer's emissive follows the
// light's intensity, so a flashing road-works lamp is seen to flash, not only its light pool.
#pragma once

#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace ot {

class Light;

class LampGlow : public Component {
  public:
    OT_COMPONENT(LampGlow)

    Ref<Light> light;                // the light whose intensity the glow follows
    Vec4 glow{1.0f, 0.6f, 0.1f, 1};  // emissive at intensity 1

    void lateUpdate() override;
    void dumpFields(nlohmann::json& fields) const override;
};

}  // namespace ot
