#include "content/bike_rider_parts.h"

namespace ot::content {

void addRiderParts(BikeParts&) {}

}  // namespace ot::content
