/*
 * Writes the road index that the triggers share to the dump.
 */
#include "world/road_manager.h"

#include <nlohmann/json.hpp>

namespace ot {

void RoadManager::dumpFields(nlohmann::json& f) const {
    f["roadIndex"] = roadIndex;
}

}  // namespace ot
