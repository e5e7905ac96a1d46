/*
 * Parks a suspended coroutine chain in one shared RoutineState. A wait writes its leaf handle,
 * kind, start frame and deadline into the state that currentRoutineState() points to, so that
 * pointer must be set before a chain is resumed. Awaiting a nested Routine hands it the same state
 * and runs it at once.
 */
#include "platform/scene/routine.h"

#include "platform/scene/engine.h"

namespace ot {

RoutineState*& currentRoutineState() {
    static RoutineState* state = nullptr;
    return state;
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<> parent) noexcept {
    auto& p = handle_.promise();
    p.state = currentRoutineState();
    p.continuation = parent;
    return handle_;  // run the inner routine now, up to its first wait
}

void WaitAwaiter::await_suspend(std::coroutine_handle<> h) {
    RoutineState* s = currentRoutineState();
    if (!s) return;  // awaited outside the scheduler: never resumes
    const TimeState& t = Engine::current().time();
    s->leaf = h;
    s->wait = kind;
    s->frame = t.frameCount;
    s->predicate = std::move(predicate);
    // Deadlines are absolute clock values: waiting 0.5 s at game time 10 stores until = 10.5.
    if (kind == WaitKind::Seconds) s->until = t.time + amount;
    if (kind == WaitKind::RealSeconds) s->until = t.unscaledTime + amount;
}

WaitAwaiter waitSeconds(float seconds) { return {WaitKind::Seconds, seconds, {}}; }
WaitAwaiter waitRealSeconds(float seconds) { return {WaitKind::RealSeconds, seconds, {}}; }
WaitAwaiter nextFrame() { return {WaitKind::NextFrame, 0, {}}; }
WaitAwaiter endOfFrame() { return {WaitKind::EndOfFrame, 0, {}}; }
WaitAwaiter waitUntil(std::function<bool()> predicate) {
    return {WaitKind::Until, 0, std::move(predicate)};
}

}  // namespace ot
