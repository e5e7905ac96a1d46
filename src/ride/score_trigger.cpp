/*
 * Turns the player's touch into a single award: the checks in onTriggerEnter run first, then the
 * overtake is counted and coins or seconds go to the manager found at start.
 */
#include "ride/score_trigger.h"

#include <nlohmann/json.hpp>

#include "bike/bike_controller.h"
#include "core/constants.h"
#include "core/pref_keys.h"
#include "platform/physics/collider.h"
#include "platform/scene/engine.h"
#include "ride/game_manager.h"

namespace ot {

namespace {
constexpr int kOvertakeCoins = 5;  // an overtake's pay in the endless drive types
}

void ScoreTrigger::start() {
    manager = engine().findObjectOfType<GameManager>();
}

void ScoreTrigger::onTriggerEnter(Collider& other) {
    if (entered || !other.sceneObject().compareTag("Player")) return;
    BikeController* bike = other.sceneObject().getComponent<BikeController>();
    // At the default limit of 43, a pass at 42.9 returns here uncounted and a pass at exactly 43
    // is rewarded.
    if (!bike || bike->currentSpeed < scoreSpeed) return;
    if (!manager) return;

    manager->OvertakeCarTimes(manager->OvertakeCarTimes() + 1);
    scoreTemp = kOvertakeCoins;
    // Read at the pass itself, so the award follows the drive type stored at that moment.
    const int driveType = readIndexPref(PrefKey::SelectedDriveType, kDriveTypeCount);
    if (driveType == 1 || driveType == 3)
        manager->OnAddScore(scoreTemp);
    else
        manager->AddTime(awardedCheckTime);
    // Set last, so each early return above leaves the trigger armed.
    entered = true;
}

void ScoreTrigger::dumpFields(nlohmann::json& f) const {
    f["awardedCheckTime"] = awardedCheckTime;
    f["scoreSpeed"] = scoreSpeed;
    f["entered"] = entered;
    f["scoreTemp"] = scoreTemp;
}

}  // namespace ot
