#include "world/traffic_car.h"

#include <nlohmann/json.hpp>

namespace ot {

void TrafficCar::dumpFields(nlohmann::json& fields) const {
    fields["isActive"] = isActive;
}

}  // namespace ot
