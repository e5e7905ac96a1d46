#include "bike/camera_lean.h"

namespace ot {

void CameraLean::start() {}
void CameraLean::update() {}
void CameraLean::dumpFields(nlohmann::json&) const {}

}  // namespace ot
