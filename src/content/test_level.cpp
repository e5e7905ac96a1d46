/*
 * Puts together a small playable scene in code: a road with solid edges, the game manager, the
 * rider's controls, a checkpoint, parked cars and the chosen bike. Small helpers make the meshes
 * and the fixed boxes, and the level builder places them, so a collider and the mesh drawn over it
 * are sized from the same constants but set up separately. World y = 0 is the road surface, and
 * heights are worked out from it. The level builder is registered as a function and makes its
 * objects when it is called.
 */
#include "content/test_level.h"

#include <cmath>

#include "content/bike_template.h"
#include "content/rider_controls.h"
#include "content/sounds/sound_bank.h"
#include "core/pref_keys.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/light.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_canvas.h"
#include "ride/check_point.h"
#include "ride/game_manager.h"
#include "ride/score_trigger.h"
#include "world/traffic_car.h"

namespace ot::content {

namespace {

// With the road 8000 long this puts its far end at z = 7900, and leaves 100 units of road behind
// the bike's start at z = 0.
constexpr float kRoadStartZ = -100;
constexpr float kTestEdgeThickness = 0.5f;
constexpr float kTestEdgeHeight = 1.2f;
constexpr Vec3 kCarSize{2.0f, 1.5f, 4.4f};
constexpr float kCarMass = 5000;  // heavy enough that a bump does not send a parked car flying

// A box collider without a rigid body, so the physics does not move it. `center` is relative to
// the parent, and a null `tag` leaves the object's tag alone.
SceneObject& staticBox(Engine& e, const char* name, Transform* parent, Vec3 center, Vec3 size,
                       const char* tag) {
    SceneObject& o = e.createObject(name, parent);
    o.transform().setLocalPosition(center);
    if (tag) o.setTag(tag);
    auto& box = o.addComponent<BoxCollider>();
    box.size = size;
    return o;
}

void addTestMesh(SceneObject& o, MeshPtr mesh) {
    o.addComponent<MeshRenderer>().mesh = std::move(mesh);
}

// Asphalt with dashed lane lines and solid edge lines, from z = 0 to `length` (local).
MeshPtr roadMesh(float length, float halfWidth) {
    const Vec4 asphalt = colorFromHex(0x3b3f45);
    const Vec4 paint = colorFromHex(0xe9e6da);
    MeshBuilder b;
    // Centred half a unit down and one unit thick, the asphalt has its top at y = 0. It is one
    // unit wider than the driving width on each side, which puts paving under the barriers.
    b.box({0, -0.5f, length / 2}, Vec3{2 * halfWidth + 2, 1, length}, BoxColors(asphalt));
    // The paint is a thin box standing on the asphalt, 0.03 high, because paint level with the
    // surface would flicker against it. A dash starts every 12 units and is left out if it would
    // run past the end: at length 8000 the last one covers 7992 to 7996.
    constexpr float kDash = 4, kGap = 8, kLine = 0.3f, kPaint = 0.03f;
    for (float x : {-4.0f, 0.0f, 4.0f})
        for (float z = 0; z + kDash <= length; z += kDash + kGap)
            b.box({x, kPaint / 2, z + kDash / 2}, {kLine, kPaint, kDash}, BoxColors(paint));
    for (float x : {-halfWidth + 0.3f, halfWidth - 0.3f})
        b.box({x, kPaint / 2, length / 2}, {kLine, kPaint, length}, BoxColors(paint));
    return b.build("test road");
}

// Centred on its own origin, unlike the road mesh, because it hangs on the edge objects, whose
// origins are the centres of their colliders.
MeshPtr barrierMesh(float length) {
    MeshBuilder b;
    b.box({0, 0, 0}, {kTestEdgeThickness, kTestEdgeHeight, length},
          BoxColors(colorFromHex(0xb8bcc2), colorFromHex(0xd0d4d8), colorFromHex(0x8a9099)));
    return b.build("barrier");
}

// A plain hatchback: body, cabin, four wheels, lights.
MeshPtr carMesh() {
    const Vec4 paint = colorFromHex(0x2a9d8f);
    const Vec4 glass = colorFromHex(0x1d2630);
    const Vec4 tyre = colorFromHex(0x1a1a1a);
    MeshBuilder b;
    // The mesh's origin is on the ground under the middle of the car, so the body spans y 0.25 to
    // 0.85 and the wheels, centred at their radius of 0.33, just touch y = 0.
    b.box({0, 0.55f, 0}, {kCarSize.x, 0.6f, kCarSize.z}, BoxColors(paint));
    b.taperedBox({0, 1.1f, -0.3f}, {1.8f, 2.4f}, {1.6f, 1.7f}, 0.55f, -0.1f,
                 BoxColors(glass, paint, glass));
    for (float x : {-0.85f, 0.85f})
        for (float z : {-1.4f, 1.4f})
            b.cylinder({x, 0.33f, z}, vec3::right, 0.33f, 0.25f, 10, tyre);
    for (float x : {-0.7f, 0.7f}) {
        // Centred on the end face, half of the lamp's 0.04 depth stands out of the body, enough to
        // be seen.
        b.box({x, 0.65f, kCarSize.z / 2}, {0.35f, 0.15f, 0.04f}, colorFromHex(0xfff4d6));
        b.box({x, 0.65f, -kCarSize.z / 2}, {0.35f, 0.15f, 0.04f}, colorFromHex(0xc1121f));
    }
    return b.build("parked car");
}

// Two posts and a banner over the road.
MeshPtr gateMesh(float halfWidth) {
    const Vec4 post = colorFromHex(0x44484e);
    MeshBuilder b;
    // Heights here are relative to the gate object, which the level puts at y = 3: the 6-unit
    // posts then stand on the road, and the banner spans 5.2 to 6 above it.
    for (float x : {-halfWidth - 0.6f, halfWidth + 0.6f}) b.box({x, 0, 0}, {0.3f, 6, 0.3f}, post);
    b.box({0, 2.6f, 0}, {2 * halfWidth + 1.5f, 0.8f, 0.2f},
          BoxColors(colorFromHex(0xf4a261), colorFromHex(0xf4a261), post));
    return b.build("checkpoint gate");
}

}  // namespace

SceneObject& buildParkedCar(Engine& e, Vec3 position, bool overtakeTrigger) {
    SceneObject& car = e.createObject("Car");
    car.setTag("Traffic Car");
    car.transform().setPosition(position);
    auto& body = car.addComponent<Rigidbody>();
    body.mass = kCarMass;
    body.drag = 0.5f;
    // Gravity still acts on the car, so it needs a surface under it. With rotation frozen a bump
    // can push it along but not tip or spin it.
    body.constraints = FreezeRotation;
    auto& box = car.addComponent<BoxCollider>();
    box.size = kCarSize;
    // Raises the box by half its height so that its bottom is at the object's origin, and
    // `position` is a point on the road.
    box.center = {0, kCarSize.y / 2, 0};
    car.addComponent<TrafficCar>();
    // Built on the first call and then shared by every parked car.
    static const MeshPtr shape = carMesh();
    addTestMesh(car, shape);

    if (overtakeTrigger) {
        // Beside the car on the side of the road's centre line, so a bike riding down the
        // middle passes through it.
        SceneObject& zone = e.createObject("Overtake", &car.transform());
        const float reach = position.x;  // from the car's centre to x = 0
        // For a car at x = 2 the zone is centred at world x = 1 and is 3.6 wide, covering -0.8 to
        // 2.8. The sign of `reach` puts it on the correct side for cars left of the centre line
        // too. The sum assumes an unrotated car.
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
    // Colliders are placed by their centre, here z = 3900, while the paving mesh starts at its own
    // origin and is placed at the road's start.
    const float midZ = kRoadStartZ + kTestRoadLength / 2;
    const float w = kTestRoadHalfWidth;
    staticBox(e, "Surface", &road.transform(), {0, -0.5f, midZ}, {2 * w + 2, 1, kTestRoadLength},
              nullptr);
    SceneObject& paving = e.createObject("Paving", &road.transform());
    paving.transform().setLocalPosition({0, 0, kRoadStartZ});
    addTestMesh(paving, roadMesh(kTestRoadLength, w));
    // Moved out by half its thickness, the edge has its inner face exactly at x = -8, and its
    // centre height of 0.6 stands it on the road.
    SceneObject& left = staticBox(e, "EdgeLeft", &road.transform(),
                                  {-w - kTestEdgeThickness / 2, kTestEdgeHeight / 2, midZ},
                                  {kTestEdgeThickness, kTestEdgeHeight, kTestRoadLength}, "Road");
    SceneObject& right = staticBox(e, "EdgeRight", &road.transform(),
                                   {w + kTestEdgeThickness / 2, kTestEdgeHeight / 2, midZ},
                                   {kTestEdgeThickness, kTestEdgeHeight, kTestRoadLength}, "Road");

    const MeshPtr barrier = barrierMesh(kTestRoadLength);
    addTestMesh(left, barrier);
    addTestMesh(right, barrier);

    SceneObject& manager = e.createObject("GameManager");
    auto& rules = manager.addComponent<GameManager>();
    // A clip not built yet is built during this call, so loading the level can take longer the
    // first time.
    rules.timeDownSound = sound("countdown_warning");
    rules.windSound = sound("award");
    rules.deadSound = sound("crash");

    // The rider's controls on a canvas of their own (in a level they are part of the race
    // interface): the keyboard (saved "UseKeyboard" 1), the tilt, the on-screen controls or a
    // gamepad drive the bike.
    SceneObject& ui = e.createObject("RaceUI");
    ui.addComponent<UiCanvas>().navigation = false;
    buildRiderControls(ui.transform());

    SceneObject& checkpoint = e.createObject("CheckPoint");
    checkpoint.transform().setPosition({0, 1.5f, kTestCheckpointZ});
    auto& gate = checkpoint.addComponent<BoxCollider>();
    gate.isTrigger = true;
    // Two units deep and as wide as the road between the edges, the trigger reaches from the
    // surface to y = 3, so a bike cannot ride round it.
    gate.size = {2 * w, 3, 2};
    checkpoint.addComponent<CheckPoint>();
    SceneObject& arch = e.createObject("Gate", &checkpoint.transform());
    arch.transform().setLocalPosition({0, 1.5f, 0});
    addTestMesh(arch, gateMesh(w));

    buildParkedCar(e, {2, 0, 150}, true);
    buildParkedCar(e, {-6, 0, 400}, false);
    buildParkedCar(e, {6, 0, 650}, false);
    buildParkedCar(e, {-2, 0, 900}, false);

    // The bike comes from the saved preference, so two runs with different settings may start on
    // different bikes.
    const int bike = readIndexPref(PrefKey::CurrentBike, kBikeCount);
    e.instantiate(bikeTemplateName(bike), {0, kBikeRideHeight, 0}, identityQuat());
}

void registerTestLevel(Engine& engine) {
    engine.registerScene("TestLevel", buildTestLevel);
}

}  // namespace ot::content
