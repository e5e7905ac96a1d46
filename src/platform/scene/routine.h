// Timed routines: C++20 coroutines that wait game time, one frame or the end of the frame.
//
//   Routine Blink(Light& l) { for (;;) { l.on = !l.on; co_await waitSeconds(0.5f); } }
//   startRoutine(Blink(light));            // from a component
//
// A routine runs at once up to its first wait, then resumes in the frame phase its wait
// names: game-time and frame waits after the per-frame callbacks, end-of-frame waits after
// rendering. Every wait lasts at least until a later frame (or the end of this one).
// A routine may `co_await` another routine; the outer one goes on when the inner one ends.
// Routines belong to a component and stop when its object is deactivated or destroyed.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>

#include "platform/base/std_compat.h"  // <coroutine>

namespace ot {

enum class WaitKind : uint8_t {
    None,         // running, or finished
    NextFrame,    // the next frame's routine phase
    Seconds,      // until game time reaches `until` (halts at time scale 0)
    RealSeconds,  // until the unscaled clock reaches `until`
    EndOfFrame,   // this frame's end-of-frame phase
    Until,        // every frame until the predicate holds
};

// Where a running chain of routines is and what it waits for; shared by nested routines.
struct RoutineState {
    std::coroutine_handle<> leaf;  // the innermost suspended routine
    WaitKind wait = WaitKind::None;
    double until = 0;    // for Seconds / RealSeconds
    uint64_t frame = 0;  // frame in which the wait began
    std::function<bool()> predicate;
    bool done = false;
};

class Routine {
  public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;  // the routine awaiting this one

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation) return p.continuation;
                if (p.state) {
                    p.state->done = true;
                    p.state->wait = WaitKind::None;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            destroy();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { destroy(); }

    bool valid() const { return bool(handle_); }
    std::coroutine_handle<promise_type> handle() const { return handle_; }

    // Awaiting a routine runs it inside the awaiting one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept;
    void await_resume() const noexcept {}

  private:
    void destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    std::coroutine_handle<promise_type> handle_;
};

// The state of the routine that is running now (set by the scheduler around each resume).
RoutineState*& currentRoutineState();

struct WaitAwaiter {
    WaitKind kind;
    double amount = 0;
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};

// Waits `seconds` of game time (scaled; a frozen game does not advance it).
WaitAwaiter waitSeconds(float seconds);
// Waits `seconds` of the unscaled clock.
WaitAwaiter waitRealSeconds(float seconds);
// Waits one frame.
WaitAwaiter nextFrame();
// Waits until this frame has been drawn.
WaitAwaiter endOfFrame();
// Checks `predicate` once per frame and goes on when it holds.
WaitAwaiter waitUntil(std::function<bool()> predicate);

// A handle to stop a started routine; 0 means none.
struct RoutineHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};

}  // namespace ot
