// Camera lean: tilts its target (the camera or its pivot) into turns and lets it settle back to
// its parent's orientation. In tilt steering the added tilt scales with the device's tilt.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class BikeController;

class CameraLean : public Component {
  public:
    OT_COMPONENT(CameraLean)

    float leanValue = 0.3f;   // degrees added per 1/60 s while steering
    float leanSpeed = 3;      // rate of the return (leanSpeed / 60 of the way per 1/60 s)
    Ref<SceneObject> target;  // the object tilted

    void start() override;
    void update() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    float steerInput = 0;       // copy of the bike's steering
    Ref<BikeController> racer;  // among this object's ancestors
    float accelInput = 1;       // tilt scale
    bool isAccel = false;       // the tilt scale follows the accelerometer
};

}  // namespace ot
