// Makes a turn indicator blink while its object is shown: the lamp's renderer glows for the
// first half of every period and goes dark for the second, starting lit each time it is shown.
#pragma once

#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace ot {

class IndicatorBlink : public Component {
  public:
    OT_COMPONENT(IndicatorBlink)

    float period = 0.5f;              // seconds of one on-off cycle
    Vec4 glow{1.0f, 0.45f, 0.0f, 1};  // emissive while lit

    void onEnable() override;
    void update() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    void apply();

    float phase_ = 0;  // seconds into the current cycle
};

}  // namespace ot
