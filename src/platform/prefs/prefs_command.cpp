/*
 * Runs one command against the preference store and returns the exit code. The words are checked
 * in full first, then the store is opened for a moment, then the verb reads or writes it; results
 * go to OUT and complaints to ERR. list and get answer from the values loaded at open, so they
 * still work where the file cannot be written, while set and reset need a writable file and an
 * explicit commit.
 */
#include "platform/prefs/prefs_command.h"

#include <cmath>
#include <iostream>
#include <optional>
#include <string_view>

#include "platform/base/std_compat.h"  // <charconv>
#include "platform/prefs/pref_store.h"

namespace ot {

namespace {

constexpr const char* kUsage = "usage: overtake [--data-dir DIR] prefs list\n"
                               "       overtake [--data-dir DIR] prefs get KEY\n"
                               "       overtake [--data-dir DIR] prefs set KEY int|float VALUE\n"
                               "       overtake [--data-dir DIR] prefs reset\n";

std::string formatFloat(float v) {
    char text[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same float:
    // 0.1f prints as 0.1, not 0.100000001, so a finite value shown here can be given to set
    // unchanged.
    auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    return ec == std::errc() ? std::string(text, end) : std::string("nan");
}

std::string formatValue(const PrefEntry& e) {
    return e.type == PrefType::Int ? std::to_string(e.intValue) : formatFloat(e.floatValue);
}

// The whole of TEXT as a number, or nothing; WHY says what is wrong with it.
template <class T> std::optional<T> parseNumber(std::string_view text, std::string& why) {
    // from_chars takes a minus sign but no plus, so the plus is dropped here and "+5" reads as 5.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    T value{};
    std::from_chars_result r;
    if constexpr (std::is_same_v<T, float>) {
        r = std::from_chars(text.data(), text.data() + text.size(), value,
                            std::chars_format::general);
    } else {
        r = std::from_chars(text.data(), text.data() + text.size(), value);
    }
    if (r.ec == std::errc::result_out_of_range) {
        why = std::is_same_v<T, float> ? "out of float range" : "out of int range";
        return std::nullopt;
    }
    // from_chars stops at the first character it cannot use and still reports success, so the end
    // pointer must be compared too: "12abc" stops after 12, and "1.5" read as an int stops at the
    // point.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || text.empty()) {
        why = std::is_same_v<T, float> ? "not a number" : "not a whole number";
        return std::nullopt;
    }
    if constexpr (std::is_same_v<T, float>) {
        // from_chars reads "inf" and "nan" as floats without an error, so they are turned away
        // here.
        if (!std::isfinite(value)) {
            why = "not a finite number";
            return std::nullopt;
        }
    }
    return value;
}

}  // namespace

int runPrefsCommand(const std::vector<std::string>& args, const std::string& dataDir) {
    return runPrefsCommand(args, dataDir, std::cout, std::cerr);
}

int runPrefsCommand(const std::vector<std::string>& argsIn, const std::string& dataDirIn,
                    std::ostream& out, std::ostream& err) {
    std::vector<std::string> args = argsIn;
    std::string dataDir = dataDirIn;
    // A folder given here replaces the one passed in. Both words go before the verb is looked at,
    // so args[0] is the verb from here on.
    if (args.size() >= 2 && args[0] == "--data-dir") {
        dataDir = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    auto usage = [&](const std::string& problem) {
        err << "prefs: " << problem << "\n" << kUsage;
        return 2;
    };
    if (args.empty()) return usage("missing command");
    const std::string& verb = args[0];
    // Counts the verb itself: "get KEY" is 2, "set KEY TYPE VALUE" is 4. An unknown verb gets 4 as
    // well, but the next check rejects it before the count is used.
    std::size_t want = verb == "list" || verb == "reset" ? 1 : verb == "get" ? 2 : 4;
    if (verb != "list" && verb != "reset" && verb != "get" && verb != "set")
        return usage("unknown command '" + verb + "'");
    if (args.size() != want) return usage("wrong number of arguments for '" + verb + "'");
    if (want >= 2 && args[1].empty()) return usage("the key is empty");

    // Check the value before touching the store, so a bad command changes nothing.
    PrefType type = PrefType::Int;
    int intValue = 0;
    float floatValue = 0;
    if (verb == "set") {
        std::string why;
        if (args[2] == "int") {
            type = PrefType::Int;
            auto v = parseNumber<int>(args[3], why);
            if (!v) return usage("'" + args[3] + "' is " + why);
            intValue = *v;
        } else if (args[2] == "float") {
            type = PrefType::Float;
            auto v = parseNumber<float>(args[3], why);
            if (!v) return usage("'" + args[3] + "' is " + why);
            floatValue = *v;
        } else {
            return usage("the type must be int or float, not '" + args[2] + "'");
        }
    }

    PrefStore store;
    bool writable = store.open(dataDir.empty() ? defaultDataDir() : dataDir, PrefHold::Moment);
    const std::string& key = want >= 2 ? args[1] : verb;
    // Tested before any verb, so list and get also stop here when a game holds the store.
    if (store.inUse()) {
        err << "prefs: " << store.filePath()
            << " is in use by a running game; close the game and try again\n";
        return 1;
    }

    if (verb == "list") {
        for (const PrefEntry& e : store.entries())
            out << e.key << ' ' << prefTypeName(e.type) << ' ' << formatValue(e) << '\n';
        return 0;
    }
    if (verb == "get") {
        auto stored = store.typeOf(key);
        if (!stored) {
            err << "prefs: no key '" << key << "' in " << store.filePath() << "\n";
            return 1;
        }
        if (*stored == PrefType::Int)
            out << store.getInt(key) << '\n';
        else
            out << formatFloat(store.getFloat(key)) << '\n';
        return 0;
    }

    if (verb == "set") {
        // Keeps a key to one type, since reading it with the other type counts as absent. An
        // absent key has no type yet and takes either one.
        if (auto stored = store.typeOf(key); stored && *stored != type) {
            err << "prefs: '" << key << "' is stored as " << prefTypeName(*stored)
                << "; refusing to write it as " << prefTypeName(type) << "\n";
            return 2;
        }
    }
    if (!writable) {
        err << "prefs: cannot write " << store.filePath() << "; nothing changed\n";
        return 1;
    }
    if (verb == "set") {
        if (type == PrefType::Int)
            store.setInt(key, intValue);
        else
            store.setFloat(key, floatValue);
    } else {
        store.deleteAll();
    }
    // No engine frame runs here to commit the change, and the destructor's commit could not report
    // a failure in the exit code.
    if (!store.commit()) {
        err << "prefs: saving to " << store.filePath() << " failed; nothing changed\n";
        return 1;
    }
    return 0;
}

}  // namespace ot
