// Gives an object created from a template the baked lighting of its twin in the scene: when it
// starts, every LightmapBase with the id `lightmapID` hands its renderers' lighting (scale and
// tint), in hierarchy order, to this object's renderers in the same order.
#pragma once

#include <vector>

#include "platform/scene/component.h"

namespace ot {

class LightmapBase;

class LightmapPrefab : public Component {
  public:
    OT_COMPONENT(LightmapPrefab)

    int lightmapID = 0;  // the id of the LightmapBase whose lighting this object copies

    // Copies the lighting of the matching scene objects onto this object's renderers.
    void UpdateLightmap();

    void start() override;
    void dumpFields(nlohmann::json& fields) const override;

  private:
    std::vector<Ref<LightmapBase>> targetLightmaps;  // every LightmapBase of the scene
};

}  // namespace ot
