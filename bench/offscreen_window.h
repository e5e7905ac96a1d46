// What the rendering benchmarks share: a 1280 x 720 window on SDL's offscreen driver (Mesa's
// software rasteriser) without vsync, and the CPU time of the whole process, which counts the
// rasteriser's threads and holds steady when the machine is shared.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "platform/render/window.h"

namespace ot::bench {

inline double processCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Null, with the benchmark marked skipped, where no GL context can be made.
inline std::unique_ptr<Window> offscreenWindow(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions options;
    options.vsync = false;
    auto window = Window::create(options);
    if (!window) state.SkipWithError("no GL context");
    return window;
}

}  // namespace ot::bench
