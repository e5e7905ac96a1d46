// Removes its object once the bike has left it far enough behind: every `updateInterval`
// seconds it measures how far behind the bike (along z) the object is, and when the measure
// taken before the wait was at least `distanceToDestroy` it destroys the object. Objects
// ahead of the bike (negative distance) are never removed.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class DestroyByDistance : public Component {
  public:
    OT_COMPONENT(DestroyByDistance)

    float updateInterval = 1;       // seconds between two checks
    float distanceToDestroy = 300;  // how far behind the bike the object may fall
    float distance = 0;             // last measure: bike z - own z (positive when behind)

    void start() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    Routine checkRoutine();

    Ref<SceneObject> target;  // the bike, found at start
};

}  // namespace ot
