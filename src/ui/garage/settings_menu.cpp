#include "ui/garage/settings_menu.h"

#include <algorithm>

#include "core/pref_keys.h"
#include "platform/app/screen.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "services/audio_mgr.h"
#include "ui/garage/garage_settings.h"
#include "ui/garage/garage_util.h"

namespace ot {
namespace {

constexpr int kCodeCoins[3] = {10000, 100000, 1000000};
constexpr int kEveryIndex = 100;       // the "all" codes cover the indexes 0 .. 99
constexpr int kDefaultResolution = 1;  // 720P, the size a window first opens at

// The switches of this screen that were on before the player ever touched them.
bool readOnByDefault(IntKey key) {
    return readFlag(key, flagYesValue(key.name));
}

int storedFrameRateIndex() {
    // A value outside the choices (a store edited by hand) reads as the display's rate.
    const int count = static_cast<int>(SettingsMenu::frameRateOptions().size());
    const int stored = readPref(PrefKey::FrameRateCap);
    return stored >= 0 && stored < count ? stored : 0;
}

}  // namespace

const std::array<SettingsMenu::WindowSize, 3>& SettingsMenu::resolutions() {
    static const std::array<WindowSize, 3> sizes{
        {{960, 540, "540P"}, {1280, 720, "720P"}, {1920, 1080, "1080P"}}};
    return sizes;
}

const std::array<SettingsMenu::FrameRateOption, 5>& SettingsMenu::frameRateOptions() {
    static const std::array<FrameRateOption, 5> options{
        {{0, "Display rate"}, {30, "30 FPS"}, {60, "60 FPS"}, {120, "120 FPS"}, {-1, "Unlimited"}}};
    return options;
}

void applyStoredScreenSettings() {
    Screen::setQualityLevel(readPref(PrefKey::Quality), true);
    Screen::setTargetFrameRate(
        SettingsMenu::frameRateOptions()[storedFrameRateIndex()].framesPerSecond);
}

void SettingsMenu::start() {
    showStored();
    shownOnce = true;
}

void SettingsMenu::onEnable() {
    if (shownOnce) showStored();
}

// The distance and coin-sound switches were on before they were settings: a player who never
// touched them keeps them on, here and in the ride.
void SettingsMenu::showStored() {
    if (Toggle* t = showDistance.get())
        t->setIsOnWithoutNotify(readOnByDefault(PrefKey::ShowDistance));
    if (Toggle* t = coinAudio.get()) t->setIsOnWithoutNotify(readOnByDefault(PrefKey::CoinAudio));
    if (Toggle* t = pauseWhenAway.get())
        t->setIsOnWithoutNotify(readOnByDefault(PrefKey::PauseOnFocusLoss));
    if (Dropdown* d = frameRate.get()) d->setValueWithoutNotify(storedFrameRateIndex());
    // Never chosen: the window opens at 1280 x 720.
    showResolution(readPref(PrefKey::Resolution, kDefaultResolution));
    showQuality(readPref(PrefKey::Quality));
    if (Slider* s = engineVolume.get()) s->setValueWithoutNotify(AudioMgr::EngineVolume());
    if (Slider* s = musicVolume.get()) s->setValueWithoutNotify(readPref(PrefKey::MusicVolume));
}

// Any other stored value leaves the label as the scene drew it.
void SettingsMenu::showResolution(int val) {
    Text* label = currentResolution.get();
    if (!label || val < 0 || val >= static_cast<int>(resolutions().size())) return;
    label->text = resolutions()[static_cast<size_t>(val)].label;
}

// The level the screen runs at: a stored level outside the table is clamped by the screen,
// and the label names the level in effect.
void SettingsMenu::showQuality(int val) {
    Text* label = currentQuality.get();
    if (!label) return;
    const int level = std::clamp(val, 0, Screen::kQualityLevelCount - 1);
    label->text = std::string(Screen::qualityNames()[static_cast<size_t>(level)]);
}

void SettingsMenu::SetEngineVolume() {
    if (Slider* s = engineVolume.get()) writePref(PrefKey::EngineVolume, s->value());
}

// Applied to the playing music at once, as on the other settings screen.
void SettingsMenu::SetMusicVolume() {
    Slider* s = musicVolume.get();
    if (!s) return;
    writePref(PrefKey::MusicVolume, s->value());
    AudioMgr::getInstance().MusicVolume(s->value());
}

void SettingsMenu::SetShowDistance() {
    startRoutine(saveDistance());
}

Routine SettingsMenu::saveDistance() {
    // Waits so that the switch is read in its final state for the frame, not in the middle of a
    // change.
    co_await endOfFrame();
    if (Toggle* t = showDistance.get()) writeFlag(PrefKey::ShowDistance, t->isOn());
}

void SettingsMenu::SetCoinAudio() {
    startRoutine(saveCoinAudio());
}

Routine SettingsMenu::saveCoinAudio() {
    co_await endOfFrame();
    if (Toggle* t = coinAudio.get()) writeFlag(PrefKey::CoinAudio, t->isOn());
}

void SettingsMenu::SetResolution(int val) {
    writePref(PrefKey::Resolution, val);
    showResolution(val);
    if (val >= 0 && val < static_cast<int>(resolutions().size())) {
        const WindowSize& size = resolutions()[static_cast<size_t>(val)];
        Screen::setWindowSize(size.width, size.height);
    }
}

void SettingsMenu::SetQualityLevel(int val) {
    writePref(PrefKey::Quality, val);
    showQuality(val);
    // Quality, unlike resolution, is also applied at once.
    Screen::setQualityLevel(val, true);
}

void SettingsMenu::SetPauseWhenAway() {
    startRoutine(savePauseWhenAway());
}

Routine SettingsMenu::savePauseWhenAway() {
    co_await endOfFrame();
    if (Toggle* t = pauseWhenAway.get()) writeFlag(PrefKey::PauseOnFocusLoss, t->isOn());
}

void SettingsMenu::SetFrameRate() {
    Dropdown* d = frameRate.get();
    if (!d) return;
    writePref(PrefKey::FrameRateCap, d->value());
    Screen::setTargetFrameRate(frameRateOptions()[storedFrameRateIndex()].framesPerSecond);
}

void SettingsMenu::EnterCheat() {
    const GarageSettings& settings = GarageSettings::instance();
    InputField* box = cheatBox.get();
    if (!activateCheats || !settings.developerEnabled || !box) return;
    const std::string& code = box->text();
    const DeveloperCodes& codes = settings.codes;
    // The groups are tried in order: coins, single levels, all levels, single cars, all cars. The
    // first match returns, so one entry has one effect.
    for (int i = 0; i < 3; ++i)
        if (code == codes.coinCodes[i]) {
            garage::addCoins(kCodeCoins[i]);
            return;
        }
    for (int i = 0; i < 10; ++i)
        if (code == codes.levelCodes[i]) {
            // Codes count from index 1: levelCodes[0] opens level 1 and levelCodes[9] opens level
            // 10. Level 0 needs no code of its own, as the first-run defaults already grant it.
            writeFlag(LevelKey(i + 1), true);
            return;
        }
    if (code == codes.allLevelsCode) {
        for (int i = 0; i < kEveryIndex; ++i) writeFlag(LevelKey(i), true);
        return;
    }
    for (int i = 0; i < 10; ++i)
        if (code == codes.carCodes[i]) {
            // The same shift applies to cars: carCodes[0] unlocks car 1.
            writeFlag(CarKey(i + 1), true);
            return;
        }
    if (code == codes.allCarsCode)
        for (int i = 0; i < kEveryIndex; ++i) writeFlag(CarKey(i), true);
}

void SettingsMenu::dumpFields(nlohmann::json& f) const {
    f["engineVolume"] = garage::refPath(engineVolume);
    f["musicVolume"] = garage::refPath(musicVolume);
    f["showDistance"] = garage::refPath(showDistance);
    f["coinAudio"] = garage::refPath(coinAudio);
    f["cheatBox"] = garage::refPath(cheatBox);
    f["currentResolution"] = garage::refPath(currentResolution);
    f["currentQuality"] = garage::refPath(currentQuality);
    f["pauseWhenAway"] = garage::refPath(pauseWhenAway);
    f["frameRate"] = garage::refPath(frameRate);
    f["activateCheats"] = activateCheats;
}

}  // namespace ot
