#include "bike/needle.h"

namespace ot {

void Needle::SetNeedle(float) {}
void Needle::start() {}
void Needle::update() {}
void Needle::dumpFields(nlohmann::json&) const {}

}  // namespace ot
