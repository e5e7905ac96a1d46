/*
 * Each frame update() places the object at its rest position plus a random offset whose reach is
 * proportional to the bike's speed. awake() reads the setting, onEnable() records the rest
 * position, and a routine begun in start() looks up the bike at the end of the frame; until then
 * the object is left alone.
 */
#include "bike/camera_shake.h"

#include <nlohmann/json.hpp>

#include "bike/bike_controller.h"
#include "core/pref_keys.h"
#include "platform/scene/engine.h"

namespace ot {

namespace {

constexpr float kShakeSeconds = 100000;  // outlasts any ride
constexpr float kDecreaseFactor = 0.1f;  // shake seconds used per second

}  // namespace

void CameraShake::awake() {
    decreaseFactor = kDecreaseFactor;
    shakeDuration = kShakeSeconds;
    isActive = readFlag(PrefKey::Vibrate);
}

void CameraShake::onEnable() {
    originalPos = transform().localPosition();
}

void CameraShake::start() {
    startRoutine(findPlayer());
}

Routine CameraShake::findPlayer() {
    co_await endOfFrame();
    if (SceneObject* player = engine().findWithTag("Player"))
        racer = player->getComponent<BikeController>();
}

Vec3 CameraShake::insideUnitSphere() {
    for (;;) {
        // Draws from the enclosing cube and rejects points outside the ball, which keeps the
        // spread even in all directions. About half the draws pass, so two tries are typical.
        Vec3 p{jitter.range(-1.0f, 1.0f), jitter.range(-1.0f, 1.0f), jitter.range(-1.0f, 1.0f)};
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

void CameraShake::update() {
    const BikeController* bike = racer.get();
    if (!bike || !isActive) return;
    currentSpeed = bike->currentSpeed;
    // At speed 140 with the default multiplier: 140 / (14000 x 100) = 0.0001 units.
    shakeAmount = currentSpeed / (speedMultiplier * 100);
    if (shakeDuration > 0) {
        // Offset from the stored rest position, not the current one, so the jitter never adds up
        // to a drift.
        transform().setLocalPosition(originalPos + insideUnitSphere() * shakeAmount);
        shakeDuration -= Time::deltaTime() * decreaseFactor;
    } else {
        shakeDuration = 0;
        transform().setLocalPosition(originalPos);
    }
}

void CameraShake::dumpFields(nlohmann::json& f) const {
    f["speedMultiplier"] = speedMultiplier;
    f["shakeDuration"] = shakeDuration;
    f["shakeAmount"] = shakeAmount;
    f["decreaseFactor"] = decreaseFactor;
    f["originalPos"] = {originalPos.x, originalPos.y, originalPos.z};
    f["currentSpeed"] = currentSpeed;
    f["isActive"] = isActive;
    f["racer"] = racer ? nlohmann::json(engine().pathOf(racer->sceneObject())) : nullptr;
}

}  // namespace ot
