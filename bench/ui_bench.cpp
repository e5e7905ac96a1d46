// Frame cost of the UI: the UiTest screen (every kind of control, about 90 objects) laid
// out, hit-tested with the pointer moving over it, and recorded into the 2D canvas. Each
// iteration is one frame of the UI's work, with allocations per frame reported.
#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "content/ui_test_scene.h"
#include "platform/ui/ui_system.h"

namespace ot {
namespace {

void BM_UiFrame(benchmark::State& state) {
    Engine engine;
    UiSystem ui(engine);
    engine.registerScene("UiTest", content::buildUiTestScene);
    engine.loadSceneNow("UiTest");
    Canvas2D canvas;
    int i = 0;
    auto frame = [&] {
        ui.beginFrame();
        ui.pointer(Vec2(static_cast<float>(i % 1280), 400), false);
        canvas.clear();
        ui.record(canvas);
        ++i;
    };
    for (int k = 0; k < 50; ++k) frame();
    bench::AllocationReport allocs(state);
    for (auto _ : state) frame();
    state.counters["commands"] = static_cast<double>(canvas.commands().size());
    state.counters["objects"] = static_cast<double>(engine.objectCount());
}
BENCHMARK(BM_UiFrame);

}  // namespace
}  // namespace ot
