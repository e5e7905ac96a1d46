// Marks a scene object whose renderers carry the level's baked lighting, under an id. Road
// pieces created at run time copy that lighting from it (LightmapPrefab).
//
// Baked lighting here is each renderer's `lightingScale` and `tint`: the level builder sets
// them on its scene pieces, so a piece created later looks like its scene twin.
#pragma once

#include "platform/scene/component.h"

namespace ot {

class LightmapBase : public Component {
  public:
    OT_COMPONENT(LightmapBase)

    int lightmapId = 0;  // the id run-time pieces look for

    void dumpFields(nlohmann::json& fields) const override;
};

}  // namespace ot
