// A rising label: moves its object up at `value` units a second of game time, and starts
// again from where it was placed each time it is shown, so a label switched off and on for
// a new award rises afresh.
#pragma once

#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace ot {

class ScoreAnimation : public Component {
  public:
    OT_COMPONENT(ScoreAnimation)

    float value = 0;  // rising speed, units a second (pixels on a canvas)

    void awake() override;
    void onEnable() override;
    void update() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    Vec3 placed{0, 0, 0};  // local position the builder gave it
};

}  // namespace ot
