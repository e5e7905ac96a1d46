// "Watch replay": the result screen's button plays the ride just ended again, the garage's
// plays the best ride kept, each from its start in a viewer of its own (replay_viewer.h).
// The button changes nothing in the running game, so a ride that pressed it replays the same.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class WatchReplay : public Component {
  public:
    OT_COMPONENT(WatchReplay)

    bool best = false;  // the best ride kept, not the last

    void OnBtnWatch();

    void dumpFields(nlohmann::json& fields) const override;
};

}  // namespace ot
