#include "world/vehicle_spawner.h"

#include <nlohmann/json.hpp>

namespace ot {

void VehicleSpawner::dumpFields(nlohmann::json& fields) const {
    fields["isActive"] = isActive;
}

}  // namespace ot
