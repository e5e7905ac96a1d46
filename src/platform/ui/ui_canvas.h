// The root of a UI tree: everything below a UiCanvas object is laid out on the 1280 x 720
// reference canvas and drawn over the 3D scene by the UiSystem.
//
// Canvases draw in ascending sortOrder (overlays above the heads-up display), equal orders
// in the order they were enabled; within a canvas, objects draw in hierarchy order, so a
// later sibling covers an earlier one and is hit first. A canvas inside another canvas is
// drawn as part of the outer one, in its place in the hierarchy (its sortOrder is unused).
#pragma once

#include <vector>

#include "platform/scene/component.h"

namespace ot {

class UiCanvas final : public Component {
  public:
    OT_COMPONENT(UiCanvas)

    int sortOrder = 0;
    // Whether arrow keys and the d-pad move a selection among this canvas's buttons. The
    // riding HUD turns this off so the arrow keys only steer.
    bool navigation = true;

    void onEnable() override;
    void onDisable() override;
    void dumpFields(nlohmann::json& fields) const override;

    // The enabled canvases of `engine` that sit in no other canvas, in drawing order
    // (written into `out`, which is cleared first; allocates only when it grows).
    static void rootCanvases(const Engine& engine, std::vector<UiCanvas*>& out);

  private:
    uint64_t enableSeq_ = 0;
};

}  // namespace ot
