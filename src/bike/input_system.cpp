#include "bike/input_system.h"

namespace ot {

void InputSystem::Steer(float) {}
void InputSystem::SteerUp() {}
void InputSystem::Throttle(bool) {}
void InputSystem::Brake(bool) {}
void InputSystem::StartWheelie() {}
void InputSystem::EndWheelie() {}
void InputSystem::Horn(bool) {}
void InputSystem::UpdateSettings() {}
void InputSystem::GetInput() {}
void InputSystem::start() {}
void InputSystem::update() {}
void InputSystem::dumpFields(nlohmann::json&) const {}
Routine InputSystem::startRoutineBody() { co_return; }

}  // namespace ot
