// The recorder: every run keeps what it consumed in memory, frame by frame (each frame's time,
// every device feed that reached the input, the script's UI events and typed text), and
// writes it out as a replay (replay.h) when asked: at the end of a ride, at the end of the run.
//
// Design decisions:
// - Recording a frame allocates nothing in steady riding: the frame times and the feeds are
//   small plain values in buffers reserved up front (an hour of frames at 60 a second), and
//   only UI events (clicks, typed text) carry strings.
// - A feed that changes nothing is left out: the autopilot feeds its axis every frame, a pad
//   reports an unmoved stick; both leave the input as it was, so the replay does not need
//   them. What is left out is decided from the state the recorded feeds imply, which a replay
//   rebuilds exactly.
// - The text is made only when written, never mid-frame.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "automation/input_script.h"
#include "automation/replay.h"
#include "platform/input/input.h"

namespace ot {

class SessionRecorder final : public InputTap {
  public:
    SessionRecorder();

    void setHeader(ReplayHeader header) { header_ = std::move(header); }
    const ReplayHeader& header() const { return header_; }

    // Frame FRAME is being fed (feeds between now and its step belong to it).
    void beginFrame(long frame) { frame_ = frame; }
    // Frame FRAME runs for DT seconds (called once a frame, in order from frame 1).
    void frameTime(float dt);
    void fed(const InputEvent& e) override;
    // A UI event of the script, or typed text.
    void uiEvent(const ScriptEvent& e);

    // The replay of frames 1..LASTFRAME; DISTANCE marks a ride's recording, whose ride began
    // at frame FROM.
    std::string text(long lastFrame, std::optional<float> distance = {}, long from = 0) const;

    size_t frames() const { return times_.size(); }
    size_t feeds() const { return entries_.size(); }
    // False once the run outgrew what the recorder keeps (hours of frames): it then keeps
    // nothing more, and what it has no longer replays the run.
    bool complete() const { return !full_; }

    static constexpr size_t kMostFrames = size_t(1) << 21;  // 9.7 hours at 60 frames a second
    static constexpr size_t kMostFeeds = size_t(1) << 21;   // 48 MB of feeds

  private:
    struct Entry {
        int32_t frame;
        int32_t ui;  // index into ui_, or -1 for `input`
        InputEvent input;
    };
    // The input state the recorded feeds leave, to leave out those that change nothing.
    struct Seen {
        std::array<int8_t, static_cast<size_t>(Key::Count)> keys{};  // 0 up, 1 down
        std::array<int8_t, static_cast<size_t>(GamepadButton::Count)> buttons{};
        std::array<float, static_cast<size_t>(GamepadAxis::Count)> padAxes{};
        std::array<std::optional<float>, 4> axes{};
        std::optional<Vec3> accel;
        std::optional<Vec2> pointer;
    };
    bool changesNothing(const InputEvent& e);
    bool room();

    ReplayHeader header_;
    long frame_ = 0;
    std::vector<float> times_;
    std::vector<Entry> entries_;
    std::vector<ScriptEvent> ui_;
    Seen seen_;
    bool full_ = false;
};

}  // namespace ot
