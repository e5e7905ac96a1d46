// The overtake application: command line, set-up, the frame loop (live or headless), the
// input script, the dump, and shutdown. Game content plugs in through AppConfig.
#pragma once

#include <functional>
#include <string>

#include "platform/app/options.h"

namespace ot {

class Engine;

struct AppConfig {
    std::function<void(Engine&)> registerContent;  // registers scenes and templates
    std::string startScene = "Start";              // scene of a plain start
    // Called once per frame before the engine steps, after the script's events (autopilot).
    std::function<void(Engine&)> beforeFrame;
    // Called when the game's window loses (false) or regains (true) input focus, minimised
    // counting as lost; before the next frame runs. Live play only.
    std::function<void(Engine&, bool focused)> focusChanged;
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

// The dump of the current engine as JSON text: frame, times, scene, saved data, objects.
std::string dumpJson();

}  // namespace ot
