// Holds a live game to a frame rate where the display does not (no vsync, or a cap below the
// display's rate), so a ride does not burn every core drawing frames nobody sees.
//
// Design decisions:
// - Deadlines advance by whole periods from the first frame, never from "now": a frame that
//   ends early waits for its own deadline, so the rate holds with no drift.
// - A frame that ends more than a period late starts the schedule again from now instead
//   of racing through the missed deadlines.
// - The wait sleeps most of the time and spins (yielding) through the last stretch, as a
//   sleep can overshoot by a scheduler tick.
// - The clock and the sleep are injectable, so tests run on a fake clock.
#pragma once

#include <functional>

namespace ot {

class FramePacer {
  public:
    using Clock = std::function<double()>;         // monotonic seconds
    using Sleep = std::function<void(double)>;     // sleeps about this many seconds
    static constexpr double kSpinSeconds = 0.002;  // the last stretch of a wait, spun

    FramePacer();  // the real clock and sleep
    FramePacer(Clock clock, Sleep sleep);

    // Frames per second to hold; 0 or less: no limit (wait() returns at once).
    void setRate(double framesPerSecond);
    double rate() const { return rate_; }

    // Called once at the end of each frame: returns at the frame's deadline.
    void wait();

  private:
    Clock clock_;
    Sleep sleep_;
    double rate_ = 0;
    double period_ = 0;
    double deadline_ = -1;  // < 0: no schedule yet
};

// The frame rate to hold for a cap setting, given the display's refresh rate (0 unknown)
// and whether the swap already waits for the display: 0 means no pacing is needed.
// cap: 0 the display's rate, a positive number that many frames a second, < 0 unlimited.
double pacedRate(int cap, int displayHz, bool vsync);

}  // namespace ot
