// A checkpoint: a trigger volume on the course that adds seconds to the countdown each time
// the bike passes through it (no once-only guard; the seconds count in every drive type,
// only the timed ones show them).
#pragma once

#include "platform/scene/component.h"

namespace ot {

class GameManager;

class CheckPoint final : public Component {
  public:
    OT_COMPONENT(CheckPoint)

    int chechpointTime = 5;  // seconds added per pass

    void start() override;
    void onTriggerEnter(Collider& other) override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    Ref<GameManager> gameManager;  // found when the component starts
};

}  // namespace ot
