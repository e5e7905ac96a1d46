#include "bike/vehicle_audio.h"

namespace ot {

void VehicleAudio::ChangeGear() {}
Routine VehicleAudio::GearChanging() { co_return; }
void VehicleAudio::CalculateGearFactor() {}
void VehicleAudio::CalculateRevs() {}
float VehicleAudio::speedFraction() const { return 0; }
void VehicleAudio::start() {}
void VehicleAudio::update() {}
void VehicleAudio::dumpFields(nlohmann::json&) const {}

}  // namespace ot
