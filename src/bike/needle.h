// Speedometer needle: turns about its z axis with the bike's smoothed speed, reaching maxAngle at
// maxVel and going on beyond it (there is no end stop).
#pragma once

#include "platform/scene/component.h"

namespace ot {

class BikeController;

class Needle : public Component {
  public:
    OT_COMPONENT(Needle)

    float maxAngle = 100;        // needle turn at maxVel, degrees
    float maxVel = 200;          // speed that gives maxAngle
    float xAxisDegree = 21;      // fixed tilt of the needle about x, degrees
    Vec3 rotationAxis{0, 0, 0};  // only z counts: sign and scale of the turn

    // Sets the needle for the speed `vel`.
    void SetNeedle(float vel);

    void start() override;
    void update() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    Ref<BikeController> bike;
    float speed = 0;  // smoothed speed
};

}  // namespace ot
