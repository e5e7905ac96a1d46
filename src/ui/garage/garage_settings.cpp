/*
 * Reads the settings file once into a single shared object and turns faults in it into one
 * message. load() fetches the text, parse() checks it section by section through small helpers,
 * and those helpers throw a FieldError that parse() catches and completes with the file name. The
 * developer part is taken over as a whole or not at all, while store values read before a fault
 * are kept.
 */
#include "ui/garage/garage_settings.h"

#include <nlohmann/json.hpp>
#include <set>

#include "platform/base/assets.h"
#include "platform/base/log.h"

namespace ot {
namespace {

constexpr std::string_view kFile = "settings.json";

// Thrown by the readers below and caught in GarageSettings::parse(), so it never leaves this file.
struct FieldError {
    std::string message;
};

// The reference points into the parsed document and is valid only as long as that is. The section
// serves only the message, as in "store.appId" is missing.
const nlohmann::json& member(const nlohmann::json& obj, const std::string& section,
                             const char* key) {
    auto it = obj.find(key);
    if (it == obj.end()) throw FieldError{"\"" + section + "." + key + "\" is missing"};
    return *it;
}

std::string text(const nlohmann::json& obj, const std::string& section, const char* key) {
    const nlohmann::json& v = member(obj, section, key);
    if (!v.is_string() || v.get<std::string>().empty())
        throw FieldError{"\"" + section + "." + key + "\" must be a non-empty text"};
    return v.get<std::string>();
}

// N comes from the array passed in, so the struct sets the length: coinCodes takes exactly 3
// texts, and 2 or 4 are a fault.
template <size_t N>
void texts(const nlohmann::json& obj, const std::string& section, const char* key,
           std::array<std::string, N>& out) {
    const nlohmann::json& v = member(obj, section, key);
    if (!v.is_array() || v.size() != N)
        throw FieldError{"\"" + section + "." + key + "\" must be a list of " + std::to_string(N) +
                         " texts"};
    for (size_t i = 0; i < N; ++i) {
        // The index in the message counts from 0, so carCodes[2] is the third text.
        if (!v[i].is_string() || v[i].get<std::string>().empty())
            throw FieldError{"\"" + section + "." + key + "[" + std::to_string(i) +
                             "]\" must be a non-empty text"};
        out[i] = v[i].get<std::string>();
    }
}

// Every code must be present and valid even when "enabled" is false; the switch does not relax the
// checks.
void readDeveloper(const nlohmann::json& dev, GarageSettings& s) {
    const std::string section = "developer";
    if (!dev.is_object()) throw FieldError{"\"developer\" must be an object"};
    const nlohmann::json& enabled = member(dev, section, "enabled");
    if (!enabled.is_boolean()) throw FieldError{"\"developer.enabled\" must be true or false"};
    // Filled apart from s, so that a fault halfway leaves no partial set of codes in the settings.
    DeveloperCodes c;
    c.settingsCode = text(dev, section, "settingsCode");
    texts(dev, section, "coinCodes", c.coinCodes);
    texts(dev, section, "levelCodes", c.levelCodes);
    c.allLevelsCode = text(dev, section, "allLevelsCode");
    texts(dev, section, "carCodes", c.carCodes);
    c.allCarsCode = text(dev, section, "allCarsCode");
    // The settings menu takes the first code that matches; two equal texts would hide one.
    std::set<std::string> seen;
    // One set serves all the lists, so a coin code equal to a car code is rejected too.
    // insert().second is false when the text is already there.
    auto unique = [&](const std::string& code) {
        if (!seen.insert(code).second)
            throw FieldError{"the developer code \"" + code + "\" is given twice"};
    };
    // settingsCode is not checked against these: it is typed on the Settings screen, not in the
    // settings menu, so an equal text hides nothing.
    for (auto& t : c.coinCodes) unique(t);
    for (auto& t : c.levelCodes) unique(t);
    unique(c.allLevelsCode);
    for (auto& t : c.carCodes) unique(t);
    unique(c.allCarsCode);
    // Reached only after the last check that can throw, so codes and switch change together.
    s.codes = std::move(c);
    s.developerEnabled = enabled.get<bool>();
}

// Writes straight into s, so a fault in appId leaves the webHost already read in place, and
// parse() carries it over.
void readStore(const nlohmann::json& store, GarageSettings& s) {
    const std::string section = "store";
    if (!store.is_object()) throw FieldError{"\"store\" must be an object"};
    s.storeWebHost = text(store, section, "webHost");
    s.appId = text(store, section, "appId");
    s.developerId = text(store, section, "developerId");
}

GarageSettings load() {
    auto content = readTextAsset(std::string(kFile));
    if (!content) {
        logWarning(assetPath(std::string(kFile)) +
                   ": missing; the developer keys and codes are off");
        return {};
    }
    std::string error;
    GarageSettings s = GarageSettings::parse(*content, assetPath(std::string(kFile)), error);
    // The result is usable even with an error: parse() has already put defaults where the file
    // failed.
    if (!error.empty()) logError(error);
    return s;
}

}  // namespace

GarageSettings GarageSettings::parse(std::string_view content, std::string_view fileName,
                                     std::string& error) {
    error.clear();
    // The last argument turns exceptions off, so malformed text yields a discarded value, which
    // the next line tests.
    nlohmann::json root = nlohmann::json::parse(content, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = std::string(fileName) + ": not a JSON object; the developer keys and codes are off";
        return {};
    }
    GarageSettings s;
    try {
        // The store comes first so that a fault in the developer section does not cost the store
        // values. A fault in the store, in turn, means the developer section is not read.
        if (auto it = root.find("store"); it != root.end()) readStore(*it, s);
        if (auto it = root.find("developer"); it != root.end()) readDeveloper(*it, s);
    } catch (const FieldError& e) {
        error = std::string(fileName) + ": " + e.message + "; the developer keys and codes are off";
        GarageSettings fallback;
        fallback.storeWebHost = s.storeWebHost;
        fallback.appId = s.appId;
        fallback.developerId = s.developerId;
        return fallback;
    }
    return s;
}

GarageSettings& GarageSettings::instance() {
    // Loaded on the first call and kept for the rest of the run.
    static GarageSettings s = load();
    return s;
}

void GarageSettings::reload() {
    // Assigns into the same object, so references obtained earlier remain valid and see the new
    // values.
    instance() = load();
}

}  // namespace ot
