#include "bike/camera_shake.h"

namespace ot {

void CameraShake::awake() {}
void CameraShake::onEnable() {}
void CameraShake::start() {}
void CameraShake::update() {}
void CameraShake::dumpFields(nlohmann::json&) const {}
Routine CameraShake::findPlayer() { co_return; }

}  // namespace ot
