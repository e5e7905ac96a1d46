/*
 * Turns the bike's physics contacts into a sound, then either a death passed to the game manager
 * or a sideways bounce. While a contact lasts and as it ends, only the bike's spin is cancelled.
 * Sound and death depend on what start() sets up; until then the null checks skip them.
 */
#include "ride/collision_controller.h"

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"
#include "ride/game_manager.h"
#include "services/audio_mgr.h"
#include "world/traffic_car.h"

namespace ot {

namespace {
constexpr std::string_view kRoadTag = "Road";
constexpr std::string_view kTrafficTag = "Traffic Car";

bool tagged(const Collision& c, std::string_view tag) {
    return c.sceneObject && c.sceneObject->compareTag(tag);
}
}  // namespace

void CollisionController::start() {
    manager = engine().findObjectOfType<GameManager>();
    auto& source = sceneObject().addComponent<AudioSource>();
    source.spatialBlend = 0;
    source.volume = AudioMgr::EffectsVolume();
    collisionSource = &source;
}

void CollisionController::onCollisionEnter(const Collision& collision) {
    if (tagged(collision, kRoadTag)) {
        playCollisionSound();
        // The road's edge kills by the speed at which bike and edge meet.
        if (glm::length(collision.relativeVelocity) > deadVelocity) {
            // The length spans all axes, so scraping along a still edge at 40 counts as 40 and
            // kills; exactly 30 still bounces.
            if (manager) manager->OnDead();
        } else {
            bounce();
        }
    }
    if (tagged(collision, kTrafficTag)) {
        playCollisionSound();
        // A car kills by the bike's own forward speed, whatever the car was doing.
        if (manager && manager->CurrentSpeed() > deadVelocity)
            manager->OnDead();
        else
            bounce();
        // Runs after OnDead, which may already have asked for this car's destruction. A revive
        // sets isActive again but leaves the component disabled.
        if (TrafficCar* car = collision.sceneObject->getComponentInParent<TrafficCar>())
            car->setEnabled(false);
    }
}

void CollisionController::onCollisionStay(const Collision& collision) {
    stopSpinning(collision);
}

void CollisionController::onCollisionExit(const Collision& collision) {
    stopSpinning(collision);
}

// Clears angular velocity only, so the bike keeps its travel speed.
void CollisionController::stopSpinning(const Collision& collision) {
    if (!tagged(collision, kRoadTag) && !tagged(collision, kTrafficTag)) return;
    if (auto* body = getComponent<Rigidbody>()) body->setAngularVelocity(vec3::zero);
}

void CollisionController::bounce() {
    if (auto* body = getComponent<Rigidbody>()) {
        const Vec3 v = body->velocity();
        // Only world x flips: (4, 0, 25) becomes (-4, 0, 25), keeping forward speed.
        body->setVelocity({-v.x, v.y, v.z});
    }
}

void CollisionController::playCollisionSound() {
    if (collisionSource && collisionSound) collisionSource->playOneShot(collisionSound);
}

void CollisionController::dumpFields(nlohmann::json& f) const {
    f["deadVelocity"] = deadVelocity;
}

}  // namespace ot
