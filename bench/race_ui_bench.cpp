// Frame cost of the race interface while riding: the heads-up display's speed and distance
// labels, the countdown clock, award pop-ups and the wheelie counter refreshed every frame,
// with the UI laid out and recorded into the frame's draw list. Each iteration is one engine
// frame; "allocs" must stay 0 in steady riding.
#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "content/race_interface.h"
#include "core/constants.h"
#include "core/notification_center.h"
#include "platform/input/input.h"
#include "platform/render/canvas2d.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_system.h"
#include "ride/game_manager.h"

namespace {

using Event = ot::Constants::EventName;

void BM_RaceInterfaceFrame(benchmark::State& state) {
    ot::Engine engine;
    ot::Input input(engine);
    engine.addSystem(&input);
    ot::UiSystem ui(engine);
    ot::content::registerRaceInterface(engine);
    ot::GameManager* manager = nullptr;
    engine.registerScene("Level1", [&](ot::Engine& e) {
        manager = &e.createObject("GameManager").addComponent<ot::GameManager>();
        e.instantiate(ot::content::kRaceInterfaceTemplate, {0, 0, 0}, {1, 0, 0, 0});
    });
    engine.loadSceneNow("Level1");
    for (int i = 0; i < 3; ++i) engine.step(1.0f / 60);
    manager->OnStartGame();
    ot::NotificationCenter& hub = ot::NotificationCenter::GetInstance();

    float speed = 60, metres = 1000, clock = 30;
    int frame = 0;
    auto ride = [&] {
        speed += 0.37f;
        metres += 1;
        clock -= 1.0f / 60;
        manager->CurrentSpeed(speed);
        manager->Distance(metres);
        hub.Emit(Event::OnUpdateGameCheckTime, {clock});
        hub.Emit(Event::OnUpdateWheelieView, {frame * 0.016f, 0.5f});
        if (++frame % 30 == 0) hub.Emit(Event::OnAddScore, {5});
        engine.step(1.0f / 60);
        ot::Canvas2D::current().clear();
    };
    for (int i = 0; i < 120; ++i) ride();  // labels and draw list at their working sizes
    ot::bench::AllocationReport allocs(state);
    for (auto _ : state) ride();
}
BENCHMARK(BM_RaceInterfaceFrame);

}  // namespace
