/*
 * Gathers one row of timings and an allocation count per frame, then reduces them to a console
 * summary and a CSV. The frame loop calls frame() after each engine step and report() once after
 * the loop; rows stay in memory until then, so no file is written while frames are being timed.
 */
#include "platform/app/benchmark.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

// Weak, so the program links even when nothing defines this symbol; its address is then null,
// which is why threadAllocations() tests it before calling.
extern "C" uint64_t ot_thread_allocations() __attribute__((weak));

namespace ot {

uint64_t threadAllocations() { return ot_thread_allocations ? ot_thread_allocations() : 0; }

void BenchmarkRecorder::frame(double frameMs, const FrameProfile& p, uint64_t allocations) {
    // The count is compared before it is incremented: with a warm-up of 60, calls 1 to 60 are
    // dropped and call 61 is the first stored.
    if (seen_++ < warmup_) return;
    rows_.push_back(Row{frameMs, p.fixedMs, p.physicsMs, p.updateMs, p.lateMs, p.renderMs,
                        p.endMs, p.fixedSteps, allocations});
}

namespace {

struct Summary {
    double median = 0, p99 = 0, p1 = 0, max = 0, mean = 0;
};

Summary summary(std::vector<double> v) {
    Summary s;
    // Without rows every figure stays 0; going on would wrap size() - 1 below and read back() of
    // an empty vector.
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    // Nearest rank in the sorted values, without interpolation: for 100 values, q = 0.99 gives
    // 98.01 + 0.5, cut to index 98.
    auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))]; };
    s.median = at(0.5);
    s.p99 = at(0.99);
    s.p1 = at(0.01);
    s.max = v.back();
    double sum = 0;
    for (double x : v) sum += x;
    s.mean = sum / static_cast<double>(v.size());
    return s;
}

}  // namespace

bool BenchmarkRecorder::report(const std::string& scene, double simulatedSeconds,
                               double wallSeconds, bool headless,
                               const std::string& csvPath) const {
    // Each column is copied and sorted on its own, so the p99 of two columns may come from
    // different frames.
    auto column = [&](auto member) {
        std::vector<double> v;
        v.reserve(rows_.size());
        for (const Row& r : rows_) v.push_back(static_cast<double>(r.*member));
        return summary(std::move(v));
    };
    Summary frame = column(&Row::frameMs);
    Summary physics = column(&Row::physicsMs);
    Summary fixed = column(&Row::fixedMs);
    Summary logic = column(&Row::updateMs);
    Summary render = column(&Row::renderMs);
    Summary allocs = column(&Row::allocations);
    std::printf("benchmark: %s, %s, %zu measured frames, %.1f s simulated in %.2f s\n",
                scene.c_str(), headless ? "headless" : "rendered", rows_.size(), simulatedSeconds,
                wallSeconds);
    // Rates are inverted frame times, so the low rate comes from the high percentile: a p99 of 20
    // ms prints 50.
    std::printf("  frames per second: typical (median) %.0f, steady (1%% low) %.0f, mean %.0f\n",
                frame.median > 0 ? 1000.0 / frame.median : 0.0,
                frame.p99 > 0 ? 1000.0 / frame.p99 : 0.0, frame.mean > 0 ? 1000.0 / frame.mean : 0.0);
    std::printf("  frame time ms: median %.3f, p99 %.3f, max %.3f\n", frame.median, frame.p99,
                frame.max);
    std::printf("  physics tick ms/frame: median %.3f, p99 %.3f (fixed step total median %.3f)\n",
                physics.median, physics.p99, fixed.median);
    std::printf("  game logic ms/frame: median %.3f, p99 %.3f\n", logic.median, logic.p99);
    std::printf("  render ms/frame: median %.3f, p99 %.3f\n", render.median, render.p99);
    std::printf("  heap allocations per frame: median %.0f, mean %.2f, p99 %.0f, max %.0f\n",
                allocs.median, allocs.mean, allocs.p99, allocs.max);
    if (wallSeconds > 0)
        std::printf("  simulation speed: %.0f x real time\n", simulatedSeconds / wallSeconds);
    if (csvPath.empty()) return true;
    std::ofstream out(csvPath, std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "overtake: cannot write the benchmark CSV to %s\n", csvPath.c_str());
        return false;
    }
    out << "frame,frame_ms,fixed_ms,physics_ms,update_ms,late_ms,render_ms,end_ms,fixed_steps,"
           "allocations\n";
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_[i];
        // Restores the 1-based frame number: row 0 after a warm-up of 60 is frame 61.
        out << i + static_cast<size_t>(warmup_) + 1 << ',' << r.frameMs << ',' << r.fixedMs << ','
            << r.physicsMs << ',' << r.updateMs << ',' << r.lateMs << ',' << r.renderMs << ','
            << r.endMs << ',' << r.fixedSteps << ',' << r.allocations << '\n';
    }
    return bool(out);
}

}  // namespace ot
