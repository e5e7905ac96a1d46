// The benchmark mode's figures: per-frame real times, where they went, and allocations,
// summarised as median / percentiles and written as CSV.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/engine.h"

namespace ot {

class BenchmarkRecorder {
public:
    // Frames before `warmupFrames` (loading, first spawns) are left out of the figures.
    explicit BenchmarkRecorder(int warmupFrames = 60) : warmup_(warmupFrames) {}

    // Records one frame: its whole real time, the engine's profile, and the heap
    // allocations the main thread made during it.
    void frame(double frameMs, const FrameProfile& profile, uint64_t allocations);

    // Prints the summary (stdout) and writes the per-frame CSV; false if the CSV fails.
    bool report(const std::string& scene, double simulatedSeconds, double wallSeconds,
                bool headless, const std::string& csvPath) const;

private:
    struct Row {
        double frameMs, fixedMs, physicsMs, updateMs, lateMs, renderMs, endMs;
        int fixedSteps;
        uint64_t allocations;
    };
    int warmup_;
    int seen_ = 0;
    std::vector<Row> rows_;
};

// The heap allocations of the calling thread so far (0 when the binary counts none).
uint64_t threadAllocations();

}  // namespace ot
