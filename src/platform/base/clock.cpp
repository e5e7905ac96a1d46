/*
 * Serves wall time from a replaceable function and elapsed time from a steady clock, which the
 * replacement does not touch.
 */
#include "platform/base/clock.h"

#include <chrono>

namespace ot {
namespace {
std::function<double()>& injected() {
    static std::function<double()> clock;
    return clock;
}
// Set during static initialisation, so realSeconds() counts from program start, not from its first
// call.
const auto g_start = std::chrono::steady_clock::now();
}  // namespace

double wallClockMs() {
    if (auto& clock = injected()) return clock();
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(now).count();
}

void setWallClock(std::function<double()> clock) { injected() = std::move(clock); }

double realSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count();
}

}  // namespace ot
