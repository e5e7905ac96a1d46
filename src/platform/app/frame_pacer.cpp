#include "platform/app/frame_pacer.h"

#include <sched.h>

#include <chrono>
#include <thread>

#include "platform/base/clock.h"

namespace ot {
namespace {
constexpr int kFallbackHz = 60;  // a display that does not say its rate
}  // namespace

FramePacer::FramePacer()
    : FramePacer(realSeconds,
                 [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }) {}

FramePacer::FramePacer(Clock clock, Sleep sleep)
    : clock_(std::move(clock)), sleep_(std::move(sleep)) {}

void FramePacer::setRate(double framesPerSecond) {
    const double rate = framesPerSecond > 0 ? framesPerSecond : 0;
    if (rate == rate_) return;
    rate_ = rate;
    period_ = rate > 0 ? 1.0 / rate : 0;
    deadline_ = -1;  // a new rate starts its own schedule
}

void FramePacer::wait() {
    if (period_ <= 0) return;
    double now = clock_();
    if (deadline_ < 0 || now > deadline_ + period_) {
        // First frame, or far behind: the next deadline is a period from here.
        deadline_ = now + period_;
    }
    if (now >= deadline_) {
        deadline_ += period_;
        return;
    }
    if (deadline_ - now > kSpinSeconds) sleep_(deadline_ - now - kSpinSeconds);
    while ((now = clock_()) < deadline_) sched_yield();
    deadline_ += period_;
}

double pacedRate(int cap, int displayHz, bool vsync) {
    if (cap < 0) return 0;
    const int display = displayHz > 0 ? displayHz : kFallbackHz;
    const int wanted = cap == 0 ? display : cap;
    // A swap that waits for the display already holds its rate (or any rate above it).
    if (vsync && wanted >= display) return 0;
    return wanted;
}

}  // namespace ot
