/*
 * Turns input scripts into frame-ordered events and back into text. The parser strips comments
 * from each line, splits it into words, checks the word count and values of its verb, and fills
 * one event; the first bad line drops the events gathered so far and leaves only an error. The
 * other way, a device event becomes a script event and then one line. The parser and the formatter
 * must agree on each verb's layout, because a line written by one is read by the other.
 */
#include "automation/input_script.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "platform/base/parse.h"
#include "platform/base/std_compat.h"  // <charconv>
#include "platform/input/input.h"

namespace ot {
namespace {

// Leaves out untouched when the text is no number or too large. Once the range check passes, the
// rounded double is stored first as a fallback and then replaced by the direct float reading if
// there is one.
bool toFloat(const std::string& s, float& out) {
    auto v = parseNumber(s);
    // Converting a double beyond the float range is undefined behaviour, so such values are
    // refused before the cast. The limit sits just under the largest float, about 3.4028e38.
    if (!v || std::fabs(*v) > 3.4e38) return false;
    out = static_cast<float>(*v);
    // Read straight as a float where it can be, so a recorded value comes back to the bit
    // (a double rounded to a float can miss by one step).
    float exact;
    // Only a reading that uses up the whole text counts. If parseNumber let through a form
    // from_chars refuses, such as a leading plus sign, the rounded double stands.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), exact);
    if (ec == std::errc() && end == s.data() + s.size()) out = exact;
    return true;
}

// The words a line may carry at frame 0: what the run was started with.
bool isHeaderWord(const std::string& w) {
    // A word listed here cannot also serve as a timed verb: the parser refuses it on any frame but
    // 0 before it reaches the chain of verbs.
    static const char* const kWords[] = {"replay", "version", "scene", "seed", "wallclock", "tilt",
                                         "driver", "ads",     "pref",  "ride", "from"};
    for (const char* k : kWords)
        if (w == k) return true;
    return false;
}

// A key by its name, or by the short names the controls table gives the arrow keys (Left,
// Right, Up, Down, in any letter case).
std::optional<Key> scriptKey(const std::string& name) {
    static constexpr std::pair<std::string_view, Key> kArrows[] = {{"left", Key::LeftArrow},
                                                                   {"right", Key::RightArrow},
                                                                   {"up", Key::UpArrow},
                                                                   {"down", Key::DownArrow}};
    std::string lower = name;
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the cast to unsigned char first.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [shortName, key] : kArrows)
        if (lower == shortName) return key;
    // Other names are passed on as written, not lowered, so their letter case is for keyFromName
    // to judge.
    return keyFromName(name);
}

// Writes out only on success, so a caller must test the result before it reads the number.
bool toLong(const std::string& s, long& out) {
    auto v = parseWhole(s);
    if (v) out = *v;
    return v.has_value();
}

// Runs of blanks count as one separator and blanks at either end vanish, so a line of blanks gives
// an empty list.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// The rest of the line after the first `n` words (for text values with spaces).
std::string restAfter(const std::string& line, size_t n) {
    // The same blanks as the word split above, so a value never starts inside a word.
    constexpr const char* kBlanks = " \t\n\v\f\r";
    size_t pos = 0;
    // Each pass steps over one run of blanks and one word. For "240 click Menu/My Button" and n =
    // 2, pos goes to 3, the blank after 240, then to 9, the blank after click; the value then
    // starts at 10 and keeps its inner space.
    for (size_t i = 0; i < n; ++i) {
        pos = line.find_first_not_of(kBlanks, pos);
        pos = line.find_first_of(kBlanks, pos);
        if (pos == std::string::npos) return {};
    }
    pos = line.find_first_not_of(kBlanks, pos);
    if (pos == std::string::npos) return {};
    std::string s = line.substr(pos);
    // Trailing blanks are dropped, including those left between a value and a comment that was cut
    // off.
    while (!s.empty() && std::string_view(kBlanks).find(s.back()) != std::string_view::npos)
        s.pop_back();
    return s;
}

}  // namespace

// Within each verb the word count is checked before the words are indexed, so a new verb must do
// the same. Events are collected in file order and sorted by frame only at the end.
ScriptParse parseInputScript(const std::string& text, const std::string& source) {
    ScriptParse result;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // Captures by reference, so the message carries the number of the line being read at the time.
    // The events are cleared so that a failed parse never hands back half a script.
    auto fail = [&](const std::string& msg) {
        result.error = printable(source + ":" + std::to_string(lineNo) + ": " + msg);
        result.events.clear();
        return result;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        // The cut comes before the split into words, so a # ends the line even inside a path or a
        // text value. Without a #, find gives npos and substr keeps the whole line.
        std::string line = raw.substr(0, raw.find('#'));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto w = words(line);
        // Blank and comment-only lines are skipped after lineNo has moved on, so messages still
        // match the line numbers of the file.
        if (w.empty()) continue;
        ScriptEvent e;
        e.line = lineNo;
        if (!toLong(w[0], e.frame) || e.frame < 0)
            return fail("a line starts with its frame number (1 or more), not \"" + w[0] + "\"");
        if (w.size() < 2) return fail("frame " + w[0] + " has no verb");
        const std::string& verb = w[1];
        // Either condition alone leads here, so both mismatches are caught: "5 seed 1" fails
        // because seed belongs to frame 0, and "0 key down W" fails because key is no header word.
        if (e.frame == 0 || isHeaderWord(verb)) {
            if (e.frame != 0) return fail("\"" + verb + "\" belongs to frame 0");
            if (!isHeaderWord(verb))
                return fail("a line starts with its frame number (1 or more), not \"0\"");
            if (w.size() < 3) return fail("usage: 0 " + verb + " VALUE");
            e.verb = ScriptVerb::Header;
            e.name = verb;
            // The value is kept as raw text and not checked here, so one with several words, such
            // as a pref's key, type and value, stays in one piece.
            e.text = restAfter(line, 2);
        } else if (verb == "key") {
            if (w.size() != 4) return fail("usage: FRAME key down|up KEY");
            if (w[2] != "down" && w[2] != "up")
                return fail("key takes down or up, not \"" + w[2] + "\"");
            const auto key = scriptKey(w[3]);
            if (!key) return fail("unknown key \"" + w[3] + "\"");
            e.verb = ScriptVerb::Key;
            e.down = w[2] == "down";
            // The key's own name is stored rather than the one typed, so left and LEFT give the
            // same event.
            e.name = std::string(keyName(*key));
        } else if (verb == "axis") {
            // "Mouse X" and "Mouse Y" are two words.
            if (w.size() == 5 && w[2] == "Mouse") {
                // "12 axis Mouse X 0.5" splits into five words; joining the third and fourth
                // brings it to the same four-word shape as "12 axis Horizontal 0.5".
                w[2] += " " + w[3];
                // verb refers to w[1]. Erasing from a vector invalidates only references at or
                // after the erased place, so it stays valid here; erasing an earlier word would
                // break it.
                w.erase(w.begin() + 3);
            }
            if (w.size() != 4) return fail("usage: FRAME axis NAME VALUE");
            e.verb = ScriptVerb::Axis;
            e.name = w[2];
            if (e.name != "Horizontal" && e.name != "Vertical" && e.name != "Mouse X" &&
                e.name != "Mouse Y")
                return fail("unknown axis \"" + e.name +
                            "\" (Horizontal, Vertical, Mouse X, Mouse Y)");
            if (w[3] == "off") {
                // Letting go of an axis is a device event and not a value, so the verb changes
                // from Axis to Feed. The name was checked just above, so the index lookup gets one
                // of the four known axes.
                e.verb = ScriptVerb::Feed;
                e.input.kind = InputEvent::Kind::AxisClear;
                e.input.code = static_cast<uint8_t>(inputAxisIndex(e.name));
            } else if (!toFloat(w[3], e.value.x)) {
                return fail("axis value must be a number or off, not \"" + w[3] + "\"");
            }
        } else if (verb == "accel") {
            if (w.size() != 5) return fail("usage: FRAME accel X Y Z");
            e.verb = ScriptVerb::Accel;
            if (!toFloat(w[2], e.value.x) || !toFloat(w[3], e.value.y) || !toFloat(w[4], e.value.z))
                return fail("accel takes three numbers");
        } else if (verb == "press" || verb == "release" || verb == "click") {
            if (w.size() < 3) return fail("usage: FRAME " + verb + " PATH");
            e.verb = verb == "press"     ? ScriptVerb::Press
                     : verb == "release" ? ScriptVerb::Release
                                         : ScriptVerb::Click;
            // The path is the last thing on the line, so it may contain spaces.
            e.name = restAfter(line, 2);
        } else if (verb == "slider" || verb == "toggle" || verb == "dropdown" || verb == "text") {
            if (w.size() < 4) return fail("usage: FRAME " + verb + " PATH VALUE");
            e.name = w[2];
            // Here the path must be a single word, since a value follows it. Only text takes the
            // remainder of the line, spaces included; the other three take exactly one word.
            e.text = verb == "text" ? restAfter(line, 3) : w[3];
            if (verb != "text" && w.size() != 4)
                return fail("usage: FRAME " + verb +
                            " PATH VALUE (an object path has no spaces here)");
            if (verb == "slider") {
                e.verb = ScriptVerb::Slider;
                if (!toFloat(e.text, e.value.x))
                    return fail("slider value must be a number, not \"" + e.text + "\"");
            } else if (verb == "toggle") {
                e.verb = ScriptVerb::Toggle;
                if (e.text == "on" || e.text == "true" || e.text == "1")
                    e.value.x = 1;
                else if (e.text == "off" || e.text == "false" || e.text == "0")
                    e.value.x = 0;
                else
                    return fail("toggle takes on or off, not \"" + e.text + "\"");
            } else if (verb == "dropdown") {
                e.verb = ScriptVerb::Dropdown;
                // The event holds the index as a float, exact up to 2^24: no list is that long,
                // and a larger number would not come back as the same index (or fit an int).
                constexpr long kLargestIndex = 1L << 24;
                long idx;
                // idx has no value until toLong succeeds; the order of the tests keeps it from
                // being read before that.
                if (!toLong(e.text, idx) || idx < 0 || idx > kLargestIndex)
                    return fail("dropdown takes an option index, not \"" + e.text + "\"");
                e.value.x = static_cast<float>(idx);
            } else {
                e.verb = ScriptVerb::Text;
            }
        } else if (verb == "pointer") {
            if (w.size() != 4 && w.size() != 5) return fail("usage: FRAME pointer X Y [down|up]");
            e.verb = ScriptVerb::Feed;
            // A plain move is the default kind, and a fifth word turns it into a press or a
            // release. All three carry the position.
            e.input.kind = InputEvent::Kind::Pointer;
            if (w.size() == 5) {
                if (w[4] != "down" && w[4] != "up")
                    return fail("pointer takes down or up, not \"" + w[4] + "\"");
                e.input.kind =
                    w[4] == "down" ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp;
            }
            if (!toFloat(w[2], e.input.value.x) || !toFloat(w[3], e.input.value.y))
                return fail("pointer takes two numbers, canvas pixels");
        } else if (verb == "motion") {
            if (w.size() != 4) return fail("usage: FRAME motion DX DY");
            e.verb = ScriptVerb::Feed;
            e.input.kind = InputEvent::Kind::Motion;
            if (!toFloat(w[2], e.input.value.x) || !toFloat(w[3], e.input.value.y))
                return fail("motion takes two numbers, canvas pixels");
        } else if (verb == "pad") {
            e.verb = ScriptVerb::Feed;
            if (w.size() == 3 && (w[2] == "connected" || w[2] == "disconnected")) {
                e.input.kind = InputEvent::Kind::PadConnected;
                // The down flag doubles as the connected state for this kind of event, and the
                // formatter reads it back the same way.
                e.input.down = w[2] == "connected";
            } else if (w.size() == 5 && w[2] == "button") {
                auto b = gamepadButtonFromName(w[3]);
                if (!b) return fail("unknown pad button \"" + w[3] + "\"");
                if (w[4] != "down" && w[4] != "up")
                    return fail("pad button takes down or up, not \"" + w[4] + "\"");
                e.input.kind = InputEvent::Kind::PadButton;
                e.input.code = static_cast<uint8_t>(*b);
                e.input.down = w[4] == "down";
            } else if (w.size() == 5 && w[2] == "axis") {
                auto a = gamepadAxisFromName(w[3]);
                if (!a) return fail("unknown pad axis \"" + w[3] + "\"");
                e.input.kind = InputEvent::Kind::PadAxis;
                e.input.code = static_cast<uint8_t>(*a);
                if (!toFloat(w[4], e.input.value.x))
                    return fail("pad axis value must be a number, not \"" + w[4] + "\"");
            } else {
                return fail("usage: FRAME pad connected|disconnected, FRAME pad button NAME "
                            "down|up, FRAME pad axis NAME VALUE");
            }
        } else if (verb == "focus") {
            if (w.size() != 3 || w[2] != "lost") return fail("usage: FRAME focus lost");
            e.verb = ScriptVerb::Feed;
            e.input.kind = InputEvent::Kind::ReleaseAll;
        } else if (verb == "type") {
            if (w.size() < 3) return fail("usage: FRAME type TEXT");
            e.verb = ScriptVerb::Type;
            e.text = restAfter(line, 2);
        } else if (verb == "dt") {
            if (w.size() < 3) return fail("usage: FRAME dt SECONDS...");
            e.verb = ScriptVerb::FrameTime;
            for (size_t i = 2; i < w.size(); ++i) {
                float t;
                // Written as !(t >= 0) rather than t < 0 so that a NaN, which fails every
                // comparison, is refused too. Both 0 and 1 are accepted.
                if (!toFloat(w[i], t) || !(t >= 0) || t > 1)
                    return fail("a frame time is a number of seconds from 0 to 1, not \"" + w[i] +
                                "\"");
                // One event holds the whole run of times, starting at its own frame: "12 dt 0.016
                // 0.017" covers frames 12 and 13 but is sorted as frame 12.
                e.times.push_back(t);
            }
        } else if (verb == "end") {
            if (w.size() != 2) return fail("usage: FRAME end");
            e.verb = ScriptVerb::End;
        } else if (verb == "dump" || verb == "screenshot") {
            if (w.size() < 3) return fail("usage: FRAME " + verb + " FILE");
            e.verb = verb == "dump" ? ScriptVerb::Dump : ScriptVerb::Screenshot;
            e.name = restAfter(line, 2);
        } else {
            return fail("unknown verb \"" + verb + "\"");
        }
        result.events.push_back(std::move(e));
    }
    // Lines may be written out of frame order. The sort has to be stable because events of the
    // same frame keep the order of their lines: a key down and a key up on frame 10 would mean
    // something else if swapped.
    std::stable_sort(result.events.begin(), result.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return result;
}

ScriptParse loadInputScript(const std::string& path) {
    // Opened as binary so the bytes arrive unchanged on every platform; the parser itself drops
    // the carriage return of Windows line ends.
    std::ifstream in(path, std::ios::binary);
    // A folder opens as a stream on Linux, and reads as nothing.
    std::error_code ec;
    // The overload with an error code does not throw; if the check itself fails it returns false
    // and the stream's own state decides.
    if (!in || std::filesystem::is_directory(path, ec)) {
        ScriptParse r;
        r.error = printable(path) + ": cannot read the input script";
        return r;
    }
    std::ostringstream text;
    // An empty file inserts nothing and sets the fail bit of text, but str() still returns an
    // empty string, so the result is a script with no events and no error.
    text << in.rdbuf();
    return parseInputScript(text.str(), path);
}

std::string formatFloat(float v) {
    char buf[32];
    // to_chars without a precision gives the shortest text that reads back as the same float, and
    // it ignores the locale, so the decimal mark is always a point. It writes no terminating zero,
    // so the string is built from the range up to end.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

// Keys, axis values and accelerometer readings become the same verbs a handwritten script uses,
// with codes turned into names. The remaining kinds travel whole inside a Feed event.
ScriptEvent scriptEventOf(long frame, const InputEvent& in) {
    using K = InputEvent::Kind;
    ScriptEvent e;
    e.frame = frame;
    switch (in.kind) {
    case K::Key:
        e.verb = ScriptVerb::Key;
        e.down = in.down;
        e.name = std::string(keyName(static_cast<Key>(in.code)));
        break;
    case K::Axis:
        e.verb = ScriptVerb::Axis;
        e.name = std::string(inputAxisName(in.code));
        e.value.x = in.value.x;
        break;
    case K::Accel:
        e.verb = ScriptVerb::Accel;
        e.value = in.value;
        break;
    default:
        e.verb = ScriptVerb::Feed;
        e.input = in;
        break;
    }
    return e;
}

// Neither switch has a default: a new verb or device kind without a case here would give only the
// frame number, which the parser rejects as a line with no verb.
std::string formatScriptEvent(const ScriptEvent& e) {
    std::ostringstream out;
    out << e.frame << ' ';
    const auto f = [](float v) { return formatFloat(v); };
    using K = InputEvent::Kind;
    switch (e.verb) {
    case ScriptVerb::Key:
        out << "key " << (e.down ? "down " : "up ") << e.name;
        break;
    case ScriptVerb::Axis:
        out << "axis " << e.name << ' ' << f(e.value.x);
        break;
    case ScriptVerb::Accel:
        out << "accel " << f(e.value.x) << ' ' << f(e.value.y) << ' ' << f(e.value.z);
        break;
    case ScriptVerb::Feed: {
        const InputEvent& in = e.input;
        switch (in.kind) {
        case K::AxisClear:
            // An axis name with a space, such as Mouse X, comes out as two words, and the parser
            // joins them again.
            out << "axis " << inputAxisName(in.code) << " off";
            break;
        case K::Pointer:
            out << "pointer " << f(in.value.x) << ' ' << f(in.value.y);
            break;
        case K::PointerDown:
            out << "pointer " << f(in.value.x) << ' ' << f(in.value.y) << " down";
            break;
        case K::PointerUp:
            out << "pointer " << f(in.value.x) << ' ' << f(in.value.y) << " up";
            break;
        case K::Motion:
            out << "motion " << f(in.value.x) << ' ' << f(in.value.y);
            break;
        case K::PadConnected:
            out << "pad " << (in.down ? "connected" : "disconnected");
            break;
        case K::PadButton:
            out << "pad button " << gamepadButtonName(static_cast<GamepadButton>(in.code))
                << (in.down ? " down" : " up");
            break;
        case K::PadAxis:
            out << "pad axis " << gamepadAxisName(static_cast<GamepadAxis>(in.code)) << ' '
                << f(in.value.x);
            break;
        case K::ReleaseAll:
            out << "focus lost";
            break;
        // scriptEventOf and the parser give keys, axis values and accelerometer readings their own
        // verbs. These last three cases write the same lines for a Feed event that carries such a
        // kind directly.
        case K::Key:
            out << "key " << (in.down ? "down " : "up ") << keyName(static_cast<Key>(in.code));
            break;
        case K::Axis:
            out << "axis " << inputAxisName(in.code) << ' ' << f(in.value.x);
            break;
        case K::Accel:
            out << "accel " << f(in.value.x) << ' ' << f(in.value.y) << ' ' << f(in.value.z);
            break;
        }
        break;
    }
    case ScriptVerb::Type:
        out << "type " << e.text;
        break;
    case ScriptVerb::FrameTime:
        // Each time brings its own leading space, so the list needs no separator handling.
        out << "dt";
        for (float t : e.times) out << ' ' << f(t);
        break;
    case ScriptVerb::End:
        out << "end";
        break;
    case ScriptVerb::Header:
        out << e.name << ' ' << e.text;
        break;
    case ScriptVerb::Press:
        out << "press " << e.name;
        break;
    case ScriptVerb::Release:
        out << "release " << e.name;
        break;
    case ScriptVerb::Click:
        out << "click " << e.name;
        break;
    case ScriptVerb::Slider:
        // Written from the parsed number and not from the text, so a script's 0.50 comes out as
        // 0.5.
        out << "slider " << e.name << ' ' << f(e.value.x);
        break;
    case ScriptVerb::Toggle:
        // The spellings true and 1 were reduced to the value 1 on reading, so they come back as
        // on.
        out << "toggle " << e.name << (e.value.x != 0 ? " on" : " off");
        break;
    case ScriptVerb::Dropdown:
        // The parser admits only whole indices up to 2^24, which a float holds exactly, so the
        // cast gives back the index that was read.
        out << "dropdown " << e.name << ' ' << static_cast<int>(e.value.x);
        break;
    case ScriptVerb::Text:
        out << "text " << e.name << ' ' << e.text;
        break;
    case ScriptVerb::Dump:
        out << "dump " << e.name;
        break;
    case ScriptVerb::Screenshot:
        out << "screenshot " << e.name;
        break;
    }
    return out.str();
}

}  // namespace ot
