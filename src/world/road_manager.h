// The level's road bookkeeping: the index of the road piece template loaded last. Every road
// piece's trigger advances this one shared index, so the road repeats its sequence of pieces.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class RoadManager : public Component {
  public:
    OT_COMPONENT(RoadManager)

    int roadIndex = 0;  // index of the last road template loaded; the scene's value to begin

    void dumpFields(nlohmann::json& fields) const override;
};

}  // namespace ot
