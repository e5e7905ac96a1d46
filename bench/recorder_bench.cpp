// The recorder's cost per frame of riding: every run records, so a frame's time and the
// feeds of a steering rider (the tilt and the axis move every frame, the throttle is held)
// must cost next to nothing and allocate nothing. Also the cost of writing a minute of riding
// out as text at the end of a ride.
#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "automation/recorder.h"

namespace {

using ot::InputEvent;
using ot::Key;
using ot::SessionRecorder;

// One frame's feeds of a rider steering through traffic: a new tilt and axis, W still held.
void feedFrame(SessionRecorder& rec, long frame) {
    rec.beginFrame(frame);
    rec.frameTime(0.016f + static_cast<float>(frame % 7) * 0.0001f);
    InputEvent w;
    w.kind = InputEvent::Kind::Key;
    w.code = static_cast<uint8_t>(Key::W);
    w.down = true;
    rec.fed(w);
    const float steer = static_cast<float>(frame % 200) / 200.0f - 0.5f;
    InputEvent tilt;
    tilt.kind = InputEvent::Kind::Accel;
    tilt.value = {steer, 0, -0.9f};
    rec.fed(tilt);
    InputEvent axis;
    axis.kind = InputEvent::Kind::Axis;
    axis.value.x = steer;
    rec.fed(axis);
}

void BM_RecordFrame(benchmark::State& state) {
    // A fresh recorder every hour of frames, outside the timing: its buffers are made for one.
    auto rec = std::make_unique<SessionRecorder>();
    long frame = 0;
    ot::bench::AllocationReport allocs(state);
    for (auto _ : state) {
        if (++frame > 60 * 60 * 60) {
            state.PauseTiming();
            rec = std::make_unique<SessionRecorder>();
            frame = 1;
            state.ResumeTiming();
        }
        feedFrame(*rec, frame);
    }
}
BENCHMARK(BM_RecordFrame);

void BM_WriteMinuteOfRiding(benchmark::State& state) {
    SessionRecorder rec;
    for (long f = 1; f <= 3600; ++f) feedFrame(rec, f);
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = rec.text(3600);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteMinuteOfRiding)->Unit(benchmark::kMillisecond);

}  // namespace
