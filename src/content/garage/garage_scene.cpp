#include "content/garage/garage_scene.h"

#include <algorithm>
#include <cmath>

#include "content/garage/garage_bikes.h"
#include "content/garage/garage_menu.h"
#include "content/sounds/sound_bank.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/scene/engine.h"
#include "ui/garage/garage_bike_sysc.h"
#include "ui/garage/mouse_orbit.h"

namespace ot::content {
namespace {

constexpr float kRoomHalf = 9.0f;  // the room is 18 x 18
constexpr float kRoomHeight = 5.0f;
constexpr float kStandRadius = 1.7f;
constexpr float kStandHeight = 0.14f;

// A flat face from `corner` along `u` and `v`, laid as tiles of at most two units so the
// strip lamps light it vertex by vertex (the renderer lights large triangles pixel by pixel,
// at many times the cost).
void tiledFace(MeshBuilder& b, Vec3 corner, Vec3 u, Vec3 v, Vec3 facing, Vec4 color) {
    const int nu = std::max(1, static_cast<int>(std::ceil(glm::length(u) / 2.0f)));
    const int nv = std::max(1, static_cast<int>(std::ceil(glm::length(v) / 2.0f)));
    const Vec3 du = u / static_cast<float>(nu), dv = v / static_cast<float>(nv);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            Vec3 p = corner + du * static_cast<float>(i) + dv * static_cast<float>(j);
            b.quad(p, p + du, p + du + dv, p + dv, facing, color);
        }
}

MeshPtr roomMesh() {
    MeshBuilder b;
    const Vec4 floor = colorFromHex(0x3A3D42);
    const Vec4 wall = colorFromHex(0x39414D);
    const Vec4 wallLow = colorFromHex(0x2A3038);
    const Vec4 stripe = colorFromHex(0xE07A2E);
    // Floor, with a darker square of painted concrete around the stand. Nothing is laid
    // over anything else where it can be helped (a software rasteriser pays for every layer):
    // the floor goes round the square, the wall starts above its skirting.
    constexpr float kSquare = 3.2f;
    tiledFace(b, {-kRoomHalf, 0, -kRoomHalf}, {kRoomHalf - kSquare, 0, 0}, {0, 0, kRoomHalf * 2},
              vec3::up, floor);
    tiledFace(b, {kSquare, 0, -kRoomHalf}, {kRoomHalf - kSquare, 0, 0}, {0, 0, kRoomHalf * 2},
              vec3::up, floor);
    for (float z0 : {-kRoomHalf, kSquare})
        tiledFace(b, {-kSquare, 0, z0}, {kSquare * 2, 0, 0}, {0, 0, kRoomHalf - kSquare}, vec3::up,
                  floor);
    tiledFace(b, {-kSquare, 0.004f, -kSquare}, {kSquare * 2, 0, 0}, {0, 0, kSquare * 2}, vec3::up,
              colorFromHex(0x2E3136));
    for (float s : {-1.0f, 1.0f}) {
        b.box({s * 3.2f, 0.004f, 0}, {0.08f, 0.006f, 6.4f}, colorFromHex(0xD9B23A));
        b.box({0, 0.004f, s * 3.2f}, {6.4f, 0.006f, 0.08f}, colorFromHex(0xD9B23A));
    }
    // Walls (their inside faces) with a darker skirting and an orange stripe.
    for (int side = 0; side < 4; ++side) {
        b.push(rotateEuler({0, 90.0f * static_cast<float>(side), 0}));
        const Vec3 inward{0, 0, -1};
        tiledFace(b, {-kRoomHalf, 1.2f, kRoomHalf}, {kRoomHalf * 2, 0, 0},
                  {0, kRoomHeight - 1.2f, 0}, inward, wall);
        tiledFace(b, {-kRoomHalf, 0, kRoomHalf - 0.05f}, {kRoomHalf * 2, 0, 0}, {0, 1.2f, 0},
                  inward, wallLow);
        b.quad({-kRoomHalf, 1.2f, kRoomHalf - 0.05f}, {kRoomHalf, 1.2f, kRoomHalf - 0.05f},
               {kRoomHalf, 1.2f, kRoomHalf}, {-kRoomHalf, 1.2f, kRoomHalf}, vec3::up, wallLow);
        b.box({0, 1.32f, kRoomHalf - 0.04f}, {kRoomHalf * 2, 0.14f, 0.05f}, stripe);
        b.pop();
    }
    tiledFace(b, {-kRoomHalf, kRoomHeight, -kRoomHalf}, {kRoomHalf * 2, 0, 0},
              {0, 0, kRoomHalf * 2}, -vec3::up, colorFromHex(0x23272E));
    // Roof beams.
    for (float x = -6; x <= 6; x += 4)
        b.box({x, kRoomHeight - 0.2f, 0}, {0.3f, 0.4f, kRoomHalf * 2}, colorFromHex(0x2E333B));

    // A workbench with a toolbox against the back wall.
    b.box({-3.5f, 0.9f, kRoomHalf - 0.6f}, {3.4f, 0.1f, 0.9f}, colorFromHex(0x7A5232));
    for (float x : {-5.0f, -2.0f})
        b.box({x, 0.45f, kRoomHalf - 0.6f}, {0.1f, 0.9f, 0.8f}, colorFromHex(0x2B2B2B));
    b.box({-4.3f, 1.2f, kRoomHalf - 0.6f}, {0.9f, 0.5f, 0.45f}, colorFromHex(0xC0392B));
    b.box({-4.3f, 1.46f, kRoomHalf - 0.6f}, {0.5f, 0.04f, 0.1f}, colorFromHex(0x1A1A1A));
    // A tool wall above it.
    b.box({-3.5f, 2.3f, kRoomHalf - 0.08f}, {3.4f, 1.4f, 0.05f}, colorFromHex(0x566270));
    for (int i = 0; i < 7; ++i)
        b.box({-4.9f + 0.45f * static_cast<float>(i), 2.3f, kRoomHalf - 0.14f},
              {0.06f, 0.5f + 0.1f * static_cast<float>(i % 3), 0.04f}, colorFromHex(0xB8BEC6));

    // Stacked tyres in a corner and along the side wall.
    for (int stack = 0; stack < 3; ++stack)
        for (int i = 0; i < 4 - stack; ++i)
            b.cylinder({kRoomHalf - 1.0f, 0.14f + 0.28f * static_cast<float>(i),
                        kRoomHalf - 1.0f - 1.0f * static_cast<float>(stack)},
                       vec3::up, 0.42f, 0.26f, 16, colorFromHex(0x1C1C1C), colorFromHex(0x2C2C2C));
    // Red cabinets on the left wall, a shelf of oil cans on the right.
    for (int i = 0; i < 3; ++i)
        b.box({-kRoomHalf + 0.45f, 0.8f, -3.0f + 1.05f * static_cast<float>(i)}, {0.8f, 1.6f, 1.0f},
              BoxColors(colorFromHex(0xA93226), colorFromHex(0xA93226), colorFromHex(0x7B241C),
                        colorFromHex(0x7B241C), colorFromHex(0xA93226), colorFromHex(0xA93226)));
    b.box({kRoomHalf - 0.35f, 1.6f, -2.0f}, {0.5f, 0.06f, 3.0f}, colorFromHex(0x6E4A2E));
    for (int i = 0; i < 8; ++i)
        b.cylinder({kRoomHalf - 0.35f, 1.78f, -3.2f + 0.34f * static_cast<float>(i)}, vec3::up,
                   0.11f, 0.3f, 10, colorFromHex(i % 2 ? 0x2E86DE : 0xF4D03F),
                   colorFromHex(0x222222));
    // A rolling door on the wall behind the camera's start.
    tiledFace(b, {-2.2f, 0, -kRoomHalf + 0.05f}, {4.4f, 0, 0}, {0, 3.8f, 0}, {0, 0, 1},
              colorFromHex(0x5D6D7E));
    for (int i = 0; i < 12; ++i)
        b.box({0, 0.2f + 0.3f * static_cast<float>(i), -kRoomHalf + 0.06f}, {4.4f, 0.03f, 0.03f},
              colorFromHex(0x4A5663));
    return b.build("GarageRoom");
}

MeshPtr standMesh() {
    MeshBuilder b;
    b.cylinder({0, kStandHeight * 0.5f, 0}, vec3::up, kStandRadius, kStandHeight, 32,
               colorFromHex(0x2B2F36), colorFromHex(0x353A42));
    b.cylinder({0, kStandHeight * 0.5f, 0}, vec3::up, kStandRadius + 0.04f, kStandHeight * 0.6f, 32,
               colorFromHex(0xE07A2E), colorFromHex(0xE07A2E));
    // Wheel chocks for the display bike.
    b.box({0, kStandHeight + 0.04f, 0.95f}, {0.3f, 0.08f, 0.2f}, colorFromHex(0x1E1E1E));
    return b.build("GarageStand");
}

MeshPtr lampMesh() {
    MeshBuilder b;
    b.box({0, 0, 0}, {1.8f, 0.08f, 0.35f}, colorFromHex(0xFFF6E0));
    b.box({0, 0.08f, 0}, {1.9f, 0.08f, 0.42f}, colorFromHex(0x2B2B2B));
    return b.build("GarageLamp");
}

void buildRoom(Engine& e) {
    RenderSettings& look = renderSettings();
    look.fogMode = FogMode::Off;
    look.ambientSky = {0.34f, 0.37f, 0.44f};
    look.ambientGround = {0.16f, 0.15f, 0.14f};
    look.ambientIntensity = 0.9f;
    look.sunGlowStrength = 0;
    look.sunDiscSize = 0;
    look.skyZenith = look.skyHorizon = look.skyGround = {0.05f, 0.05f, 0.06f};

    SceneObject& room = e.createObject("Room");
    room.addComponent<MeshRenderer>().mesh = roomMesh();

    // Soft light from above, as through roof windows, and warm strip lamps over the stand.
    SceneObject& sky = e.createObject("RoofLight", &room.transform());
    sky.transform().setEulerAngles({65, 30, 0});
    Light& sun = sky.addComponent<Light>();
    sun.type = LightType::Directional;
    sun.color = {1.0f, 0.96f, 0.9f};
    sun.intensity = 0.6f;
    const MeshPtr lamp = lampMesh();
    const Vec3 lamps[] = {{-2.2f, 4.4f, 0}, {2.2f, 4.4f, 0},     {0, 4.4f, 2.6f},
                          {0, 4.4f, -2.6f}, {-5.5f, 4.4f, 5.5f}, {5.5f, 4.4f, -5.5f}};
    int n = 0;
    for (Vec3 p : lamps) {
        SceneObject& o = e.createObject("Lamp" + std::to_string(n++), &room.transform());
        o.transform().setLocalPosition(p);
        MeshRenderer& r = o.addComponent<MeshRenderer>();
        r.mesh = lamp;
        r.emissive = {1.0f, 0.95f, 0.82f, 1};
        Light& l = o.addComponent<Light>();
        l.type = LightType::Point;
        l.color = {1.0f, 0.88f, 0.70f};
        l.intensity = n <= 4 ? 1.25f : 0.8f;
        l.range = 11.0f;
    }
}

}  // namespace

void buildGarageScene(Engine& e) {
    buildRoom(e);

    SceneObject& stand = e.createObject("Stand");
    stand.addComponent<MeshRenderer>().mesh = standMesh();
    SceneObject& spawn = e.createObject("SpawnPoint", &stand.transform());
    spawn.transform().setLocalPosition({0, kStandHeight, 0});
    spawn.transform().setLocalEulerAngles({0, 90, 0});  // side on to the camera's start
    SceneObject& target = e.createObject("CameraTarget", &stand.transform());
    target.transform().setLocalPosition({0, 0.72f, 0});

    SceneObject& cam = e.createObject("GarageCamera");
    // The orbit keeps the stand in the middle of the screen; start a little above it.
    cam.transform().setEulerAngles({14, 0, 0});
    Camera& camera = cam.addComponent<Camera>();
    camera.fieldOfView = 42;
    camera.nearClip = 0.1f;
    camera.farClip = 60;
    cam.addComponent<AudioListener>();  // the garage is heard from where it is seen
    MouseOrbit& orbit = cam.addComponent<MouseOrbit>();
    orbit.target = &target;
    orbit.distance = 6.2f;
    orbit.yMinLimit = 2;
    orbit.yMaxLimit = 40;
    // A slow turn: a full circle in 24 s.
    orbit.rotatespeed = 0.25f;

    SceneObject& standSys = e.createObject("BikeStand");
    GarageBikeSysc& display = standSys.addComponent<GarageBikeSysc>();
    display.spawnPoint = &spawn;
    for (int i = 0; i < kGarageBikeCount; ++i)
        display.garageBikes.push_back(garageBikeTemplateName(i));

    SceneObject& music = e.createObject("MenuMusic");
    AudioSource& source = music.addComponent<AudioSource>();
    source.clip = sound("music_menu");
    source.loop = true;
    source.volume = 0.7f;

    buildGarageMenu(e, music);
}

void registerGarageScene(Engine& engine) {
    registerGarageBikeTemplates(engine);
    engine.registerScene("Garage", buildGarageScene);
}

}  // namespace ot::content
