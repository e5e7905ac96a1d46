#include "content/test_level.h"

#include <cmath>

#include "content/bike_template.h"
#include "content/sounds/sound_bank.h"
#include "core/pref_keys.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/light.h"
#include "platform/scene/engine.h"
#include "ride/check_point.h"
#include "ride/game_manager.h"
#include "ride/score_trigger.h"
#include "world/traffic_car.h"

namespace ot::content {

namespace {

constexpr float kRoadStartZ = -100;
constexpr float kEdgeThickness = 0.5f;
constexpr float kEdgeHeight = 1.2f;
constexpr Vec3 kCarSize{2.0f, 1.5f, 4.4f};
constexpr float kCarMass = 5000;  // heavy enough that a bump does not send a parked car flying

SceneObject& staticBox(Engine& e, const char* name, Transform* parent, Vec3 center, Vec3 size,
                       const char* tag) {
    SceneObject& o = e.createObject(name, parent);
    o.transform().setLocalPosition(center);
    if (tag) o.setTag(tag);
    auto& box = o.addComponent<BoxCollider>();
    box.size = size;
    return o;
}

}  // namespace

SceneObject& buildParkedCar(Engine& e, Vec3 position, bool overtakeTrigger) {
    SceneObject& car = e.createObject("Car");
    car.setTag("Traffic Car");
    car.transform().setPosition(position);
    auto& body = car.addComponent<Rigidbody>();
    body.mass = kCarMass;
    body.drag = 0.5f;
    body.constraints = FreezeRotation;
    auto& box = car.addComponent<BoxCollider>();
    box.size = kCarSize;
    box.center = {0, kCarSize.y / 2, 0};
    car.addComponent<TrafficCar>();

    if (overtakeTrigger) {
        // Beside the car on the side of the road's centre line, so a bike riding down the
        // middle passes through it.
        SceneObject& zone = e.createObject("Overtake", &car.transform());
        const float reach = position.x;  // from the car's centre to x = 0
        zone.transform().setLocalPosition({-reach / 2, 1.0f, 0});
        auto& trigger = zone.addComponent<BoxCollider>();
        trigger.isTrigger = true;
        trigger.size = {std::fabs(reach) + 1.6f, 2.0f, 1.0f};
        zone.addComponent<ScoreTrigger>();
    }
    return car;
}

void buildTestLevel(Engine& e) {
    SceneObject& sun = e.createObject("Sun");
    sun.transform().setEulerAngles({50, -30, 0});
    auto& light = sun.addComponent<Light>();
    light.type = LightType::Directional;

    // The paved surface holds the parked cars up; it is not an edge, so it carries no tag.
    SceneObject& road = e.createObject("Road");
    const float midZ = kRoadStartZ + kTestRoadLength / 2;
    const float w = kTestRoadHalfWidth;
    staticBox(e, "Surface", &road.transform(), {0, -0.5f, midZ}, {2 * w + 2, 1, kTestRoadLength},
              nullptr);
    staticBox(e, "EdgeLeft", &road.transform(), {-w - kEdgeThickness / 2, kEdgeHeight / 2, midZ},
              {kEdgeThickness, kEdgeHeight, kTestRoadLength}, "Road");
    staticBox(e, "EdgeRight", &road.transform(), {w + kEdgeThickness / 2, kEdgeHeight / 2, midZ},
              {kEdgeThickness, kEdgeHeight, kTestRoadLength}, "Road");

    SceneObject& manager = e.createObject("GameManager");
    auto& rules = manager.addComponent<GameManager>();
    rules.timeDownSound = sound("countdown_warning");
    rules.windSound = sound("award");
    rules.deadSound = sound("crash");

    SceneObject& checkpoint = e.createObject("CheckPoint");
    checkpoint.transform().setPosition({0, 1.5f, kTestCheckpointZ});
    auto& gate = checkpoint.addComponent<BoxCollider>();
    gate.isTrigger = true;
    gate.size = {2 * w, 3, 2};
    checkpoint.addComponent<CheckPoint>();

    buildParkedCar(e, {2, 0, 150}, true);
    buildParkedCar(e, {-6, 0, 400}, false);
    buildParkedCar(e, {6, 0, 650}, false);
    buildParkedCar(e, {-2, 0, 900}, false);

    const int bike = readPref(PrefKey::CurrentBike);
    e.instantiate(bikeTemplateName(bike), {0, kBikeRideHeight, 0}, identityQuat());
}

void registerTestLevel(Engine& engine) {
    engine.registerScene("TestLevel", buildTestLevel);
}

}  // namespace ot::content
