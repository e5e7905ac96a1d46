// The heads-up display alone at 1280 x 720 on the software rasteriser (SDL's offscreen
// driver): what a ride draws over the road each frame, on an empty scene so the canvas's
// own cost shows. The draw list is laid out as the ride's: dark see-through panels with
// figures and their shadows, the clock, the coin counter, the hint panel with four lines of
// shadowed text, and the big round touch buttons with their icons.
//
// Each iteration records the list, renders and waits for the picture. cpu_ms is the CPU
// time of every thread per frame (steady when the machine is shared). Run with LP_NUM_THREADS=2
// (and taskset -c 4,5) for the two-core figure; OT_BENCH_SHOT=file.png keeps the last frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "offscreen_window.h"
#include "platform/render/canvas2d.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene/engine.h"

namespace ot {
namespace {

using bench::processCpuMs;

// A label with the interface's dark shadow two pixels down and right.
void shadowed(Canvas2D& c, Rect r, const char* s, float size, Vec4 color, HAlign h = HAlign::Left,
              bool bold = true) {
    c.shadowedText(r, s, size, color, 0.55f, 2, h, VAlign::Middle, bold);
}

void recordRideHud(int frame) {
    Canvas2D& c = Canvas2D::current();
    const Vec4 panel{0.06f, 0.07f, 0.09f, 0.82f}, white{0.96f, 0.97f, 1, 1};
    const Vec4 grey{0.7f, 0.73f, 0.78f, 1}, touch{1, 1, 1, 0.22f};
    char buf[32];
    c.rect({24, 24, 310, 84}, panel, 18);
    std::snprintf(buf, sizeof buf, "%.1f KMH", 40 + (frame % 600) * 0.1);
    shadowed(c, {44, 24, 274, 84}, buf, 42, white);
    c.rect({24, 120, 310, 58}, panel, 18);
    c.icon({38, 130, 38, 38}, Icon::Road, grey);
    std::snprintf(buf, sizeof buf, "%d M", 65 + frame / 10);
    shadowed(c, {88, 120, 228, 58}, buf, 34, white);
    c.rect({522, 24, 236, 96}, panel, 18);
    c.icon({538, 49, 46, 46}, Icon::Clock, {0.42f, 0.93f, 0.5f, 1});
    std::snprintf(buf, sizeof buf, "%d", 60 - (frame / 60) % 60);
    shadowed(c, {592, 32, 92, 80}, buf, 64, white);
    shadowed(c, {682, 55, 14, 50}, ".", 34, white);
    std::snprintf(buf, sizeof buf, "%02d", (frame * 7) % 100);
    shadowed(c, {696, 55, 50, 50}, buf, 34, grey);
    c.rect({942, 30, 230, 62}, panel, 31);
    c.icon({952, 39, 44, 44}, Icon::Coin, {1, 0.82f, 0.2f, 1});
    std::snprintf(buf, sizeof buf, "%d", frame / 30);
    shadowed(c, {1004, 30, 148, 62}, buf, 34, white, HAlign::Right);
    c.rect({1184, 24, 72, 72}, panel, 14);
    c.icon({1198, 38, 44, 44}, Icon::Pause, {1, 1, 1, 1});
    c.rect({380, 444, 520, 150}, panel, 18);
    shadowed(c, {400, 454, 480, 36}, "HOW TO RIDE", 22, {1, 0.82f, 0.2f, 1}, HAlign::Center);
    const char* hints[] = {"Steer with the arrows, the buttons or a tilt",
                           "Pass cars close and fast for a reward",
                           "Hold a wheelie: 5 coins a second"};
    for (int i = 0; i < 3; ++i)
        shadowed(c, {400, 490.0f + i * 32, 480, 30}, hints[i], 22, white, HAlign::Center, false);
    c.rect({36, 544, 140, 140}, touch, 70);
    c.icon({58, 566, 96, 96}, Icon::ArrowDown, {1, 1, 1, 1});
    c.rect({1104, 502, 140, 182}, touch, 70);
    c.icon({1126, 545, 96, 96}, Icon::ArrowUp, {1, 1, 1, 1});
    c.rect({1118, 360, 112, 112}, {0.55f, 0.55f, 0.55f, 0.08f}, 56);
    c.icon({1140, 382, 68, 68}, Icon::Bike, {1, 1, 1, 0.6f});
    c.rect({993, 377, 95, 95}, touch, 47.5f);
    c.icon({1015, 399, 51, 51}, Icon::Horn, {1, 1, 1, 1});
}

void BM_RideHud(benchmark::State& state) {
    auto window = bench::offscreenWindow(state);
    if (!window) return;
    Engine engine;
    Renderer renderer(engine, *window);
    int frame = 0;
    auto draw = [&] {
        recordRideHud(frame++);
        engine.step(1.0f / 60);
        renderer.finish();
        window->swap();
    };
    for (int i = 0; i < 30; ++i) draw();  // shader compiles out of the way

    std::vector<double> ms;
    ms.reserve(8192);
    const double cpu0 = processCpuMs();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        draw();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    const double frames = static_cast<double>(std::max<size_t>(1, ms.size()));
    state.counters["cpu_ms"] = (processCpuMs() - cpu0) / frames;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    if (const char* shot = std::getenv("OT_BENCH_SHOT")) {
        recordRideHud(1234);  // the same picture however many frames ran
        engine.step(1.0f / 60);
        renderer.screenshot(shot);
    }
}
BENCHMARK(BM_RideHud)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
}  // namespace ot
