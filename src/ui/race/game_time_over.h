// The time-over panel: shown when the countdown runs out, while the bike coasts to a stop,
// then it hands over to the revive offer. It is timed in real time, not game time, so it runs
// out whatever the time scale: as long as 5 / fixed step frames at 60 a second (250 frames at
// 0.02 s: 4.2 s), at any frame rate.
#pragma once

#include <functional>

#include "platform/scene/component.h"

namespace ot {

class GameTimeOver : public Component {
  public:
    OT_COMPONENT(GameTimeOver)

    using TimeOverCallBack = std::function<void()>;

    // Shows the panel from the start; CB runs when it closes.
    void Show(TimeOverCallBack cb);
    // Hides the panel, then runs the stored callback, if any.
    void ShowGameRevive();
    // Hides the panel without the hand-over (the ride ended another way meanwhile).
    void Cancel();

    void update() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    float timeCount = 0;  // progress, 0 to 1
    TimeOverCallBack timeOverCallBack;
};

}  // namespace ot
