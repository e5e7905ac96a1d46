// Replays: a recorded run as an input script with a header (see input_script.h for the
// lines). The header, at frame 0, holds what the run was started with, so a replay starts
// the same game: the game version, the seed of every random draw, the first scene, the wall
// clock's start, the saved settings the run read (every saved key: drive type, bike, steer and
// throttle modes, coins...), whether the desktop tilt emulator read the keys, who drove (the
// autopilot, the soak rider) and how the advert network answered. The lines after it are
// every input the run consumed, frame by frame, and each frame's time. An hour of riding is a
// few hundred kilobytes to a few megabytes of text (one frame time a frame when the display
// sets the pace, and only the inputs that changed something).
//
// Format version 1: `0 replay 1` is the first line that is not a comment.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/input_script.h"
#include "platform/prefs/pref_store.h"

namespace ot {

// The version of the game a replay belongs to: another version's replays are refused.
std::string_view gameVersion();

inline constexpr int kReplayFormat = 1;

struct ReplayHeader {
    std::string version;
    std::string scene;
    unsigned long seed = 0;
    double wallClockStart = 0;  // ms since the epoch, whole
    bool tiltEmulated = false;
    std::string driver;  // "", "autopilot" or "soak"
    std::string ads;     // fill, nofill or skip
    std::vector<PrefEntry> prefs;
    std::optional<float> rideDistance;  // a ride's recording: the distance it reached
    long rideFrom = 0;  // a ride's recording: the frame its ride began (before it: menus)
};

// The header's lines (frame 0), in order.
std::string formatReplayHeader(const ReplayHeader& h);

struct ReplayRead {
    ReplayHeader header;
    std::string error;  // "FILE:LINE: message"
};
// Reads the header out of a parsed script; SOURCE names it in messages. A script without the
// `0 replay` line is not a replay.
ReplayRead readReplayHeader(const ScriptParse& script, const std::string& source);

}  // namespace ot
