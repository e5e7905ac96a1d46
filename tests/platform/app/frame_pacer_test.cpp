// The frame pacer on a fake clock: the rate it holds over many frames, what a hitch does to
// the frames after it, and when a cap needs pacing at all.
#include <gtest/gtest.h>

#include <vector>

#include "platform/app/frame_pacer.h"

namespace ot {
namespace {

// A clock that moves only when slept on or worked on, plus a little per read (the spin).
struct FakeTime {
    double now = 100.0;
    FramePacer pacer{[this] { return now += 1e-6; }, [this](double s) { now += s; }};
    // A frame of WORK seconds, then the wait; the time at which the frame was let go.
    double frame(double work) {
        now += work;
        pacer.wait();
        return now;
    }
};

TEST(FramePacer, HoldsTheRateWithoutDrift) {
    for (double work : {0.0, 0.004, 0.0166}) {
        SCOPED_TRACE(work);
        FakeTime t;
        t.pacer.setRate(60);
        const double first = t.frame(work);
        double last = first;
        for (int i = 0; i < 600; ++i) last = t.frame(work);
        // 600 periods later, to within the spin's last read: no error piles up.
        EXPECT_NEAR(last - first, 600 / 60.0, 1e-4);
    }
}

TEST(FramePacer, AHitchIsNotMadeUpWithABurst) {
    FakeTime t;
    t.pacer.setRate(50);
    for (int i = 0; i < 5; ++i) t.frame(0.001);
    const double hitchEnd = t.frame(0.2);  // ten periods late
    std::vector<double> gaps;
    double at = hitchEnd;
    for (int i = 0; i < 4; ++i) {
        const double next = t.frame(0.001);
        gaps.push_back(next - at);
        at = next;
    }
    for (double gap : gaps) EXPECT_NEAR(gap, 0.02, 1e-4);
}

TEST(FramePacer, NoRateMeansNoWait) {
    FakeTime t;
    t.pacer.setRate(0);
    const double before = t.now;
    t.frame(0.001);
    EXPECT_NEAR(t.now - before, 0.001, 1e-5);
}

TEST(FramePacer, PacingIsNeededWhereTheSwapDoesNotHoldTheRate) {
    struct Case {
        int cap, displayHz;
        bool vsync;
        double rate;
    };
    const Case cases[] = {
        {0, 60, true, 0},   {0, 60, false, 60},  {0, 144, false, 144}, {0, 0, false, 60},
        {30, 60, true, 30}, {30, 60, false, 30}, {120, 60, true, 0},   {120, 60, false, 120},
        {-1, 60, false, 0}, {-1, 60, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pacedRate(c.cap, c.displayHz, c.vsync), c.rate)
            << c.cap << " fps, " << c.displayHz << " Hz, vsync " << c.vsync;
}

}  // namespace
}  // namespace ot
