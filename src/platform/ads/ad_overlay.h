// The screen side of the simulated advert network: the object "_Ads", kept across scene
// loads, whose component pumps the network once a frame (so its events reach the game on
// the main thread, in the frame) and shows the advert that is on the screen.
#pragma once

#include "platform/scene/component.h"

namespace ot::ads {

class AdOverlay : public Component {
  public:
    OT_COMPONENT(AdOverlay)

    // Makes sure the current engine has the overlay object (nothing without an engine).
    static void ensure();

    void update() override;
    void dumpFields(nlohmann::json& fields) const override;
};

}  // namespace ot::ads
