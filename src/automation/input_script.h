// Timed input scripts: what a player did, frame by frame, as text.
//
//   # comment
//   10 key down W
//   200 key up W
//   240 click Race/Overlays/Pause/ResumeButton
//   300 dump out/ride.json
//
// One event per line, `FRAME VERB ARGS`. An event of frame N is applied just before frame N
// runs (frames count from 1); `dump` and `screenshot` are taken just after it. The same
// format is written by --record, so a recorded ride replays exactly.
#pragma once

#include <string>
#include <vector>

#include "platform/base/math.h"

namespace ot {

enum class ScriptVerb { Key, Axis, Accel, Press, Release, Click, Slider, Toggle, Dropdown, Text,
                        Dump, Screenshot };

struct ScriptEvent {
    long frame = 0;
    ScriptVerb verb = ScriptVerb::Key;
    int line = 0;
    bool down = false;   // key
    std::string name;    // key name, axis name, object path or file
    std::string text;    // text / dropdown / slider / toggle value as written
    Vec3 value{0, 0, 0}; // axis (x), accel (xyz), slider (x), dropdown (x), toggle (x = 0/1)
};

struct ScriptParse {
    std::vector<ScriptEvent> events;  // in frame order (stable for equal frames)
    std::string error;                // "FILE:LINE: message" on the first bad line
};

// Parses a script's text; `source` names it in messages.
ScriptParse parseInputScript(const std::string& text, const std::string& source);
// Reads and parses a file.
ScriptParse loadInputScript(const std::string& path);
// One script line for an event (the --record format).
std::string formatScriptEvent(const ScriptEvent& e);

}  // namespace ot
