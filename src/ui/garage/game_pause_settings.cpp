/*
 * Each control follows the same path: start() fills it from its pref without firing its handler,
 * and a change by the player runs a handler that writes the pref and then informs the running
 * ride, if there is one. Music differs in that the audio manager, not the ride, is informed. Each
 * control is optional: a handler whose control is absent does nothing.
 */
#include "ui/garage/game_pause_settings.h"

#include "core/constants.h"
#include "core/notification_center.h"
#include "core/pref_keys.h"
#include "platform/base/log.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "ride/game_manager.h"
#include "services/audio_mgr.h"
#include "ui/garage/garage_util.h"

namespace ot {

void GamePauseSettings::start() {
    if (Slider* s = steerSpeed.get()) s->setValueWithoutNotify(readPref(PrefKey::SteerSpeed));
    // Reads the slider, so it must follow the line that sets it; the silent set runs no handler
    // that would refresh the text.
    showSteerValue();
    if (Dropdown* d = steerMode.get()) d->setValueWithoutNotify(readPref(PrefKey::SteerMode));
    if (Dropdown* d = throttleMode.get()) d->setValueWithoutNotify(readPref(PrefKey::ThrottleMode));
#if defined(__ANDROID__)
    // A phone has no keyboard to ride with.
    if (Toggle* t = useKeyboard.get()) t->sceneObject().setActive(false);
#endif
    Toggle* keyboard = useKeyboard.get();
    if (keyboard) keyboard->setIsOnWithoutNotify(readFlag(PrefKey::UseKeyboard));
    // The silent set above tells the ride nothing, so the keyboard state is handed over here
    // explicitly.
    if (GameManager* gm = GameManager::Instance; gm && keyboard) gm->UseKeyboard(keyboard->isOn());
    UpdateMusicToggle();
}

// Takes the value from the slider itself, so the text shows what the slider holds rather than what
// the pref holds.
void GamePauseSettings::showSteerValue() {
    Slider* s = steerSpeed.get();
    if (Text* t = steerValueText.get(); t && s) t->text = garage::floatText(s->value());
}

void GamePauseSettings::SetSteerSpeed() {
    Slider* s = steerSpeed.get();
    if (!s) return;
    writePref(PrefKey::SteerSpeed, s->value());
    showSteerValue();
    if (GameManager* gm = GameManager::Instance) gm->UpdateSteerSpeed(s->value());
}

// UpdateGameControlSettings() is given no value, so the new mode is stored before the call.
// SelectThrottleMode() keeps the same order.
void GamePauseSettings::SelectSteerMode() {
    Dropdown* d = steerMode.get();
    if (!d) return;
    writePref(PrefKey::SteerMode, d->value());
    logInfo("SteerMode " + garage::plainInt(readPref(PrefKey::SteerMode)));
    if (GameManager* gm = GameManager::Instance) gm->UpdateGameControlSettings();
}

void GamePauseSettings::SelectThrottleMode() {
    Dropdown* d = throttleMode.get();
    if (!d) return;
    writePref(PrefKey::ThrottleMode, d->value());
    if (GameManager* gm = GameManager::Instance) gm->UpdateGameControlSettings();
}

void GamePauseSettings::SetUseKeyboard() {
    startRoutine(Save_UseKeyboard());
}

Routine GamePauseSettings::Save_UseKeyboard() {
    co_await endOfFrame();
    // Looked up only after the wait: the toggle may have gone by the end of the frame, and a
    // pointer taken earlier would then dangle.
    Toggle* t = useKeyboard.get();
    if (!t) co_return;
    writeFlag(PrefKey::UseKeyboard, t->isOn());
    if (GameManager* gm = GameManager::Instance) gm->UseKeyboard(t->isOn());
}

// Here the audio manager's switch decides and the toggle follows; in ToggleMusic() the toggle
// decides and the switch follows. The silent set keeps this call from running ToggleMusic().
void GamePauseSettings::UpdateMusicToggle() {
    AudioMgr& audio = AudioMgr::getInstance();
    if (Toggle* t = musicToggle.get()) t->setIsOnWithoutNotify(audio.MusicActive());
    if (audio.MusicActive())
        audio.ResumeMusic();
    else
        audio.PauseMusic();
}

void GamePauseSettings::ToggleMusic() {
    Toggle* t = musicToggle.get();
    if (!t) return;
    AudioMgr& audio = AudioMgr::getInstance();
    writeFlag(PrefKey::sm_mu, t->isOn());
    if (t->isOn())
        audio.ResumeMusic();
    else
        audio.PauseMusic();
    // The overload with an argument sets the switch that UpdateMusicToggle() reads, so the next
    // time the panel starts its toggle agrees with the music.
    audio.MusicActive(t->isOn());
}

// Only announces the closing, with false for "hide"; the panel does not deactivate itself.
void GamePauseSettings::OnBtnClose() {
    NotificationCenter::GetInstance().Emit(Constants::EventName::OnShowGamePauseSettings, {false});
}

void GamePauseSettings::dumpFields(nlohmann::json& f) const {
    f["steerSpeed"] = garage::refPath(steerSpeed);
    f["steerValueText"] = garage::refPath(steerValueText);
    f["throttleMode"] = garage::refPath(throttleMode);
    f["steerMode"] = garage::refPath(steerMode);
    f["useKeyboard"] = garage::refPath(useKeyboard);
    f["musicToggle"] = garage::refPath(musicToggle);
}

}  // namespace ot
