/*
 * Converts a replay's header between the struct and its text lines at frame 0. The writer puts out
 * one "0 NAME VALUE" line for each setting; the reader takes the Header events of a script that is
 * already parsed, checks the values and fills the same struct, stopping at the first bad one. The
 * two must agree on names and spelling, because the reader passes over a name it does not know.
 * Comparing the version with the running game is left to the caller.
 */
#include "automation/replay.h"

#include <cmath>
#include <cstdint>
#include <sstream>

#include "platform/base/parse.h"
#include "platform/base/std_compat.h"  // <charconv>

#ifndef OT_VERSION
// Builds that define no version share this one, so their replays match each other's version.
#define OT_VERSION "dev"
#endif

namespace ot {
namespace {

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// The whole string must be one finite number: "1.5x", "inf" and an empty string fail. After a
// failure OUT may be unset or not finite, so it must not be read.
bool exactFloat(const std::string& s, float& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

std::string_view gameVersion() {
    return OT_VERSION;
}

std::string formatReplayHeader(const ReplayHeader& h) {
    std::ostringstream out;
    // The wall clock is cast to an integer because a stream would by default print a large double
    // in a form like 1.71235e+12, which loses digits and is no whole number to read back.
    out << "# Overtake replay: the settings the run started with, then every input it read\n"
        << "0 replay " << kReplayFormat << "\n"
        << "0 version " << h.version << "\n"
        << "0 scene " << h.scene << "\n"
        << "0 seed " << h.seed << "\n"
        << "0 wallclock " << static_cast<long long>(h.wallClockStart) << "\n";
    // An optional line is left out at its default value, which the reader then keeps.
    if (h.tiltEmulated) out << "0 tilt emulated\n";
    if (!h.driver.empty()) out << "0 driver " << h.driver << "\n";
    if (!h.ads.empty()) out << "0 ads " << h.ads << "\n";
    if (h.rideDistance) out << "0 ride " << formatFloat(*h.rideDistance) << "\n";
    if (h.rideFrom > 0) out << "0 from " << h.rideFrom << "\n";
    for (const PrefEntry& p : h.prefs) {
        // The reader splits this line at whitespace and wants exactly three words, so a key cannot
        // hold a space.
        out << "0 pref " << p.key << ' ';
        if (p.type == PrefType::Int)
            out << "int " << p.intValue << "\n";
        else
            out << "float " << formatFloat(p.floatValue) << "\n";
    }
    return out.str();
}

ReplayRead readReplayHeader(const ScriptParse& script, const std::string& source) {
    ReplayRead r;
    ReplayHeader& h = r.header;
    bool sawFormat = false, sawVersion = false, sawScene = false, sawSeed = false;
    // Returns a copy of R with what was read before the bad line still in its header.
    auto fail = [&](const ScriptEvent& e, const std::string& msg) {
        r.error = source + ":" + std::to_string(e.line) + ": " + msg;
        return r;
    };
    // When a name comes twice the later line wins, except for prefs, which are all kept in order.
    for (const ScriptEvent& e : script.events) {
        if (e.verb != ScriptVerb::Header) continue;
        const std::vector<std::string> w = wordsOf(e.text);
        if (e.name == "replay") {
            if (w.size() != 1 || w[0] != std::to_string(kReplayFormat))
                return fail(e, "a replay of format " + e.text +
                                   ", which this game cannot play "
                                   "(it plays format " +
                                   std::to_string(kReplayFormat) + ")");
            sawFormat = true;
        } else if (e.name == "version") {
            h.version = e.text;
            sawVersion = true;
        } else if (e.name == "scene") {
            h.scene = e.text;
            sawScene = true;
        } else if (e.name == "seed") {
            auto v = parseWhole(e.text);
            if (!v || *v < 0) return fail(e, "the seed is a whole number, not \"" + e.text + "\"");
            h.seed = static_cast<unsigned long>(*v);
            sawSeed = true;
        } else if (e.name == "wallclock") {
            auto v = parseWhole(e.text);
            if (!v || *v < 0)
                return fail(e, "the wall clock is whole milliseconds, not \"" + e.text + "\"");
            h.wallClockStart = static_cast<double>(*v);
        } else if (e.name == "tilt") {
            if (e.text != "emulated") return fail(e, "usage: 0 tilt emulated");
            h.tiltEmulated = true;
        } else if (e.name == "driver") {
            if (e.text != "autopilot" && e.text != "soak")
                return fail(e, "the driver is autopilot or soak, not \"" + e.text + "\"");
            h.driver = e.text;
        } else if (e.name == "ads") {
            if (e.text != "fill" && e.text != "nofill" && e.text != "skip")
                return fail(e, "ads takes fill, nofill or skip, not \"" + e.text + "\"");
            h.ads = e.text;
        } else if (e.name == "ride") {
            float d;
            if (!exactFloat(e.text, d)) return fail(e, "a ride's distance is a number");
            h.rideDistance = d;
        } else if (e.name == "from") {
            auto v = parseWhole(e.text);
            if (!v || *v < 0)
                return fail(e, "a ride begins at a frame number, not \"" + e.text + "\"");
            h.rideFrom = *v;
        } else if (e.name == "pref") {
            if (w.size() != 3 || (w[1] != "int" && w[1] != "float"))
                return fail(e, "usage: 0 pref KEY int|float VALUE");
            PrefEntry p;
            p.key = w[0];
            if (w[1] == "int") {
                auto v = parseWhole(w[2]);
                // The range is checked before the cast, as the parsed value may be wider than int:
                // 3000000000 is refused rather than wrapped.
                if (!v || *v < INT32_MIN || *v > INT32_MAX)
                    return fail(e, "\"" + w[2] + "\" is not a whole number");
                p.type = PrefType::Int;
                p.intValue = static_cast<int>(*v);
            } else {
                p.type = PrefType::Float;
                if (!exactFloat(w[2], p.floatValue))
                    return fail(e, "\"" + w[2] + "\" is not a number");
            }
            h.prefs.push_back(std::move(p));
        }
    }
    // The missing format line is reported first, so an ordinary input script is called no replay
    // instead of being told it lacks a version.
    if (!sawFormat) {
        r.error = source + ": not a replay (it has no \"0 replay " + std::to_string(kReplayFormat) +
                  "\" line)";
    } else if (!sawVersion || !sawScene || !sawSeed) {
        r.error = source + ": the replay's header lacks its " +
                  (!sawVersion ? "version"
                   : !sawScene ? "scene"
                               : "seed");
    }
    return r;
}

}  // namespace ot
