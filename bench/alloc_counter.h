// Counts heap allocations made by the whole benchmark binary, so a benchmark can report how
// many allocations one iteration makes (the frame path must make none).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace ot::bench {

std::uint64_t allocationCount();

// Reports allocations per iteration as the counter "allocs" of STATE. Construct it right
// before the timed loop.
class AllocationReport {
  public:
    explicit AllocationReport(benchmark::State& state) : state_(state), start_(allocationCount()) {}
    ~AllocationReport() {
        state_.counters["allocs"] = benchmark::Counter(
            static_cast<double>(allocationCount() - start_), benchmark::Counter::kAvgIterations);
    }

  private:
    benchmark::State& state_;
    std::uint64_t start_;
};

}  // namespace ot::bench
