/*
 * Shows the help object for a set time unless the stored mark is already 3. The mark is written
 * after the wait, not at the start.
 */
#include "ui/race/starting_help.h"

#include "core/pref_keys.h"
#include "platform/scene/engine.h"

namespace ot {

void StartingHelp::start() {
    if (readPref(PrefKey::FirstHelp) == 3) {
        sceneObject().setActive(false);
        return;
    }
    startRoutine(hideLater());
}

Routine StartingHelp::hideLater() {
    co_await waitSeconds(kShowSeconds);
    writePref(PrefKey::FirstHelp, 3);
    sceneObject().setActive(false);
}

}  // namespace ot
