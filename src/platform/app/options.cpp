/*
 * Turns the argument list into an Options value in one pass from left to right, and builds the
 * help text. parseOptions leaves the work to parseAll, which returns at the first bad argument
 * with a message and with the fields read so far still filled in, so a caller must look at error
 * before it uses the options. Arguments are only stored here, --help and --version included;
 * nothing is carried out. When an option is repeated its last value wins, while a flag once
 * switched on stays on.
 */
#include "platform/app/options.h"

#include "platform/base/parse.h"
#include "platform/input/input.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace ot {
namespace {

// Writes out only on success. The callers below pass a variable with no initial value, so they
// must test the result before they read it.
bool parseLong(const std::string& s, long& out) {
    auto v = parseWhole(s);
    if (v) out = *v;
    return v.has_value();
}

// Keeps the same contract as parseLong: out is untouched when the text is not a number.
bool parseDouble(const std::string& s, double& out) {
    auto v = parseNumber(s);
    if (v) out = *v;
    return v.has_value();
}

// The key names a script takes, wrapped to the help's width.
std::string keyNames() {
    std::vector<std::string> words;
    // Starts at 1, so the key with value 0 is not listed, and stops before Count, which marks the
    // end of the enum.
    for (std::size_t k = 1; k < static_cast<std::size_t>(Key::Count); ++k)
        words.push_back(std::string(keyName(static_cast<Key>(k))) + ",");
    std::string text;
    std::size_t width = 0;
    for (const std::string& word : words) {
        // The 1 is the space before the word. At width 80 a word of 7 characters, comma included,
        // still fits (80 + 1 + 7 = 88), while one of 8 starts a new line. The width > 0 test keeps
        // an overlong first word from leaving an empty line above it.
        if (width > 0 && width + 1 + word.size() > 88) {
            text.push_back('\n');
            width = 0;
        }
        text.append(width == 0 ? "  " : " ");
        text.append(word);
        // Must count the same indent or space that was just appended, or the wrapping drifts from
        // the real line length.
        width += (width == 0 ? 2 : 1) + word.size();
    }
    return text + "\n  Left, Right, Up and Down name the arrow keys too; any letter case works.\n";
}

// Declared ahead because parseOptions calls it before its definition further down.
OptionsResult parseAll(const std::vector<std::string>& args);

}  // namespace

OptionsResult parseOptions(const std::vector<std::string>& args) {
    OptionsResult r = parseAll(args);
    // Escaping once here lets parseAll paste raw arguments into its messages.
    r.error = printable(r.error);
    return r;
}

// The key list is generated from the Key enum, so it follows the enum, but the option list is
// plain text: an option added to parseAll has to be added here by hand.
std::string helpText() {
    return R"(Usage: overtake [options]
       overtake [--data-dir DIR] prefs list | get KEY | set KEY int|float VALUE | reset

Ride an endless road through traffic. With no options the game opens its window.

Options:
  --headless          run the game with no window and no sound device, at a fixed frame
                      time, as fast as it can
  --windowed          play in a window instead of full screen (F11 switches while playing)
  --scene NAME        start in scene NAME (Start, Garage, Level1..Level4, TestLevel, UiTest)
  --frames N          stop after N frames
  --seconds S         stop after S seconds of real (unscaled) time
  --dt S              frame time of a headless run in seconds (default 0.016667)
  --seed N            make every random draw reproducible
  --data-dir DIR      keep saved progress and settings in DIR
                      (default $XDG_DATA_HOME/overtake or ~/.local/share/overtake)
  --input FILE        play a timed input script (one "FRAME VERB ARGS" per line)
  --record FILE       record this session (its settings, frame times and every input) as a
                      replay
  --replay FILE       play a recorded session again, to the same end (headless: as fast as
                      it can); saved data goes to a scratch folder, or to an empty --data-dir
  --dump FILE         write the game's state as JSON at exit
  --screenshot FILE   write a PNG of the last frame
  --autopilot         let the autopilot ride
  --soak              let the autopilot ride, crash, revive, pause and restart, over and over
                      (long reliability runs)
  --ads MODE          how the simulated advert network answers: fill, nofill or skip
  --benchmark         ride a fixed seeded autopilot run and print frame-time figures
  --benchmark-csv F   with --benchmark, where to write the per-frame times
  --quality N         graphics quality 0 (Low) .. 5 (High) for this run
  --quiet             log warnings and errors only
  --verbose           log the developer lines too (the advert layer's events)
  --progress          print "frame N" on stdout as each frame completes, its saved data
                      committed (for tools that stop the game at any moment)
  --help              show this text
  --version           print the game's version

Script verbs: key down|up KEY, axis NAME VALUE|off, accel X Y Z, press|release|click PATH,
slider|toggle|dropdown|text PATH VALUE, dump FILE, screenshot FILE; '#' starts a comment.
Replays add pointer, motion, pad, focus, type, dt and end (see the README).
Key names:
)" + keyNames();
}

namespace {

OptionsResult parseAll(const std::vector<std::string>& args) {
    OptionsResult r;
    Options& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value of the current one and moves i past it, so the loop
        // does not read it again as an option. It does not look at what it takes: "--scene
        // --quiet" sets the scene to "--quiet". With nothing left it sets the error, and the
        // caller only has to return.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "prefs") {
            o.prefsCommand = true;
            // Everything after "prefs" is kept unparsed for the saved-data command, so options
            // such as --data-dir count only when they stand before it. With "prefs" last, the
            // range is empty.
            o.prefsArgs.assign(args.begin() + static_cast<long>(i) + 1, args.end());
            return r;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--windowed") {
            o.windowed = true;
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--soak") {
            o.soak = true;
        } else if (a == "--benchmark") {
            o.benchmark = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--progress") {
            o.progress = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad argument later in the list still gives an
            // error.
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--scene") {
            if (!value(o.scene)) return r;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return r;
        } else if (a == "--input") {
            if (!value(o.inputScript)) return r;
        } else if (a == "--record") {
            if (!value(o.recordFile)) return r;
        } else if (a == "--replay") {
            if (!value(o.replayFile)) return r;
        } else if (a == "--dump") {
            if (!value(o.dumpFile)) return r;
        } else if (a == "--screenshot") {
            if (!value(o.screenshotFile)) return r;
        } else if (a == "--benchmark-csv") {
            if (!value(o.benchmarkCsv)) return r;
        } else if (a == "--ads") {
            if (!value(o.ads)) return r;
            // The value is already stored when it is checked, so after this error o.ads holds the
            // rejected word.
            if (o.ads != "fill" && o.ads != "nofill" && o.ads != "skip") {
                r.error = "--ads takes fill, nofill or skip, not \"" + o.ads + "\"";
                return r;
            }
        } else if (a == "--frames") {
            long n;
            if (!value(v)) return r;
            // The order matters: n has no value until parseLong succeeds, and || skips the
            // comparison when it fails.
            if (!parseLong(v, n) || n < 0) {
                r.error = "--frames takes a whole number of frames, not \"" + v + "\"";
                return r;
            }
            // Zero is accepted, and it differs from leaving the option out, which keeps frames
            // empty.
            o.frames = n;
        } else if (a == "--seconds") {
            double s;
            if (!value(v)) return r;
            if (!parseDouble(v, s) || s < 0) {
                r.error = "--seconds takes a number of seconds, not \"" + v + "\"";
                return r;
            }
            o.seconds = s;
        } else if (a == "--dt") {
            double s;
            if (!value(v)) return r;
            // The game steps with a float: a time that rounds to 0 there is 0.
            if (!parseDouble(v, s) || s <= 0 || s > 1 || static_cast<float>(s) <= 0) {
                // A value such as 1e-50 ends here too: it is above 0 as a double but becomes 0 as
                // a float. Exactly 1 is accepted.
                r.error = "--dt takes a frame time in seconds between 0 and 1, not \"" + v + "\"";
                return r;
            }
            o.dt = static_cast<float>(s);
        } else if (a == "--quality") {
            long n;
            if (!value(v)) return r;
            if (!parseLong(v, n) || n < 0 || n > 5) {
                r.error = "--quality takes a level from 0 to 5, not \"" + v + "\"";
                return r;
            }
            // The range check above has limited n to 0 .. 5, so the narrowing loses nothing.
            o.quality = static_cast<int>(n);
        } else if (a == "--seed") {
            long n;
            if (!value(v)) return r;
            if (!parseLong(v, n) || n < 0) {
                r.error = "--seed takes a whole number, not \"" + v + "\"";
                return r;
            }
            // Negative numbers were refused above; without that, -1 would wrap round to the
            // largest unsigned long.
            o.seed = static_cast<unsigned long>(n);
        } else {
            // Also reached by a stray word or an option written as "--name=value", since names are
            // compared whole.
            r.error = "unknown option \"" + a + "\" (see --help)";
            return r;
        }
    }
    return r;
}

}  // namespace
}  // namespace ot
