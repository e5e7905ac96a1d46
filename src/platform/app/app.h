// The overtake application: command line, set-up, the frame loop (live or headless), the
// input script, the dump, and shutdown. Game content plugs in through AppConfig.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/app/options.h"

namespace ot {

class Engine;
class Input;

// What scripts, records or replays a run around the frame loop (the input script, the
// recorder, replays: src/automation/). Errors come back as messages; the app prints them and
// ends with exit code 2.
class RunDriver {
  public:
    virtual ~RunDriver() = default;
    // The options are read; nothing is open yet. A replay sets the run's options here.
    virtual std::string prepare(Options& options) = 0;
    // The saved data is open in DATADIR (a replay writes its recorded settings here).
    virtual void prefsOpened(const std::string& dataDir) = 0;
    // The wall clock's reading at the start (a replay's recorded one), else none.
    virtual std::optional<double> wallClockStart() const = 0;
    // Whether the run needs pictures (a script's screenshot).
    virtual bool wantsPictures() const = 0;
    // Whether the desktop tilt emulator reads the keys; LIVE: a window is playing.
    virtual bool emulatesTilt(bool live) const = 0;
    // The content is registered, the input made, SCENE about to load: a replay refuses a
    // scene the game lacks here.
    virtual std::string started(Engine& engine, Input& input, const std::string& scene,
                                bool tiltEmulated) = 0;
    // Before frame FRAME runs, after the devices' events: the script's events; DT the frame
    // time to run it with (a replay's recorded one).
    virtual std::string beforeFrame(Engine& engine, long frame, float& dt) = 0;
    // After frame FRAME ran: the script's dumps and screenshots, the ride's recordings.
    // Returns an exit code (0: go on).
    virtual int afterFrame(Engine& engine, long frame) = 0;
    // Whether the next frame waits (a paused replay); the window's events keep coming.
    virtual bool holding() const = 0;
    // Text typed in the window before FRAME; false: drop it (a replay types its own).
    virtual bool textTyped(long frame, const char* text) = 0;
    // The run ended after LASTFRAME; returns an exit code.
    virtual int finish(Engine& engine, long lastFrame) = 0;
};

struct AppConfig {
    std::function<void(Engine&)> registerContent;  // registers scenes and templates
    std::string startScene = "Start";              // scene of a plain start
    // Called once per frame before the engine steps, after the script's events (autopilot).
    std::function<void(Engine&)> beforeFrame;
    // Called when the game's window loses (false) or regains (true) input focus, minimised
    // counting as lost; before the next frame runs. Live play only.
    std::function<void(Engine&, bool focused)> focusChanged;
    RunDriver* driver = nullptr;  // scripts, recordings, replays (desktop loop)
};

// Runs the game; returns the process exit code (2 for bad options or script lines).
int runApp(int argc, char** argv, const AppConfig& config);

// The options of the running app (defaults in tests).
const Options& appOptions();

// Whether the game's sounds reach a sound output: false in a headless run and where no
// output could be opened. Known from registerContent on.
bool soundOutputOpen();

// Asks the app to end after the current frame (the main menu's quit).
void requestQuit();

// Writes a PNG of the last frame drawn; false (with a message) without a renderer or a file.
bool takeScreenshot(const std::string& path);

}  // namespace ot
