// An overtake: a trigger volume (normally riding on a traffic car) that rewards the first pass
// of the bike at or above `scoreSpeed`, with 5 coins in the endless drive types and with
// `awardedCheckTime` seconds in the timed ones. A slower pass counts nothing and leaves the
// trigger armed; after the rewarded pass it never rewards again.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class GameManager;

class ScoreTrigger final : public Component {
  public:
    OT_COMPONENT(ScoreTrigger)

    float awardedCheckTime = 0.25f;  // seconds per rewarded pass in the timed drive types
    float scoreSpeed = 43;           // slowest bike speed (currentSpeed) that counts

    // True after the one rewarded pass.
    bool spent() const { return entered; }

    void start() override;
    void onTriggerEnter(Collider& other) override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    Ref<GameManager> manager;  // found when the component starts
    bool entered = false;      // the one rewarded pass has happened
    int scoreTemp = 0;         // coins of the pass, always 5
};

}  // namespace ot
