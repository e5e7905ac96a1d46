#include "bike/wheelie.h"

namespace ot {

void Wheelie::WheelieBegin() {}
void Wheelie::WheelieEnd() {}
void Wheelie::CheckWheelie() {}
Routine Wheelie::test() { co_return; }
float Wheelie::tiltAngle(Quat) { return 0; }
void Wheelie::start() {}
void Wheelie::update() {}
void Wheelie::dumpFields(nlohmann::json&) const {}

}  // namespace ot
