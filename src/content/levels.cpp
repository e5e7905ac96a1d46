#include "content/levels.h"

#include <string>

#include "bike/input_system.h"
#include "content/bike_template.h"
#include "content/scenery.h"
#include "content/sounds/sound_bank.h"
#include "content/traffic_cars.h"
#include "platform/render/light.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/render_settings.h"
#include "platform/scene/engine.h"
#include "ride/game_manager.h"
#include "world/level_root.h"
#include "world/road_manager.h"
#include "world/spawn_point.h"
#include "world/vehicle_spawner.h"

namespace ot::content {

namespace {

constexpr float kFirstPieceZ = -200;   // the bike starts 200 into the first piece
constexpr float kTwinZ = -5000;        // the hidden lighting twins, far behind the start
constexpr float kSpawnerStartZ = 500;  // the spawner keeps this far ahead of the bike

Vec3 lin(uint32_t rgb) {
    return Vec3(colorFromHex(rgb));
}

struct Sky {
    RenderSettings settings;
    Vec3 sunEuler;  // the sun's rotation: its light travels along the object's forward
    Vec3 sunColor;
    float sunIntensity;
};

Sky skyOf(Landscape landscape) {
    Sky s;
    RenderSettings& r = s.settings;
    switch (landscape) {
        case Landscape::Highway:  // clear midday, the sun high behind the rider
            r.skyZenith = lin(0x2d6cd2);
            r.skyHorizon = lin(0xbcd9f2);
            r.skyCurve = 0.55f;
            r.sunGlowColor = lin(0xfff2d8);
            r.sunGlowStrength = 0.3f;
            r.ambientSky = {0.40f, 0.47f, 0.60f};
            r.ambientGround = {0.24f, 0.26f, 0.18f};
            r.fogColor = lin(0xc6dcef);
            r.fogStart = 90;
            r.fogEnd = 720;
            r.skyFogHeight = 0.1f;
            s.sunEuler = {48, 25, 0};
            s.sunColor = {1.0f, 0.95f, 0.86f};
            s.sunIntensity = 1.15f;
            break;
        case Landscape::Desert:  // the sun low ahead, the sky burning orange into violet
            r.skyZenith = lin(0x2e2563);
            r.skyHorizon = lin(0xff9350);
            r.skyCurve = 0.45f;
            r.sunGlowColor = lin(0xffb061);
            r.sunGlowStrength = 1.3f;
            r.sunGlowSharpness = 10;
            r.sunDiscSize = 2.2f;
            r.ambientSky = {0.46f, 0.33f, 0.40f};
            r.ambientGround = {0.38f, 0.22f, 0.13f};
            r.fogColor = lin(0xe88c5c);
            r.fogStart = 80;
            r.fogEnd = 680;
            r.fogSunScatter = 0.85f;
            r.skyFogHeight = 0.14f;
            s.sunEuler = {5, 198, 0};
            s.sunColor = {1.0f, 0.55f, 0.28f};
            s.sunIntensity = 1.25f;
            break;
        case Landscape::City:  // night: a low moon, the glow of the city on the haze
            r.skyZenith = lin(0x03050d);
            r.skyHorizon = lin(0x231d3a);
            r.skyCurve = 0.5f;
            r.sunGlowColor = lin(0x9fb4ff);
            r.sunGlowStrength = 0.15f;
            r.sunGlowSharpness = 60;
            r.sunDiscSize = 0.9f;
            r.ambientSky = {0.07f, 0.08f, 0.13f};
            r.ambientGround = {0.05f, 0.045f, 0.04f};
            r.fogColor = lin(0x16182a);
            r.fogStart = 40;
            r.fogEnd = 520;
            r.fogSunScatter = 0.1f;
            r.skyFogHeight = 0.1f;
            r.exposure = 1.1f;
            s.sunEuler = {30, 160, 0};
            s.sunColor = {0.32f, 0.38f, 0.55f};
            s.sunIntensity = 0.5f;
            break;
        case Landscape::Forest:  // overcast, snow light from everywhere, thick white haze
            r.skyZenith = lin(0x8ea3ba);
            r.skyHorizon = lin(0xe1e8ef);
            r.skyCurve = 0.7f;
            r.sunGlowColor = lin(0xffffff);
            r.sunGlowStrength = 0.15f;
            r.sunDiscSize = 0;
            r.ambientSky = {0.60f, 0.65f, 0.74f};
            r.ambientGround = {0.48f, 0.50f, 0.55f};
            r.fogColor = lin(0xd9e1ea);
            r.fogStart = 25;
            r.fogEnd = 440;
            r.fogSunScatter = 0;
            r.skyFogHeight = 0.2f;
            s.sunEuler = {40, -35, 0};
            s.sunColor = {0.86f, 0.89f, 0.96f};
            s.sunIntensity = 0.55f;
            break;
    }
    r.pointLights = sceneryHasLamps(landscape);
    return s;
}

// One lane point per lane; oncoming lanes' points are turned round.
void addSpawner(Engine& e, const RoadStyle& style) {
    SceneObject& o = e.createObject("VehicleSpawner");
    o.transform().setPosition({0, 0, kSpawnerStartZ});
    auto& spawner = o.addComponent<VehicleSpawner>();
    for (std::string_view name : kTrafficCarNames) spawner.vehicles.emplace_back(name);
    const std::vector<float> lanes = laneCentres(style);
    for (size_t i = 0; i < lanes.size(); ++i) {
        SceneObject& point = e.createObject("Lane" + std::to_string(i), &o.transform());
        point.transform().setLocalPosition({lanes[i], 0, 0});
        if (static_cast<int>(i) < style.oncomingLanes)
            point.transform().setLocalEulerAngles({0, 180, 0});
        spawner.Lines.emplace_back(&point);
    }
}

}  // namespace

Landscape levelLandscape(int number) {
    switch (number) {
        case 2:
            return Landscape::Desert;
        case 3:
            return Landscape::City;
        case 4:
            return Landscape::Forest;
        default:
            return Landscape::Highway;
    }
}

void buildLevel(Engine& e, int number) {
    const RoadStyle& style = roadStyle(levelLandscape(number));
    const Sky sky = skyOf(style.landscape);
    renderSettings() = sky.settings;

    // First, so the bike exists by the time the road pieces start looking for it.
    auto& root = e.createObject("LevelRoot").addComponent<LevelRoot>();
    root.gameRootUI = "RaceInterface";
    root.spawnPoint = "SpawnPoint";

    SceneObject& sun = e.createObject("Sun");
    sun.transform().setEulerAngles(sky.sunEuler);
    auto& light = sun.addComponent<Light>();
    light.type = LightType::Directional;
    light.color = sky.sunColor;
    light.intensity = sky.sunIntensity;

    // The first stretch is pieces 0 and 1, so the next piece the road loads is 2.
    e.createObject("RoadManager").addComponent<RoadManager>().roadIndex = 1;

    SceneObject& baked = e.createObject("BakedLighting");
    for (int v = 0; v < kPieceVariants; ++v) {
        SceneObject& twin = buildRoadPiece(e, style, v, true);
        twin.transform().setParent(&baked.transform(), false);
        twin.transform().setLocalPosition({0, 0, kTwinZ - kPieceLength * static_cast<float>(v)});
    }
    e.instantiate(pieceName(style, 0), {0, 0, kFirstPieceZ}, identityQuat());
    e.instantiate(pieceName(style, 1), {0, 0, kFirstPieceZ + kPieceLength}, identityQuat());

    SceneObject& manager = e.createObject("GameManager");
    auto& rules = manager.addComponent<GameManager>();
    rules.timeDownSound = sound("countdown_warning");
    rules.windSound = sound("award");
    rules.deadSound = sound("crash");

    // The race interface brings the on-screen controls; until it exists the level has the
    // rider controls of its own (keyboard, tilt and the automatic throttle).
    if (!e.hasTemplate("RaceInterface")) {
        SceneObject& controls = e.createObject("RiderControls");
        controls.addComponent<InputSystem>().steerMode = SteerMode::Buttons;
    }

    addSpawner(e, style);
}

void registerLevels(Engine& engine) {
    engine.registerTemplate("SpawnPoint", [](Engine& e) -> SceneObject& {
        SceneObject& point = e.createObject("SpawnPoint");
        point.transform().setPosition({0, kBikeRideHeight, 0});
        auto& spawn = point.addComponent<SpawnPoint>();
        for (int i = 0; i < kBikeCount; ++i) spawn.cars.push_back(bikeTemplateName(i));
        return point;
    });
    for (int n = 1; n <= kLevelCount; ++n)
        engine.registerScene("Level" + std::to_string(n), [n](Engine& e) { buildLevel(e, n); });
}

}  // namespace ot::content
