// Removes its short-lived object `lifeTime` seconds of game time after it starts.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class TimedObjectDestroyer : public Component {
  public:
    OT_COMPONENT(TimedObjectDestroyer)

    float lifeTime = 14;  // seconds until the object destroys itself

    void start() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    Routine lifeRoutine();
};

}  // namespace ot
