// A side zone of a traffic car: a trigger volume beside the car that watches the neighbouring
// lane. Another car or the road's edge inside it marks that side as taken for the car's
// lane-change decision; leaving frees it again. Other colliders (the bike included) do not
// count.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class TrafficCar;

class AIMoveTrigger : public Component {
  public:
    OT_COMPONENT(AIMoveTrigger)

    bool isRight = false;  // watches the right lane; otherwise the left one

    void start() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    void setSide(bool free);

    Ref<TrafficCar> tCar;  // the car it reports to: the nearest on its object or a parent
};

}  // namespace ot
