// The command line of the overtake binary.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ot {

// The game's version, as --version prints it.
inline constexpr std::string_view kGameVersion = "1.0.0";

struct Options {
    bool headless = false;
    bool windowed = false;
    std::string scene;              // empty: the game's start scene
    std::optional<long> frames;     // stop after this many frames
    std::optional<double> seconds;  // stop after this much unscaled time
    float dt = 1.0f / 60.0f;        // headless frame time, seconds
    std::optional<unsigned long> seed;
    std::string dataDir;  // empty: the default data folder
    std::string inputScript;
    std::string recordFile;
    std::string replayFile;        // a recorded run to play again
    std::string dumpFile;
    std::string screenshotFile;
    bool autopilot = false;
    bool soak = false;  // the autopilot with crashes, revives, pauses, restarts
    std::string ads;    // fill | nofill | skip; empty: the setting
    bool benchmark = false;
    std::string benchmarkCsv;
    std::optional<int> quality;  // graphics quality level for this run (0 .. 5)
    bool quiet = false;
    bool verbose = false;  // the developer lines too (the advert layer's events)
    bool progress = false;  // print each completed frame on stdout
    bool help = false;
    bool version = false;
    std::vector<std::string> prefsArgs;  // after "prefs": a saved-data command
    bool prefsCommand = false;
};

struct OptionsResult {
    Options options;
    std::string error;  // empty on success
};

// The options, or the first bad one's message (printable: bad bytes are escaped).
OptionsResult parseOptions(const std::vector<std::string>& args);
// Every option, script verb and key name.
std::string helpText();

}  // namespace ot
