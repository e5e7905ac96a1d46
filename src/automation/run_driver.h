// The desktop run's automation around the frame loop: the input script (--input), the
// recorder (always on; --record FILE writes the whole run, and every ride's end keeps the
// last and the best ride in the data folder's replays/), and replays (--replay FILE).
//
// A replay starts the game as the recording did (replay.h), seals the input so the window,
// the pad and the autopilot feed nothing of their own, feeds the recorded events before
// their frames, runs every frame for its recorded time and stops after the recorded last
// frame. Its saved data lives in a scratch folder, so it never touches the player's progress.
#pragma once

#include <optional>
#include <string>

#include "automation/input_script.h"
#include "automation/recorder.h"
#include "automation/replay.h"
#include "platform/app/app.h"
#include "platform/scene/engine.h"

namespace ot {

class AutomationDriver final : public RunDriver {
  public:
    ~AutomationDriver() override;

    std::string prepare(Options& options) override;
    void prefsOpened(const std::string& dataDir) override;
    std::optional<double> wallClockStart() const override;
    bool wantsPictures() const override;
    bool emulatesTilt(bool live) const override;
    std::string started(Engine& engine, Input& input, const std::string& scene,
                        bool tiltEmulated) override;
    std::string beforeFrame(Engine& engine, long frame, float& dt) override;
    int afterFrame(Engine& engine, long frame) override;
    bool holding() const override { return bar_.paused; }
    bool textTyped(long frame, const char* text) override;
    int finish(Engine& engine, long lastFrame) override;

    // The folder the rides' recordings are kept in, under the data folder.
    static std::string replayFolder(const std::string& dataDir);
    static constexpr const char* kLastRide = "last-ride.replay";
    static constexpr const char* kBestRide = "best-ride.replay";

  private:
    std::string applyEvent(Engine& engine, const ScriptEvent& e);
    void keepRide(long frame);

    const Options* options_ = nullptr;
    std::string source_;  // the script's or replay's file
    ScriptParse script_;
    size_t next_ = 0;
    const ScriptEvent* times_ = nullptr;  // the frame-time line in force
    bool replaying_ = false;
    ReplayHeader replay_;
    std::string scratchDir_;  // made for a replay without --data-dir; removed at the end
    Input* input_ = nullptr;
    bool recording_ = false;
    SessionRecorder recorder_;
    std::string dataDir_;
    // A ride ends at its result (the revive offer ran out) or when its scene goes (retry,
    // back to the garage); it is kept once, after the frame it ended in.
    class RideWatch final : public EngineSystem {
      public:
        explicit RideWatch(AutomationDriver& d) : driver_(d) {}
        void sceneUnloading() override;

      private:
        AutomationDriver& driver_;
    };
    void rideOver();
    RideWatch rideWatch_{*this};
    Engine* engine_ = nullptr;
    // A replay in a window: its clock (real seconds since paceStart_ against the recorded
    // time since then, at the bar's speed) and its bar (pause, twice the speed, back to the
    // result), worked by the keys and the pointer the sealed input turns away.
    class ReplayBar final : public InputTap {
      public:
        void fed(const InputEvent& e) override;
        void draw() const;
        bool paused = false;
        bool fast = false;
        bool back = false;
        bool changed = false;  // paused or sped up since the clock last looked

      private:
        Vec2 pointer_{0, 0};
    };
    void pace(float dt);
    ReplayBar bar_;
    double paceStart_ = -1, paceTime_ = 0;
    bool textSeen_ = false;  // text has been typed (see textTyped)
    bool rideEnded_ = false;
    bool rideKept_ = false;  // the ride under way was kept already (at its result)
    float rideDistance_ = 0;
    long rideFrom_ = 0;            // the frame the ride under way began
    bool rideFromPending_ = true;  // a scene is loading: its ride, if any, begins next
};

}  // namespace ot
