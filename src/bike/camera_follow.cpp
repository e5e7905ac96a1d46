#include "bike/camera_follow.h"

#include <nlohmann/json.hpp>

#include "platform/scene/engine.h"

namespace ot {

void CameraFollow::start() {
    startRoutine(findPlayer());
}

// The player's bike is created during the first frame; it is certainly there by its end.
Routine CameraFollow::findPlayer() {
    co_await endOfFrame();
    target = engine().findWithTag("Player");
    started = true;
}

void CameraFollow::update() {
    if (!started) return;
    Vec3 p = transform().position();
    if (!isFinished) {
        SceneObject* player = target.get();
        if (!player) return;  // no player in the scene: stay put
        transform().setPosition({p.x, p.y, player->transform().position().z + zOffset});
    } else {
        transform().setPosition({p.x, p.y, p.z - zOffset * Time::deltaTime()});
    }
}

void CameraFollow::dumpFields(nlohmann::json& f) const {
    f["target"] = target ? nlohmann::json(target->name()) : nlohmann::json(nullptr);
    f["zOffset"] = zOffset;
    f["isFinished"] = isFinished;
    f["started"] = started;
}

}  // namespace ot
