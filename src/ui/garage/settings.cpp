/*
 * Moves each setting between its control and the preference store. Showing the screen copies the
 * store into the controls; a change handler then writes its control's value back under the same
 * key. Quality, music volume and the two ride modes are also passed on to the code that uses them,
 * after the write. The references to controls are tested before use, so a scene can leave a
 * control out and its handler then does nothing.
 */
#include "ui/garage/settings.h"

#include "bike/input_system.h"
#include "core/pref_keys.h"
#include "platform/app/screen.h"
#include "platform/scene/engine.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "services/audio_mgr.h"
#include "ui/garage/garage_settings.h"
#include "ui/garage/garage_util.h"
#include "ui/garage/main_menu.h"

namespace ot {
namespace {
constexpr int kCheatCoins = 10000;
}  // namespace

// The controls take the stored values without calling their change handlers, which would
// only write the same values back (and create keys the player never set).
void Settings::start() {
    showStored();
    shownOnce = true;
}

// An enable that comes before start() is skipped, because start() fills the controls itself. Later
// ones read the store again.
void Settings::onEnable() {
    if (shownOnce) showStored();
}

void Settings::showStored() {
    // The effects switch silences the ride's sound effects; they were on before it did.
    if (Toggle* t = Effect.get())
        t->setIsOnWithoutNotify(readFlag(PrefKey::Effect, flagYesValue(PrefKey::Effect.name)));
    // No fallback is passed here, unlike for Effect, so an absent key gives readFlag's own
    // default.
    if (Toggle* t = camVibrate.get()) t->setIsOnWithoutNotify(readFlag(PrefKey::Vibrate));
    if (Dropdown* d = qualityDrop.get()) d->setValueWithoutNotify(readPref(PrefKey::Quality));
    if (Slider* s = musicVolume.get()) s->setValueWithoutNotify(readPref(PrefKey::MusicVolume));
    if (Slider* s = fxVolume.get()) s->setValueWithoutNotify(readPref(PrefKey::FXVolume));
    if (Dropdown* d = steerMode.get()) d->setValueWithoutNotify(readPref(PrefKey::SteerMode));
    if (Dropdown* d = throttleMode.get()) d->setValueWithoutNotify(readPref(PrefKey::ThrottleMode));
}

void Settings::Set_Effect() {
    startRoutine(Effect_Save());
}

// The toggle is looked up and read after the wait, so the value stored is the one it holds at the
// end of the frame. Two flips within a frame start two routines, and both write the final state.
Routine Settings::Effect_Save() {
    co_await endOfFrame();
    if (Toggle* t = Effect.get()) writeFlag(PrefKey::Effect, t->isOn());
}

void Settings::Set_CamVibrate() {
    startRoutine(Vibrate_Save());
}

Routine Settings::Vibrate_Save() {
    co_await endOfFrame();
    if (Toggle* t = camVibrate.get()) writeFlag(PrefKey::Vibrate, t->isOn());
}

// The option's index is stored and also used as the level itself, so the dropdown's options must
// stay in the order of the screen's quality levels.
void Settings::SetQualityLevel() {
    Dropdown* d = qualityDrop.get();
    if (!d) return;
    writePref(PrefKey::Quality, d->value());
    Screen::setQualityLevel(d->value(), false);
}

void Settings::Set_MusicVolume() {
    Slider* s = musicVolume.get();
    if (!s) return;
    writePref(PrefKey::MusicVolume, s->value());
    AudioMgr::getInstance().MusicVolume(s->value());
}

// Only stored: unlike the music volume, the new value is not handed to AudioMgr here.
void Settings::Set_FXVolume() {
    if (Slider* s = fxVolume.get()) writePref(PrefKey::FXVolume, s->value());
}

// UpdateSettings is given no value, so the mode handlers write the new mode to the store before
// they call this.
void Settings::updateControls() {
    if (auto* controls = getComponent<InputSystem>()) controls->UpdateSettings();
}

void Settings::SelectSteerMode() {
    Dropdown* d = steerMode.get();
    if (!d) return;
    writePref(PrefKey::SteerMode, d->value());
    updateControls();
}

void Settings::SelectThrottleMode() {
    Dropdown* d = throttleMode.get();
    if (!d) return;
    writePref(PrefKey::ThrottleMode, d->value());
    updateControls();
}

// The text must equal the code exactly, and the developer setting must be on. The box is not
// emptied, so each further call with the same text adds the coins again.
void Settings::CheckCheat() {
    const GarageSettings& settings = GarageSettings::instance();
    InputField* box = cheatBox.get();
    if (!settings.developerEnabled || !box || box->text() != settings.codes.settingsCode) return;
    const int coins = garage::addCoins(kCheatCoins);
    // The coins are already added at this point; a missing menu or label only means that the new
    // balance is not drawn here.
    if (MainMenu* menu = engine().findObjectOfType<MainMenu>())
        if (Text* label = menu->totalCoins.get()) label->text = garage::plainInt(coins);
}

void Settings::dumpFields(nlohmann::json& f) const {
    f["Effect"] = garage::refPath(Effect);
    f["camVibrate"] = garage::refPath(camVibrate);
    f["qualityDrop"] = garage::refPath(qualityDrop);
    f["musicVolume"] = garage::refPath(musicVolume);
    f["fxVolume"] = garage::refPath(fxVolume);
    f["throttleMode"] = garage::refPath(throttleMode);
    f["steerMode"] = garage::refPath(steerMode);
    f["cheatBox"] = garage::refPath(cheatBox);
}

}  // namespace ot
