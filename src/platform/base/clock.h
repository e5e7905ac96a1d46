// The two clocks the game reads besides game time: the unscaled clock (seconds since
// the run began, advanced by the frame loop) and the wall clock (milliseconds since
// 1970-01-01 UTC). Both are injectable so headless runs and tests are deterministic.
#pragma once

#include <functional>

namespace ot {

// Wall clock in milliseconds since the epoch, with the sub-millisecond fraction.
double wallClockMs();

// Replaces the wall clock (nullptr restores the system clock).
void setWallClock(std::function<double()> clock);

// Monotonic real seconds since process start; used by the live frame loop to measure frames.
double realSeconds();

}  // namespace ot
