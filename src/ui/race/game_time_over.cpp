/*
 * Counts up in update() from the moment Show() opens the panel, then hides it and runs the stored
 * callback once; Cancel() drops the callback instead.
 */
#include "ui/race/game_time_over.h"

#include <nlohmann/json.hpp>

#include "core/frame_rate.h"
#include "platform/scene/engine.h"

namespace ot {

void GameTimeOver::Show(TimeOverCallBack cb) {
    timeCount = 0;
    timeOverCallBack = std::move(cb);
    sceneObject().setActive(true);
}

void GameTimeOver::ShowGameRevive() {
    sceneObject().setActive(false);
    // Taken out first: the callback may show the panel again.
    TimeOverCallBack cb = std::move(timeOverCallBack);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly, and
    // before the call, so that a callback stored by a nested Show() survives.
    timeOverCallBack = nullptr;
    if (cb) cb();
}

void GameTimeOver::Cancel() {
    timeOverCallBack = nullptr;
    timeCount = 0;
    if (sceneObject().activeSelf()) sceneObject().setActive(false);
}

void GameTimeOver::update() {
    timeCount += Time::fixedDeltaTime() / 5 * tunedFrames(Time::unscaledDeltaTime());
    if (timeCount >= 1) {
        timeCount = 0;
        ShowGameRevive();
    }
}

void GameTimeOver::dumpFields(nlohmann::json& fields) const {
    fields["timeCount"] = timeCount;
    fields["timeOverCallBack"] = bool(timeOverCallBack);
}

}  // namespace ot
