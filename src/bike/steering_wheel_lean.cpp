#include "bike/steering_wheel_lean.h"

namespace ot {

void SteeringWheelLean::start() {}
void SteeringWheelLean::update() {}
void SteeringWheelLean::dumpFields(nlohmann::json&) const {}

}  // namespace ot
