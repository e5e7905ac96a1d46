// The command line of the overtake binary.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ot {

struct Options {
    bool headless = false;
    bool windowed = false;
    std::string scene;             // empty: the game's start scene
    std::optional<long> frames;    // stop after this many frames
    std::optional<double> seconds; // stop after this much unscaled time
    float dt = 1.0f / 60.0f;       // headless frame time, seconds
    std::optional<unsigned long> seed;
    std::string dataDir;           // empty: the default data folder
    std::string inputScript;
    std::string recordFile;
    std::string replayFile;        // a recorded run to play again
    std::string dumpFile;
    std::string screenshotFile;
    bool autopilot = false;
    bool soak = false;             // the autopilot with crashes, revives, pauses, restarts
    std::string ads;               // fill | nofill | skip; empty: the setting
    bool benchmark = false;
    std::string benchmarkCsv;
    bool quiet = false;
    bool progress = false;  // print each completed frame on stdout
    bool help = false;
    std::vector<std::string> prefsArgs;  // after "prefs": a saved-data command
    bool prefsCommand = false;
};

struct OptionsResult {
    Options options;
    std::string error;  // empty on success
};

OptionsResult parseOptions(const std::vector<std::string>& args);
std::string helpText();

}  // namespace ot
