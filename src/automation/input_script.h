// Timed input scripts: what a player did, frame by frame, as text.
//
//   # comment
//   10 key down W
//   200 key up W
//   240 click Race/Overlays/Pause/ResumeButton
//   300 dump out/ride.json
//
// One event per line, `FRAME VERB ARGS`. An event of frame N is applied just before frame N
// runs (frames count from 1); `dump` and `screenshot` are taken just after it.
//
// The same lines, and a few more, make a replay (written by --record and after every ride,
// played by --replay; see replay.h): every device the game reads, and the frame times,
//   12 axis Horizontal off          the axis back to the keys and the stick
//   12 pointer 640 360 down         the pointer (mouse or touch) at canvas pixels; down, up,
//                                   or just moved
//   12 motion 3 -1                  the pointer's motion, canvas pixels
//   12 pad connected|disconnected
//   12 pad button South down|up     (South East West North LeftShoulder RightShoulder Start
//                                   Back DpadUp DpadDown DpadLeft DpadRight)
//   12 pad axis LeftX -0.5          (LeftX LeftY RightX RightY LeftTrigger RightTrigger)
//   12 focus lost                   the window lost the focus: everything held is let go
//   12 type abc                     text typed into the focused field
//   12 dt 0.016 0.017 0.0166        the frame times of frames 12, 13, 14, in seconds; a frame
//                                   with none runs as long as the one before it
//   900 end                         the run ended after this frame
// and, at frame 0, what the run was started with (`0 replay 1`, `0 version V`, `0 scene S`,
// `0 seed N`, `0 wallclock MS`, `0 tilt emulated`, `0 driver autopilot|soak`, `0 ads MODE`,
// `0 pref KEY int|float VALUE`, `0 ride DISTANCE`, `0 from FRAME`).
#pragma once

#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/input/input.h"

namespace ot {

enum class ScriptVerb {
    Key,
    Axis,
    Accel,
    Press,
    Release,
    Click,
    Slider,
    Toggle,
    Dropdown,
    Text,
    Dump,
    Screenshot,
    Feed,       // any other device event (`input`)
    Type,       // text typed (`text`)
    FrameTime,  // `times`
    End,        // the run's last frame
    Header,     // frame 0: `name` the word, `text` the rest
};

struct ScriptEvent {
    long frame = 0;
    ScriptVerb verb = ScriptVerb::Key;
    int line = 0;
    bool down = false;         // key
    std::string name;          // key name, axis name, object path or file
    std::string text;          // text / dropdown / slider / toggle value as written
    Vec3 value{0, 0, 0};       // axis (x), accel (xyz), slider (x), dropdown (x), toggle (x = 0/1)
    InputEvent input;          // Feed
    std::vector<float> times;  // FrameTime
};

struct ScriptParse {
    std::vector<ScriptEvent> events;  // in frame order (stable for equal frames)
    std::string error;                // "FILE:LINE: message" on the first bad line
};

// Parses a script's text; `source` names it in messages.
ScriptParse parseInputScript(const std::string& text, const std::string& source);
// Reads and parses a file.
ScriptParse loadInputScript(const std::string& path);
// One script line for an event (the --record format). Numbers are written so they read back
// as the same float, bit for bit.
std::string formatScriptEvent(const ScriptEvent& e);
// A float as its shortest text that reads back as the same float.
std::string formatFloat(float v);
// The script event of one device event at FRAME (Key, Axis, Accel or Feed).
ScriptEvent scriptEventOf(long frame, const InputEvent& e);

}  // namespace ot
