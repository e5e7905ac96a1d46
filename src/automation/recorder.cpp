/*
 * Keeps a run in memory as one time a frame plus one ordered list of entries, each an input feed
 * or an index into the UI events, and turns both into replay text. Feeds pass a filter that tracks
 * the state the kept ones leave and drops those that would not alter it. Times, feeds and UI
 * events share one full flag, past which all of them stop. beginFrame must come before a frame's
 * feeds, since each entry takes the current frame number.
 */
#include "automation/recorder.h"

#include <cstring>
#include <sstream>

#include "platform/base/log.h"

namespace ot {
namespace {

constexpr size_t kReservedFrames = 60 * 60 * 60;  // an hour at 60 frames a second
constexpr size_t kReservedFeeds = 1 << 16;
constexpr size_t kTimesPerLine = 16;

bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;  // -0 and 0 apart, a NaN as itself
}

bool sameBits(Vec3 a, Vec3 b) {
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

}  // namespace

SessionRecorder::SessionRecorder() {
    times_.reserve(kReservedFrames);
    entries_.reserve(kReservedFeeds);
}

// Once either list is full the flag stays set, so the warning comes once and times and entries
// stop together instead of one running on without the other.
bool SessionRecorder::room() {
    if (!full_ && (times_.size() >= kMostFrames || entries_.size() >= kMostFeeds)) {
        full_ = true;
        logWarning("recorder: the run is too long to keep; it is recorded no further");
    }
    return !full_;
}

void SessionRecorder::frameTime(float dt) {
    if (room()) times_.push_back(dt);
}

// Answers whether a feed can be dropped and, when it cannot, updates seen_ as if it were already
// recorded. A code past the end of its array counts as changing nothing.
bool SessionRecorder::changesNothing(const InputEvent& e) {
    using K = InputEvent::Kind;
    Seen& s = seen_;
    switch (e.kind) {
    case K::Key: {
        if (e.code >= s.keys.size()) return true;
        const int8_t down = e.down ? 1 : 0;
        // A key fed down while it is down leaves it down (and its edge was recorded).
        if (s.keys[e.code] == down) return true;
        s.keys[e.code] = down;
        return false;
    }
    case K::PadButton: {
        if (e.code >= s.buttons.size()) return true;
        const int8_t down = e.down ? 1 : 0;
        if (s.buttons[e.code] == down) return true;
        s.buttons[e.code] = down;
        return false;
    }
    case K::PadAxis:
        if (e.code >= s.padAxes.size()) return true;
        // The stored value starts at 0, so a first feed of 0 is dropped while one of -0 is kept.
        if (sameBits(s.padAxes[e.code], e.value.x)) return true;
        s.padAxes[e.code] = e.value.x;
        return false;
    case K::Axis:
        if (e.code >= s.axes.size()) return true;
        if (s.axes[e.code] && sameBits(*s.axes[e.code], e.value.x)) return true;
        s.axes[e.code] = e.value.x;
        return false;
    case K::AxisClear:
        if (e.code >= s.axes.size()) return true;
        if (!s.axes[e.code]) return false;  // cleared at the start: keep it, it is cheap
        s.axes[e.code].reset();
        return false;
    case K::Accel:
        if (s.accel && sameBits(*s.accel, e.value)) return true;
        s.accel = e.value;
        return false;
    case K::Pointer:
        if (s.pointer && sameBits(s.pointer->x, e.value.x) && sameBits(s.pointer->y, e.value.y))
            return true;
        s.pointer = Vec2(e.value.x, e.value.y);
        return false;
    case K::PointerDown:
    case K::PointerUp:
        s.pointer = Vec2(e.value.x, e.value.y);
        return false;
    case K::PadConnected:
        if (!e.down) {
            s.buttons = {};
            s.padAxes = {};
        }
        return false;
    case K::ReleaseAll:
        s.keys = {};
        s.buttons = {};
        s.padAxes = {};
        return false;
    case K::Motion:
        return false;
    }
    return false;
}

void SessionRecorder::fed(const InputEvent& e) {
    // room() comes first, so that seen_ never takes in a feed that is not stored.
    if (!room() || changesNothing(e)) return;
    entries_.push_back({static_cast<int32_t>(frame_), -1, e});
}

void SessionRecorder::uiEvent(const ScriptEvent& e) {
    if (!room()) return;
    ui_.push_back(e);
    // text() prints the event with its own frame, so it must carry the frame being recorded; typed
    // text comes without one.
    ui_.back().frame = frame_;
    entries_.push_back({static_cast<int32_t>(frame_), static_cast<int32_t>(ui_.size() - 1), {}});
}

std::string SessionRecorder::text(long lastFrame, std::optional<float> distance, long from) const {
    ReplayHeader h = header_;
    h.rideDistance = distance;
    h.rideFrom = from;
    std::ostringstream out;
    out << formatReplayHeader(h);

    ScriptEvent times;
    times.verb = ScriptVerb::FrameTime;
    auto flush = [&] {
        if (times.times.empty()) return;
        out << formatScriptEvent(times) << '\n';
        times.times.clear();
    };
    const long frames = std::min<long>(lastFrame, static_cast<long>(times_.size()));
    size_t next = 0;
    bool anyTime = false;
    float previous = 0;
    for (long f = 1; f <= frames; ++f) {
        // A frame as long as the one before it needs no time of its own.
        const float dt = times_[static_cast<size_t>(f - 1)];
        if (!anyTime || !sameBits(dt, previous)) {
            // A line that starts at frame 5 with 3 times covers 5 to 7. A new time at 8 joins it;
            // if 8 repeats 7 and the next change is at 9, 5 + 3 is not 9 and a new line starts.
            const bool follows = times.frame + static_cast<long>(times.times.size()) == f;
            if (!times.times.empty() && (!follows || times.times.size() >= kTimesPerLine)) flush();
            if (times.times.empty()) times.frame = f;
            times.times.push_back(dt);
            previous = dt;
            anyTime = true;
        }
        // Pending times go out before this frame's events, which keeps the lines in frame order.
        if (next < entries_.size() && entries_[next].frame == f) flush();
        for (; next < entries_.size() && entries_[next].frame == f; ++next) {
            const Entry& en = entries_[next];
            if (en.ui >= 0)
                out << formatScriptEvent(ui_[static_cast<size_t>(en.ui)]) << '\n';
            else
                out << formatScriptEvent(scriptEventOf(f, en.input)) << '\n';
        }
    }
    flush();
    out << frames << " end\n";
    return out.str();
}

}  // namespace ot
