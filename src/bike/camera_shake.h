// Camera shake: jitters its object around its rest position by an amount that grows with the
// bike's speed, while the vibration setting is on ("Vibrate" == 3). The game manager switches it
// off on pause and back on (when the setting is on) on resume.
//
// The jitter draws from its own generator, so the camera never disturbs the run's seeded
// sequence (traffic replays the same with the shake on or off).
#pragma once

#include "platform/base/random.h"
#include "platform/scene/component.h"

namespace ot {

class BikeController;

class CameraShake : public Component {
  public:
    OT_COMPONENT(CameraShake)

    float speedMultiplier = 14000;  // the offset is at most speed / (speedMultiplier x 100)
    bool isActive = false;          // shaking on

    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    Routine findPlayer();
    Vec3 insideUnitSphere();

    float shakeDuration = 0;    // shake time left, seconds
    float shakeAmount = 0.7f;   // recomputed every frame
    float decreaseFactor = 1;   // set to 0.1 at creation
    Vec3 originalPos{0, 0, 0};  // rest local position
    Ref<BikeController> racer;  // the bike on the object tagged "Player"
    float currentSpeed = 0;
    Random jitter{0x5eed};
};

}  // namespace ot
