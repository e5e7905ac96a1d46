// The garage camera: circles the bike stand at a fixed distance, turning by itself a few
// degrees every 1/60 s, or following the pointer while dragging is allowed and the automatic
// turn is off. Runs after every per-frame callback so it sees the stand where it ended up.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class MouseOrbit : public Component {
  public:
    OT_COMPONENT(MouseOrbit)

    Ref<SceneObject> target;   // the point circled
    float distance = 10.0f;    // from the target
    float xSpeed = 250.0f;     // horizontal drag sensitivity
    float ySpeed = 120.0f;     // vertical drag sensitivity
    float yMinLimit = -20.0f;  // lowest pitch, degrees
    float yMaxLimit = 80.0f;   // highest pitch, degrees
    float rotatespeed = 5.0f;  // automatic yaw step, degrees per 1/60 s
    bool canDrag = false;      // dragging allowed

    void start() override;
    void lateUpdate() override;

    // Wraps a full turn either way once, then clamps to [min, max].
    static float ClampAngle(float angle, float min, float max);
    void SetCanDrag(bool state) { canDrag = state; }

    float yaw() const { return x; }
    float pitch() const { return y; }
    void dumpFields(nlohmann::json& fields) const override;

  private:
    float x = 0;             // current yaw, degrees
    float y = 0;             // current pitch, degrees
    bool AutoRotate = true;  // nothing in the game turns it off
};

}  // namespace ot
