#include "content/bike_template.h"

#include <memory>

#include "bike/bike_controller.h"
#include "content/bike_rider_parts.h"
#include "content/sounds/sound_bank.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_listener.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/scene/engine.h"
#include "ride/collision_controller.h"

namespace ot::content {

// The forward push is dt x (speedFactor + acceleration x 10000) x 10 newtons, and the throttle
// grows speedFactor by acceleration x 10000 every second, so on full throttle the push grows
// as 2000 x acceleration x (1 + t) newtons at the 0.02 s step. With the drag law
// v <- v / (1 + drag x dt) the speed then follows
//   v(t) = k/c t + k (c - 1) / c^2 (1 - e^(-c t)),   k = 2000 x acceleration / mass, c = drag.
// The mass puts the first bike of the table (acceleration 20, top 105) at 100 after about
// 7.2 s of full throttle; the others get there sooner by their acceleration (the last, 36,
// in about 4.6 s), and every bike reaches its own top speed within about 8.5 s, because the
// throttle term keeps growing until it does. The drag decides what is left with the throttle
// off: the push falls back to twice the base term, which balances the drag at 2k / c (about
// 40 for the first bike, 70 for the last), so letting go slows the bike over a few seconds
// instead of holding its speed; a sideways push dies out with the same 3.3 s time constant.
const float kBikeMass = 6800.0f;
const float kBikeDrag = 0.3f;
// The controller pins the bike to this height (its distanceFromRoad); the collider's bottom
// stays just above the road surface so riding is never a contact with the ground.
const float kBikeRideHeight = 0.43f;

namespace {

constexpr float kThrottleRoll = -35.0f;  // degrees the right grip turns at full throttle
constexpr float kThrottleClipLength = 0.25f;

AnimationClipPtr throttleClip() {
    auto clip = std::make_shared<AnimationClipData>();
    clip->name = "Throttle";
    clip->length = kThrottleClipLength;
    clip->wrapMode = WrapMode::Once;
    clip->tracks.push_back(
        {"RightHand", {}, {{0, {0, 0, 0}}, {kThrottleClipLength, {kThrottleRoll, 0, 0}}}});
    return clip;
}

// The crash: the view drops toward the road and rolls over onto its right side.
AnimationClipPtr fallClip() {
    auto clip = std::make_shared<AnimationClipData>();
    clip->name = "Fall";
    clip->length = 0.9f;
    clip->wrapMode = WrapMode::ClampForever;
    clip->tracks.push_back(
        {"",
         {{0, {0, 0, 0}}, {0.5f, {0.25f, -0.45f, 0.6f}}, {0.9f, {0.4f, -0.7f, 0.9f}}},
         {{0, {0, 0, 0}}, {0.5f, {10, 0, -55}}, {0.9f, {18, 0, -82}}}});
    return clip;
}

// Upright riding: the crash object at rest.
AnimationClipPtr ridingClip() {
    auto clip = std::make_shared<AnimationClipData>();
    clip->name = "Riding";
    clip->length = 1.0f;
    clip->wrapMode = WrapMode::Loop;
    clip->tracks.push_back(
        {"", {{0, {0, 0, 0}}, {1, {0, 0, 0}}}, {{0, {0, 0, 0}}, {1, {0, 0, 0}}}});
    return clip;
}

// Tank colours, one per bike of the shop, so each bike is told apart from the seat.
constexpr uint32_t kTankColors[kBikeCount] = {0x2f6fb5, 0xc8102e, 0x1f8a4c, 0xd9822b,
                                              0x5b2a86, 0x111111, 0xb0b7bf, 0xe0b000};

void addBikeMesh(SceneObject& o, MeshPtr mesh) {
    o.addComponent<MeshRenderer>().mesh = std::move(mesh);
}

// The tank and the top of the fork as the rider sees them below the handlebar.
MeshPtr tankMesh(int bikeIndex) {
    const Vec4 paint = colorFromHex(kTankColors[bikeIndex % kBikeCount]);
    const Vec4 black = colorFromHex(0x17181a);
    MeshBuilder b;
    b.taperedBox({0, 0, 0}, {0.34f, 0.62f}, {0.24f, 0.46f}, 0.2f, 0.03f,
                 BoxColors(paint, paint, black));
    b.box({0, 0.11f, -0.05f}, {0.1f, 0.03f, 0.12f}, colorFromHex(0x9aa0a6));  // filler cap
    b.box({0, -0.02f, -0.42f}, {0.3f, 0.1f, 0.3f}, black);                    // seat nose
    return b.build("tank");
}

// A gloved fist around the grip and the forearm reaching back and down to the elbow, so the
// rider's arms come in from the lower corners of the view.
MeshPtr gloveMesh(bool right) {
    const Vec4 leather = colorFromHex(0x1c1c1f);
    const Vec4 knuckle = colorFromHex(0x3a3d42);
    const Vec4 sleeve = colorFromHex(0x2b3a55);
    const float side = right ? 1.0f : -1.0f;
    MeshBuilder b;
    b.capsule({-0.035f, 0.005f, 0}, {0.035f, 0.005f, 0}, 0.032f, 8, leather);
    b.box({0, 0.03f, 0.012f}, {0.07f, 0.016f, 0.03f}, BoxColors(knuckle));
    b.capsule({0, 0, -0.04f}, {side * 0.09f, -0.13f, -0.36f}, 0.04f, 8, sleeve);
    return b.build(right ? "right arm" : "left arm");
}

// The dark panel behind the speed text.
MeshPtr dashboardMesh() {
    MeshBuilder b;
    b.box({0, -0.008f, 0}, {0.13f, 0.012f, 0.06f}, colorFromHex(0x0b0d10));
    return b.build("dashboard");
}

SceneObject& child(Engine& e, SceneObject& parent, const char* name, Vec3 localPosition) {
    SceneObject& o = e.createObject(name, &parent.transform());
    o.transform().setLocalPosition(localPosition);
    return o;
}

}  // namespace

std::string bikeTemplateName(int bikeIndex) {
    return "Bike" + std::to_string(bikeIndex);
}

SceneObject& buildBike(Engine& e, int bikeIndex) {
    BikeParts parts;
    parts.bikeIndex = bikeIndex;

    SceneObject& root = e.createObject(bikeTemplateName(bikeIndex));
    root.setTag("Player");
    parts.root = &root;

    auto& body = root.addComponent<Rigidbody>();
    body.mass = kBikeMass;
    body.drag = kBikeDrag;
    body.angularDrag = 0.05f;
    // The controller holds the height and the rotation itself: no gravity, no tumbling.
    body.useGravity = false;
    body.constraints = FreezeRotation;
    // Steered hard, the bike crosses more than its own width in a step: swept, so the road's
    // edge holds it at any speed.
    body.continuousCollision = true;

    // One box around bike and rider; its bottom sits 0.08 above the road.
    auto& box = root.addComponent<BoxCollider>();
    box.size = {0.8f, 1.5f, 2.1f};
    box.center = {0, 0.75f - kBikeRideHeight + 0.08f, 0};

    SceneObject& com = child(e, root, "COM", {0, -0.2f, 0.1f});
    SceneObject& pitch = child(e, root, "Pitch", {0, 0, 0});
    parts.pitch = &pitch;
    SceneObject& upright = child(e, pitch, "Upright", {0, 0, 0});
    parts.parentCar = &upright;

    SceneObject& carBody = child(e, pitch, "Body", {0, 0, 0});
    parts.body = &carBody;

    SceneObject& crash = child(e, carBody, "Crash", {0, 0, 0});
    parts.crash = &crash;
    auto& fall = crash.addComponent<Animator>();
    fall.states.push_back({"Riding", ridingClip(), 1.0f, true, {{"Fall", "Dead", true}}});
    fall.states.push_back({"Fall", fallClip(), 1.0f, false, {{"Riding", "Dead", false}}});

    SceneObject& tank = child(e, crash, "Tank", {0, 0.36f, 0.1f});
    static MeshPtr tanks[kBikeCount];  // built once per bike, shared by every ride
    MeshPtr& tankShape = tanks[bikeIndex % kBikeCount];
    if (!tankShape) tankShape = tankMesh(bikeIndex);
    addBikeMesh(tank, tankShape);

    SceneObject& cockpit = child(e, crash, "Cockpit", {0, 0.55f, 0.35f});
    parts.cockpit = &cockpit;
    SceneObject& dashboard = child(e, cockpit, "Dashboard", {0, 0.1f, 0.05f});
    dashboard.transform().setLocalEulerAngles({-35, 0, 0});  // tilted up toward the rider
    parts.dashboard = &dashboard;
    static const MeshPtr panel = dashboardMesh();
    addBikeMesh(dashboard, panel);
    SceneObject& speed = child(e, dashboard, "SpeedText", {0, 0.02f, 0});
    auto& speedText = speed.addComponent<TextMesh>();
    speedText.text = "0 KM ";
    speedText.characterSize = 0.026f;

    SceneObject& hands = child(e, cockpit, "Hands", {0, 0.12f, 0.15f});
    parts.hands = &hands;
    SceneObject& leftHand = child(e, hands, "LeftHand", {-0.32f, 0, 0});
    SceneObject& rightHand = child(e, hands, "RightHand", {0.32f, 0, 0});
    static const MeshPtr leftGlove = gloveMesh(false), rightGlove = gloveMesh(true);
    addBikeMesh(leftHand, leftGlove);
    addBikeMesh(rightHand, rightGlove);
    auto& handAnim = hands.addComponent<Animation>();
    handAnim.addClip(throttleClip());

    // The rider's eye: above the tank, a little behind the handlebar.
    SceneObject& pivot = child(e, crash, "CameraPivot", {0, 0.95f, -0.1f});
    parts.cameraPivot = &pivot;
    SceneObject& cam = child(e, pivot, "MainCamera", {0, 0, 0});
    cam.transform().setLocalEulerAngles({11, 0, 0});  // looking a little down: road and dashboard
    parts.camera = &cam;
    auto& camera = cam.addComponent<Camera>();
    camera.fieldOfView = 60;
    camera.isMain = true;
    // The rider's ear: the engine and everything positional are heard from the seat.
    cam.addComponent<AudioListener>();

    auto& controller = root.addComponent<BikeController>();
    controller.distanceFromRoad = kBikeRideHeight;
    controller.COM = &com;
    controller.handObjects = {&leftHand, &rightHand};
    controller.carBody = &carBody;
    controller.parentCar = &upright;
    controller.speedText = &speedText;
    controller.handANim = &handAnim;
    controller.deadAnimation = &fall;
    parts.controller = &controller;

    root.addComponent<CollisionController>().collisionSound = sound("collision");

    addRiderParts(parts);
    return root;
}

void registerBikeTemplates(Engine& engine) {
    for (int i = 0; i < kBikeCount; ++i)
        engine.registerTemplate(bikeTemplateName(i),
                                [i](Engine& e) -> SceneObject& { return buildBike(e, i); });
}

}  // namespace ot::content
