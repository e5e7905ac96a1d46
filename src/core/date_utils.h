// The wall clock as the game reads it: it keeps running while the game's time scale is 0,
// which is why the revive offer is timed with it. Reads ot::wallClockMs(), so tests and
// headless runs can inject the clock.
#pragma once

#include <cstdint>

namespace ot {

class DateUtils {
  public:
    // Milliseconds since 1970-01-01 00:00:00 UTC, with the sub-millisecond fraction.
    static double getCurSystmeTimeStamp();
    // Whole seconds since the epoch, the fraction cut off towards zero. 64-bit, so it stays
    // right past January 2038.
    static std::int64_t getCurSystmeTimeSeconds();
};

}  // namespace ot
