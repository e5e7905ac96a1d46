/*
 * Adds a fixed number of seconds to the GameManager's countdown whenever a collider tagged
 * "Player" enters the trigger; other colliders are ignored, and without a manager nothing is
 * added.
 */
#include "ride/check_point.h"

#include <nlohmann/json.hpp>

#include "platform/physics/collider.h"
#include "platform/scene/engine.h"
#include "ride/game_manager.h"

namespace ot {

void CheckPoint::start() {
    gameManager = engine().findObjectOfType<GameManager>();
}

void CheckPoint::onTriggerEnter(Collider& other) {
    if (!other.sceneObject().compareTag("Player")) return;
    if (gameManager) gameManager->CheckpointTime(static_cast<float>(chechpointTime));
}

void CheckPoint::dumpFields(nlohmann::json& f) const {
    f["chechpointTime"] = chechpointTime;
}

}  // namespace ot
