// Whole frames of the renderer at 1280 x 720, headless (SDL's offscreen driver, Mesa's
// software rasteriser): a road with 300 mesh renderers, moving traffic, street lamps, and
// the heads-up display on top.
//
// - BM_RenderFrame waits for each frame to be finished before the next (the time until the
//   picture is complete): frames per second, median and 99th-percentile frame times.
// - BM_RenderFramePipelined lets the rasteriser's threads work on one frame while the game
//   prepares the next, as a live run does: frames per second only.
// Both report cpu_ms, the CPU time of every thread per frame, which holds steady when the
// machine is shared. Run with LP_NUM_THREADS=2 (and taskset -c 0,1) for the two-core figure;
// OT_BENCH_SHOT=file.png keeps the last frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "../tests/support/demo_scene.h"
#include "offscreen_window.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace ot {
namespace {

using bench::processCpuMs;

void renderRoad(benchmark::State& state, bool waitForEachFrame) {
    auto window = bench::offscreenWindow(state);
    if (!window) return;
    Engine engine;
    Renderer renderer(engine, *window);
    demo::SceneCounts counts;
    Camera& camera = demo::buildRoadScene(engine, 12, static_cast<int>(state.range(0)), &counts);
    std::vector<Transform*> cars;
    for (SceneObject* root : engine.activeScene().roots)
        if (root->name() == "Traffic Car") cars.push_back(&root->transform());

    // Riding at 40 units/s past traffic at 25; cars the rider reaches go back ahead.
    const float dt = 1.0f / 60.0f;
    int frame = 0;
    auto ride = [&] {
        Vec3 p = camera.transform().position();
        p.z = std::fmod(p.z + 40 * dt, 200.0f);
        camera.transform().setPosition(p);
        for (Transform* t : cars) {
            Vec3 c = t->position();
            c.z += 25 * dt;
            if (c.z < p.z + 8) c.z += 500;
            if (c.z > p.z + 520) c.z -= 500;
            t->setPosition(c);
        }
        if (!std::getenv("NOHUD")) demo::recordHud(1000 + frame, 120 + frame % 40);
        engine.step(dt);
        if (waitForEachFrame) renderer.finish();
        window->swap();
        ++frame;
    };
    if (std::getenv("NOCAM")) camera.setEnabled(false);
    if (const char* hide = std::getenv("HIDE"))
        for (MeshRenderer* r : engine.findObjectsOfType<MeshRenderer>())
            if (r->sceneObject().name() == hide) r->setEnabled(false);
    if (std::getenv("NOPOINT"))
        for (Light* l : engine.findObjectsOfType<Light>())
            if (l->type == LightType::Point) l->setEnabled(false);
    for (int i = 0; i < 30; ++i) ride();  // uploads and shader compiles out of the way
    renderer.finish();

    std::vector<double> ms;
    ms.reserve(8192);
    const double cpu0 = processCpuMs();
    const auto wall0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        ride();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    renderer.finish();
    const double wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
    const double frames = static_cast<double>(std::max<size_t>(1, ms.size()));
    state.counters["cpu_ms"] = (processCpuMs() - cpu0) / frames;
    state.counters["fps"] = wallMs > 0 ? 1000.0 * frames / wallMs : 0;
    if (waitForEachFrame) {
        std::sort(ms.begin(), ms.end());
        state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
        state.counters["p99_ms"] =
            ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    }
    state.counters["renderers"] = counts.renderers;
    state.counters["drawn"] = renderer.stats().drawn;
    state.counters["triangles"] = renderer.stats().triangles;
    if (const char* shot = std::getenv("OT_BENCH_SHOT")) {
        demo::recordHud(1000 + frame, 128);
        engine.step(dt);
        renderer.screenshot(shot);
    }
}

void BM_RenderFrame(benchmark::State& state) {
    renderRoad(state, true);
}
void BM_RenderFramePipelined(benchmark::State& state) {
    renderRoad(state, false);
}
BENCHMARK(BM_RenderFrame)->Arg(118)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_RenderFramePipelined)->Arg(118)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace ot
