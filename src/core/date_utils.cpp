/*
 * Reads one wall clock in two units: 1999.5 ms comes back unchanged or as 1 second.
 */
#include "core/date_utils.h"

#include <cmath>

#include "platform/base/clock.h"

namespace ot {

double DateUtils::getCurSystmeTimeStamp() {
    return wallClockMs();
}

std::int64_t DateUtils::getCurSystmeTimeSeconds() {
    return static_cast<std::int64_t>(std::trunc(wallClockMs() / 1000.0));
}

}  // namespace ot
