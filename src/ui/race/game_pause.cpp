/*
 * Stops and restarts a ride by changing three things together: the ride manager's state, this
 * panel's visibility and the time scale. Retry and Exit put the scale back to 1 before they ask
 * for a scene, so the next scene does not begin frozen. Losing the window's focus ends in the same
 * Pause() once a row of checks has passed.
 */
#include "ui/race/game_pause.h"

#include <nlohmann/json.hpp>

#include "core/constants.h"
#include "core/notification_center.h"
#include "core/pref_keys.h"
#include "platform/scene/engine.h"
#include "ride/game_manager.h"
#include "ui/race/game_scene.h"

namespace ot {

void GamePause::Pause() {
    if (isFinished) return;
    if (GameManager* manager = GameManager::Instance) manager->Pause();
    sceneObject().setActive(true);
    Time::setTimeScale(0);
}

void GamePause::Resume() {
    if (GameManager* manager = GameManager::Instance) manager->Resume();
    sceneObject().setActive(false);
    Time::setTimeScale(1);
}

void GamePause::Retry() {
    Time::setTimeScale(1);
    engine().loadScene(engine().activeSceneName());
}

void GamePause::Exit() {
    Time::setTimeScale(1);
    engine().loadSceneAsync(garageName);
}

void GamePause::OnBtnSettings() {
    NotificationCenter::GetInstance().Emit(Constants::EventName::OnShowGamePauseSettings, {true});
}

bool GamePause::PauseWhenAway(Engine& engine) {
    if (!readFlag(PrefKey::PauseOnFocusLoss, flagYesValue(PrefKey::PauseOnFocusLoss.name)))
        return false;
    // The menu is reached through the race screen, so in a scene without a GameScene it stays null
    // and the answer is false.
    const GameScene* screen = engine.findObjectOfType<GameScene>();
    GamePause* pause = screen ? screen->gamePause.get() : nullptr;
    const GameManager* manager = GameManager::Instance;
    if (!pause || pause->isFinished || !manager || !manager->IsGameRunning()) return false;
    // Either sign of a halt is enough. Pausing on top of another halt would be harmful, as this
    // menu's Resume() sets the time scale to 1 and would end that halt too.
    if (engine.time().timeScale == 0 || pause->sceneObject().activeSelf()) return false;
    pause->Pause();
    return true;
}

void GamePause::dumpFields(nlohmann::json& fields) const {
    fields["garageName"] = garageName;
    fields["isFinished"] = isFinished;
}

}  // namespace ot
