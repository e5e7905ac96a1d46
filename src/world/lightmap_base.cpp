/*
 * Reports the marker's id in the field dump.
 */
#include "world/lightmap_base.h"

#include <nlohmann/json.hpp>

namespace ot {

void LightmapBase::dumpFields(nlohmann::json& f) const {
    f["lightmapId"] = lightmapId;
}

}  // namespace ot
