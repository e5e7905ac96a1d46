// The bike's crash rule: decides whether touching the road's edge or a traffic car kills the
// rider or only bounces the bike sideways. Two different speeds meet the one threshold: the
// collision's relative speed for the road, the bike's forward speed for a car. A car that was
// hit stops driving by itself either way.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/scene/component.h"

namespace ot {

class AudioSource;
class GameManager;

class CollisionController : public Component {
  public:
    OT_COMPONENT(CollisionController)

    AudioClipPtr collisionSound;  // played on every road or traffic collision
    float deadVelocity = 30;      // death threshold, world units per second

    void start() override;
    void onCollisionEnter(const Collision& collision) override;
    void onCollisionStay(const Collision& collision) override;
    void onCollisionExit(const Collision& collision) override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    void bounce();  // reverses the bike's sideways velocity
    void stopSpinning(const Collision& collision);
    void playCollisionSound();

    Ref<AudioSource> collisionSource;  // created when the component starts
    Ref<GameManager> manager;          // found when the component starts
};

}  // namespace ot
