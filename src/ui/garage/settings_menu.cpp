/*
 * Shows the stored settings and writes each change back to its key, with resolution and quality
 * shown as text labels instead of controls. Their buttons pass a value, which is stored and then
 * turned into a label by the same helpers that start uses. The two switches are saved through
 * routines that wait for the end of the frame. EnterCheat compares the typed text with the
 * developer codes and unlocks items by writing the ownership flags directly.
 */
#include "ui/garage/settings_menu.h"

#include "core/pref_keys.h"
#include "platform/app/screen.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "ui/garage/garage_settings.h"
#include "ui/garage/garage_util.h"

namespace ot {
namespace {

// Paired by index with coinCodes: the second code, index 1, pays 100000.
constexpr int kCodeCoins[3] = {10000, 100000, 1000000};
constexpr int kEveryIndex = 100;  // the "all" codes cover the indexes 0 .. 99

}  // namespace

void SettingsMenu::start() {
    // The controls are filled without notifying their handlers, so opening the screen writes
    // nothing back.
    if (Toggle* t = showDistance.get()) t->setIsOnWithoutNotify(readFlag(PrefKey::ShowDistance));
    if (Toggle* t = coinAudio.get()) t->setIsOnWithoutNotify(readFlag(PrefKey::CoinAudio));
    showResolution(readPref(PrefKey::Resolution));
    showQuality(readPref(PrefKey::Quality));
    if (Slider* s = engineVolume.get()) s->setValueWithoutNotify(readPref(PrefKey::EngineVolume));
    if (Slider* s = musicVolume.get()) s->setValueWithoutNotify(readPref(PrefKey::MusicVolume));
}

// Any other stored value leaves the label as the scene drew it.
void SettingsMenu::showResolution(int val) {
    Text* label = currentResolution.get();
    if (!label) return;
    switch (val) {
        case 0:
            label->text = "500";
            break;
        case 1:
            label->text = "720P";
            break;
        case 2:
            label->text = "1080P";
            break;
        default:
            break;
    }
}

// The Settings screen stores its dropdown index under the same key, so a value without a label
// here, such as 2, can arrive; the label then keeps its text.
void SettingsMenu::showQuality(int val) {
    Text* label = currentQuality.get();
    if (!label) return;
    switch (val) {
        case 0:
            label->text = "Low";
            break;
        case 3:
            label->text = "Medium";
            break;
        case 5:
            label->text = "High";
            break;
        default:
            break;
    }
}

void SettingsMenu::SetEngineVolume() {
    if (Slider* s = engineVolume.get()) writePref(PrefKey::EngineVolume, s->value());
}

void SettingsMenu::SetMusicVolume() {
    if (Slider* s = musicVolume.get()) writePref(PrefKey::MusicVolume, s->value());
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
    // The choice is stored and shown, but the screen's resolution is not changed at this point.
    writePref(PrefKey::Resolution, val);
    showResolution(val);
}

void SettingsMenu::SetQualityLevel(int val) {
    writePref(PrefKey::Quality, val);
    showQuality(val);
    // Quality, unlike resolution, is also applied at once.
    Screen::setQualityLevel(val, true);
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
    f["activateCheats"] = activateCheats;
}

}  // namespace ot
