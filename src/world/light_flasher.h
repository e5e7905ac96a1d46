// Road-works lamps: two lights that take turns, `t1` seconds then `l1` on and `l2` off, `t2`
// seconds then the other way round, for as long as the object lives. In the garage scene the
// object removes itself.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class Light;

class LightFlasher : public Component {
  public:
    OT_COMPONENT(LightFlasher)

    float t1 = 0.5f;  // seconds before l1 comes on
    float t2 = 0.5f;  // seconds before l2 comes on
    Ref<Light> l1;
    Ref<Light> l2;

    void start() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    Routine flashRoutine();
};

}  // namespace ot
