// Core service costs: an emit reaching ten listeners (the heads-up display's busiest events
// are emitted every frame), an emit nobody hears, and a cached bike-table lookup.
#include <benchmark/benchmark.h>

#include <array>

#include "alloc_counter.h"
#include "core/cfg_mgr.h"
#include "core/constants.h"
#include "core/notification_center.h"

namespace {

using ot::ArgArray;
using ot::NotificationCenter;
using Event = ot::Constants::EventName;

// Ten targets, each listening to several events as the screens do; the emitted event is the
// last one each registered, so every emit walks past the others.
struct Listeners {
    Listeners() {
        for (auto& t : targets) {
            for (std::string_view name : ot::Constants::AllEventNames())
                NotificationCenter::GetInstance().On(
                    &t, [&t](const ArgArray& args) { t.sum += args.getFloat(0); }, name);
        }
    }
    ~Listeners() {
        for (auto& t : targets) NotificationCenter::GetInstance().UnRegisterAllObserver(&t);
    }
    struct Target {
        float sum = 0;
    };
    std::array<Target, 10> targets;
};

void BM_EmitToTenListeners(benchmark::State& state) {
    Listeners listeners;
    auto& hub = NotificationCenter::GetInstance();
    ot::bench::AllocationReport allocs(state);
    for (auto _ : state) hub.Emit(Event::OnUpdateWheelieView, {1.25f, 0.5f});
    benchmark::DoNotOptimize(listeners.targets[0].sum);
}
BENCHMARK(BM_EmitToTenListeners);

void BM_EmitUnheard(benchmark::State& state) {
    Listeners listeners;
    auto& hub = NotificationCenter::GetInstance();
    ot::bench::AllocationReport allocs(state);
    for (auto _ : state) hub.Emit("NobodyListens", {1.f});
}
BENCHMARK(BM_EmitUnheard);

void BM_BikeRowLookup(benchmark::State& state) {
    auto& cfg = ot::CfgMgr::getInstance();
    cfg.GetMotoBikeData(1);  // builds the table
    int id = 0;
    ot::bench::AllocationReport allocs(state);
    for (auto _ : state) benchmark::DoNotOptimize(cfg.GetMotoBikeData(1 + (id++ & 7)));
}
BENCHMARK(BM_BikeRowLookup);

}  // namespace
