// The engine's frame: 1,000 live components on 250 objects, each with per-frame work, a
// fixed step and a late call, plus routines waiting; and a spawn/destroy churn.
#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "platform/scene/engine.h"

namespace ot {
namespace {

// Measures the engine on small components: one benchmark steps a standing scene, the other creates
// and destroys a car tree around each step. Spinner's hooks share its angle, which update writes
// to the transform. Idle overrides no hook and only adds to the component count.
struct Spinner : Component {
    OT_COMPONENT(Spinner)
    float angle = 0;
    void fixedUpdate() override { angle += 0.1f; }
    void update() override { transform().setLocalEulerAngles({0, angle, 0}); }
    // The decay keeps the angle bounded: at one fixed step per frame it levels off near 100.
    void lateUpdate() override { angle *= 0.999f; }
};

struct Idle : Component {
    OT_COMPONENT(Idle)
};

Routine blink() {
    for (;;) co_await waitSeconds(0.5f);
}

void BM_FrameWith1000Components(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 250; ++i) {
        SceneObject& o = engine.createObject("spinner");
        SceneObject& child = engine.createObject("child", &o.transform());
        o.addComponent<Spinner>();
        o.addComponent<Idle>();
        child.addComponent<Spinner>();
        Idle& idle = child.addComponent<Idle>();
        // Every tenth pair gets a routine, so 25 wait at once.
        if (i % 10 == 0) idle.startRoutine(blink());
    }
    // Warm-up precedes the allocation baseline. Ten frames are about 0.17 s, so the routines'
    // first 0.5 s wait ends later.
    for (int i = 0; i < 10; ++i) engine.step(1.0f / 60.0f);
    bench::AllocationReport allocs(state);
    for (auto _ : state) engine.step(1.0f / 60.0f);
    state.counters["components"] = static_cast<double>(engine.componentCount());
}
BENCHMARK(BM_FrameWith1000Components);

void BM_SpawnAndDestroyAnObjectTree(benchmark::State& state) {
    Engine engine;
    // One root and six parts: seven objects, seven components per iteration.
    engine.registerTemplate("car", [](Engine& e) -> SceneObject& {
        SceneObject& car = e.createObject("car");
        car.addComponent<Spinner>();
        for (int i = 0; i < 6; ++i) e.createObject("part", &car.transform()).addComponent<Idle>();
        return car;
    });
    for (auto _ : state) {
        SceneObject* car = engine.instantiate("car", {0, 0, 500}, identityQuat());
        engine.destroy(car);
        engine.step(1.0f / 60.0f);
    }
}
BENCHMARK(BM_SpawnAndDestroyAnObjectTree);

}  // namespace
}  // namespace ot
