/*
 * Turns the advert configuration file into an AdSettings value that is kept for the run. Parsing
 * starts from the built-in values and overwrites only the fields that are present and valid, so a
 * bad entry costs that one field and a log line. The first call to adSettings() loads the file,
 * unless setAdSettings() has already supplied a value.
 */
#include "platform/ads/ad_settings.h"

#include <nlohmann/json.hpp>

#include "platform/base/assets.h"
#include "platform/base/log.h"

namespace ot::ads {
namespace {

constexpr const char* kFile = "ads.json";

void problem(const std::string& source, std::string_view field, std::string_view what) {
    logError(source + ": field \"" + std::string(field) + "\" " + std::string(what) +
             "; using the built-in value");
}

// An absent key keeps the built-in value silently; a wrong type or an empty text keeps it too, but
// logs an error.
void readText(const nlohmann::json& obj, const char* key, std::string_view field,
              const std::string& source, std::string& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    if (!it->is_string() || it->get<std::string>().empty())
        return problem(source, field, "must be a non-empty text");
    out = it->get<std::string>();
}

// Follows the same rule as readText() for numbers, with 0 allowed. The reward amount is read
// through it as well, so the message speaks of a number and not of seconds.
void readSeconds(const nlohmann::json& obj, const char* key, std::string_view field,
                 const std::string& source, double& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    if (!it->is_number() || it->get<double>() < 0)
        return problem(source, field, "must be a number of 0 or more");
    out = it->get<double>();
}

}  // namespace

// The match is exact, so "Fill" with a capital gives no mode.
std::optional<AnswerMode> parseAnswerMode(std::string_view text) {
    if (text == "fill") return AnswerMode::Fill;
    if (text == "nofill") return AnswerMode::NoFill;
    if (text == "skip") return AnswerMode::Skip;
    return std::nullopt;
}

// Returns the same words parseAnswerMode() accepts, so a name can be parsed back; keep the two in
// step when adding a mode.
std::string_view answerModeName(AnswerMode mode) {
    switch (mode) {
        case AnswerMode::Fill:
            return "fill";
        case AnswerMode::NoFill:
            return "nofill";
        case AnswerMode::Skip:
            return "skip";
    }
    return "fill";
}

// With "loadSeconds" -1 and "rewardedSeconds" 8 under "network", the first logs an error and stays
// built-in while the second becomes 8.
AdSettings parseAdSettings(std::string_view text, const std::string& source) {
    AdSettings s;
    // The false argument turns exceptions off: malformed text gives a discarded value, which is
    // tested next.
    nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        logError(source + ": not a JSON object; using the built-in advert settings");
        return s;
    }
    readText(root, "publisherId", "publisherId", source, s.publisherId);
    readText(root, "rewardedAdUnitId", "rewardedAdUnitId", source, s.rewardedAdUnitId);
    readText(root, "interstitialAdUnitId", "interstitialAdUnitId", source, s.interstitialAdUnitId);
    readText(root, "bannerAdUnitId", "bannerAdUnitId", source, s.bannerAdUnitId);
    auto net = root.find("network");
    if (net == root.end()) return s;
    if (!net->is_object()) {
        problem(source, "network", "must be an object");
        return s;
    }
    if (auto m = net->find("mode"); m != net->end()) {
        // Stays empty for a non-string as well as for an unknown word, so both end in the same
        // error.
        std::optional<AnswerMode> mode;
        if (m->is_string()) mode = parseAnswerMode(m->get<std::string>());
        if (mode)
            s.mode = *mode;
        else
            problem(source, "network.mode", "must be \"fill\", \"nofill\" or \"skip\"");
    }
    readSeconds(*net, "loadSeconds", "network.loadSeconds", source, s.loadSeconds);
    readSeconds(*net, "rewardedSeconds", "network.rewardedSeconds", source, s.rewardedSeconds);
    readSeconds(*net, "skipSeconds", "network.skipSeconds", source, s.skipSeconds);
    readSeconds(*net, "rewardAmount", "network.rewardAmount", source, s.rewardAmount);
    readText(*net, "rewardType", "network.rewardType", source, s.rewardType);
    return s;
}

AdSettings loadAdSettings() {
    std::optional<std::string> text = readTextAsset(kFile);
    if (!text) {
        logWarning(assetPath(kFile) +
                   ": missing or unreadable; using the built-in advert settings");
        return AdSettings{};
    }
    return parseAdSettings(*text, assetPath(kFile));
}

namespace {
// A function-local static is created at first use, so it does not depend on the initialisation
// order of other files. Empty means nothing has been loaded or set yet.
std::optional<AdSettings>& runSettings() {
    static std::optional<AdSettings> settings;
    return settings;
}
}  // namespace

const AdSettings& adSettings() {
    // Built-in values used because the file was missing are kept too, so the read and its warning
    // are not repeated.
    if (!runSettings()) runSettings() = loadAdSettings();
    return *runSettings();
}

// Called before the first adSettings(), this keeps the file from being read; called later, it
// replaces the values seen through references already handed out.
void setAdSettings(const AdSettings& settings) {
    runSettings() = settings;
}

}  // namespace ot::ads
