/*
 * Turns the panel's two controls into stored prefs and starts the level load. The toggle is
 * restored from its pref in start(), and later changes go back to that pref through a routine.
 */
#include "ui/garage/game_mode.h"

#include "core/pref_keys.h"
#include "platform/scene/engine.h"
#include "platform/ui/toggle.h"
#include "ui/garage/garage_util.h"

namespace ot {

void GameMode::start() {
    // Set silently, so that restoring the stored state does not run the change handler.
    if (Toggle* t = realisticControl.get())
        t->setIsOnWithoutNotify(readFlag(PrefKey::RealisticControl));
}

void GameMode::SelectDifficulty(int level) {
    writePref(PrefKey::Difficulty, level);
    garage::setActive(loading, true);
    const int index = readPref(PrefKey::LevelID);
    if (!garage::checkIndex(index, levelNames.size(), "GameMode.SelectDifficulty")) return;
    engine().loadSceneAsync(levelNames[index]);
}

void GameMode::SetRealisticControl() {
    startRoutine(save_Control());
}

Routine GameMode::save_Control() {
    // The toggle is read after the wait, so several changes within one frame store the last state.
    co_await endOfFrame();
    if (Toggle* t = realisticControl.get()) writeFlag(PrefKey::RealisticControl, t->isOn());
}

void GameMode::dumpFields(nlohmann::json& f) const {
    f["loading"] = garage::refPath(loading);
    f["levelNames"] = levelNames;
    f["realisticControl"] = garage::refPath(realisticControl);
}

}  // namespace ot
