// The advert settings shipped in assets/ads.json: the ad-unit identifiers and the publisher
// account, and how the simulated network of the desktop build answers.
//
//   { "publisherId": "...", "rewardedAdUnitId": "...", "interstitialAdUnitId": "...",
//     "bannerAdUnitId": "...",
//     "network": { "mode": "fill", "loadSeconds": 0.8, "rewardedSeconds": 5,
//                  "skipSeconds": 1.5, "rewardAmount": 1, "rewardType": "revive" } }
//
// A missing file, bad JSON or a bad field is reported with the file and the field, and the
// built-in value of that field is used: adverts never stop the game.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ot::ads {

// How the simulated network answers.
enum class AnswerMode {
    Fill,    // every load succeeds; a rewarded advert is watched to its end
    NoFill,  // every load fails ("No fill")
    Skip,    // loads succeed; the viewer closes every advert early (no reward)
};

std::optional<AnswerMode> parseAnswerMode(std::string_view text);  // "fill", "nofill", "skip"
std::string_view answerModeName(AnswerMode mode);

struct AdSettings {
    std::string publisherId = "ot-pub-7318402956";
    std::string rewardedAdUnitId = "ot-pub-7318402956/4081729365";
    std::string interstitialAdUnitId = "ot-pub-7318402956/9152630847";
    std::string bannerAdUnitId = "ot-pub-7318402956/2267094118";
    AnswerMode mode = AnswerMode::Fill;
    double loadSeconds = 0.8;      // time a load takes to answer
    double rewardedSeconds = 5.0;  // length of a rewarded advert
    double skipSeconds = 1.5;      // when the skipping viewer closes an advert
    double rewardAmount = 1;
    std::string rewardType = "revive";
};

// Parses the settings text; problems are logged naming SOURCE and the field.
AdSettings parseAdSettings(std::string_view text, const std::string& source);
// Reads assets/ads.json (or the built-in settings when it is missing, with a log line).
AdSettings loadAdSettings();

// The settings of the run: assets/ads.json, read on first use.
const AdSettings& adSettings();
// Replaces the settings of the run (tests, tools).
void setAdSettings(const AdSettings& settings);

}  // namespace ot::ads
