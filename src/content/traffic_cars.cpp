#include "content/traffic_cars.h"

#include <cmath>
#include <functional>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/engine.h"
#include "ride/score_trigger.h"
#include "world/ai_move_trigger.h"
#include "world/destroy_by_distance.h"
#include "world/indicator_blink.h"
#include "world/traffic_car.h"

namespace ot::content {

namespace {

// Keeps the box from scraping along the road surface while the car drives. A hatchback 1.5 high
// gets a box 1.4 high centred at y = 0.8, spanning 0.1 to 1.5.
constexpr float kGroundGap = 0.1f;  // the collider's bottom above the road

const Vec4 kCarGlass = colorFromHex(0x1b2a3a);
const Vec4 kTrim = colorFromHex(0x24272c);
const Vec4 kCarTyre = colorFromHex(0x161719);
const Vec4 kHub = colorFromHex(0xa3a9b0);
const Vec4 kHeadLamp = colorFromHex(0xfff6dc);
const Vec4 kTailLamp = colorFromHex(0xd0101c);
// Dark, so a lit lens is the glow's amber in sunlight as at night.
const Vec4 kIndicatorLens = colorFromHex(0x8a5412);
// An indicator lens at a corner of the car, wrapping round it so it is seen from behind, from
// ahead and from the side; shown only while it blinks (IndicatorBlink grows it from afar).
constexpr Vec3 kLensSize{0.3f, 0.26f, 0.3f};

// Cars further than this are drawn with rounder-looking wheels of fewer facets (the
// outline then a pixel or less off).
constexpr float kFarCar = 35;

// The meshes of one car: the body and the lamp groups that glow on their own; `far` for the
// body's stand-in seen from afar. The indicator lenses are placed, not built: where their
// centres go on the car's right side (the left mirrors them).
struct CarMeshes {
    MeshBuilder body, head, tail;
    std::vector<Vec3> lenses;
    bool far = false;
};

// What distinguishes one kind of car.
struct CarKind {
    std::string_view name;
    Vec3 size;  // collider: width, height above the road, length
    float mass;
    // Turned into the car's force range when it is built, together with its mass.
    float cruiseMin, cruiseMax;  // units per second against the clear-road drag
    // Gets the kind as well as the builders, so that it can place the ends from the collider's
    // length.
    std::function<void(CarMeshes&, const CarKind&)> shape;
};

// A wheel's inner hub faces the other wheel under the car: never seen.
void wheel(CarMeshes& m, float x, float z, float radius, float width) {
    // Centred at its own radius, the wheel touches y = 0. The cylinder's axis points to +x, so the
    // outer face is the end cap on the right side and the start cap on the left.
    m.body.cylinder({x, radius, z}, vec3::right, radius, width, m.far ? 8 : 12, kCarTyre, kHub,
                    x > 0 ? MeshBuilder::kEndCap : MeshBuilder::kStartCap);
}

// Makes two wheels per entry in `axles`, so the lorry's three axles give six wheels.
void wheels(CarMeshes& m, float halfTrack, std::initializer_list<float> axles, float radius,
            float width = 0.28f) {
    for (float z : axles)
        for (float x : {-halfTrack, halfTrack}) wheel(m, x, z, radius, width);
}

// A lamp pair: one box each side of the centre line, flush with the end at `z` (its face
// toward the body lies inside it).
void lampPair(MeshBuilder& b, float x, float y, float z, Vec3 size, Vec4 color) {
    // The sign of `z` tells front from rear, which holds because the cars are centred on z = 0. A
    // hatchback's head lamp is centred at 1.96 and 0.04 deep, so its back face at 1.94 is hidden
    // inside the body that ends at 1.95.
    const unsigned faces =
        MeshBuilder::kAllFaces & ~(z > 0 ? MeshBuilder::kBack : MeshBuilder::kFront);
    for (float side : {-1.0f, 1.0f}) b.box({side * x, y, z}, size, BoxColors(color), faces);
}

// The indicator lenses at the front and back corners of the right side, at `x` across and `y`
// up, their centres at `front` and `back` along the car (each a little proud of the body).
void indicators(CarMeshes& m, float x, float y, float front, float back) {
    for (float z : {front, back}) m.lenses.push_back({x, y, z});
}

void hatchback(CarMeshes& m, const CarKind& k) {
    const Vec4 paint = colorFromHex(0xe63946);
    const float half = k.size.z / 2;
    m.body.box({0, 0.62f, 0}, {1.8f, 0.66f, k.size.z}, BoxColors(paint));
    m.body.taperedBox({0, 1.22f, -0.35f}, {1.7f, 2.4f}, {1.42f, 1.55f}, 0.55f, -0.18f,
                      BoxColors(kCarGlass, paint, paint));
    for (float z : {half, -half}) m.body.box({0, 0.4f, z}, {1.86f, 0.24f, 0.14f}, BoxColors(kTrim));
    wheels(m, 0.8f, {1.25f, -1.25f}, 0.33f);
    lampPair(m.head, 0.6f, 0.8f, half + 0.01f, {0.38f, 0.15f, 0.04f}, kHeadLamp);
    lampPair(m.tail, 0.66f, 0.84f, -half - 0.01f, {0.3f, 0.2f, 0.04f}, kTailLamp);
    indicators(m, 0.8f, 0.74f, half - 0.12f, -half + 0.12f);
}

void saloon(CarMeshes& m, const CarKind& k) {
    const Vec4 paint = colorFromHex(0x1f6fd6);
    const Vec4 stripe = colorFromHex(0xdfe6ee);
    const float half = k.size.z / 2;
    m.body.box({0, 0.6f, 0}, {1.85f, 0.62f, k.size.z}, BoxColors(paint));
    m.body.box({0, 0.78f, 0}, {1.87f, 0.06f, k.size.z - 0.4f}, BoxColors(stripe));
    m.body.taperedBox({0, 1.17f, -0.2f}, {1.75f, 2.5f}, {1.45f, 1.45f}, 0.52f, -0.1f,
                      BoxColors(kCarGlass, paint, paint));
    for (float z : {half, -half}) m.body.box({0, 0.38f, z}, {1.9f, 0.22f, 0.14f}, BoxColors(kTrim));
    wheels(m, 0.83f, {1.5f, -1.45f}, 0.33f);
    lampPair(m.head, 0.62f, 0.76f, half + 0.01f, {0.42f, 0.14f, 0.04f}, kHeadLamp);
    lampPair(m.tail, 0.64f, 0.8f, -half - 0.01f, {0.42f, 0.16f, 0.04f}, kTailLamp);
    indicators(m, 0.83f, 0.7f, half - 0.12f, -half + 0.12f);
}

void pickup(CarMeshes& m, const CarKind& k) {
    const Vec4 paint = colorFromHex(0xf77f00);
    const Vec4 bed = colorFromHex(0x3a3d42);
    const float half = k.size.z / 2;
    m.body.box({0, 0.78f, 0}, {2.0f, 0.76f, k.size.z}, BoxColors(paint));
    m.body.taperedBox({0, 1.5f, 0.75f}, {1.9f, 1.9f}, {1.7f, 1.35f}, 0.7f, -0.15f,
                      BoxColors(kCarGlass, paint, paint));
    m.body.box({0, 1.17f, -1.3f}, {1.8f, 0.02f, 2.5f}, BoxColors(bed));  // the bed's floor
    for (float x : {-0.95f, 0.95f})
        m.body.box({x, 1.36f, -1.3f}, {0.1f, 0.4f, 2.6f}, BoxColors(paint));
    m.body.box({0, 1.36f, -2.55f}, {2.0f, 0.4f, 0.1f}, BoxColors(paint));
    m.body.box({0, 1.95f, 0.75f}, {1.2f, 0.12f, 0.25f}, BoxColors(kTrim));  // roof lamp bar
    for (float z : {half, -half}) m.body.box({0, 0.46f, z}, {2.06f, 0.3f, 0.16f}, BoxColors(kTrim));
    wheels(m, 0.88f, {1.75f, -1.7f}, 0.43f, 0.34f);
    lampPair(m.head, 0.66f, 0.98f, half + 0.01f, {0.4f, 0.2f, 0.04f}, kHeadLamp);
    lampPair(m.tail, 0.86f, 1.0f, -half - 0.01f, {0.2f, 0.34f, 0.04f}, kTailLamp);
    indicators(m, 0.9f, 0.9f, half - 0.12f, -half + 0.12f);
}

void van(CarMeshes& m, const CarKind& k) {
    const Vec4 paint = colorFromHex(0xf2f2ee);
    const Vec4 stripe = colorFromHex(0x1aa39a);
    const float half = k.size.z / 2;
    const float w = 2.05f;
    // Side profile (z, y): tall box with a short bonnet and a raked windscreen.
    const Vec2 profile[] = {{-half, 0.35f}, {-half, 2.45f}, {1.35f, 2.45f},
                            {2.1f, 1.4f},   {half, 1.2f},   {half, 0.35f}};
    m.body.extrude(profile, ExtrudeAxis::X, -w / 2, w / 2, paint, paint);
    m.body.box({0, 1.15f, -0.1f}, {w + 0.02f, 0.28f, k.size.z - 0.3f}, BoxColors(stripe));
    // Windscreen along the rake (from the bonnet at z 2.1 up to the roof at z 1.35), and the
    // cab's side windows.
    const Vec3 rake{0, 2.45f - 1.4f, 1.35f - 2.1f};
    const float pitch = std::atan2(rake.z, rake.y) * kRad2Deg;  // tips the glass back
    m.body.push(trs({0, 1.94f, 1.74f}, {pitch, 0, 0}));
    m.body.box({0, 0, 0.02f}, {1.9f, 1.15f, 0.03f}, BoxColors(kCarGlass));
    m.body.pop();
    for (float x : {-w / 2 - 0.01f, w / 2 + 0.01f})
        m.body.box({x, 1.9f, 1.05f}, {0.02f, 0.62f, 0.95f}, BoxColors(kCarGlass));
    m.body.box({0, 2.0f, -half - 0.01f}, {1.6f, 0.5f, 0.02f}, BoxColors(kCarGlass));
    for (float z : {half, -half})
        m.body.box({0, 0.45f, z}, {w + 0.04f, 0.26f, 0.14f}, BoxColors(kTrim));
    wheels(m, 0.9f, {1.75f, -1.65f}, 0.38f, 0.3f);
    lampPair(m.head, 0.7f, 1.0f, half + 0.01f, {0.36f, 0.2f, 0.04f}, kHeadLamp);
    lampPair(m.tail, 0.9f, 0.95f, -half - 0.01f, {0.16f, 0.5f, 0.04f}, kTailLamp);
    indicators(m, 0.93f, 0.8f, half - 0.12f, -half + 0.12f);
}

void lorry(CarMeshes& m, const CarKind& k) {
    const Vec4 cab = colorFromHex(0x2bb24c);
    const Vec4 box = colorFromHex(0xe3e6e8);
    const Vec4 band = colorFromHex(0xd62828);
    const float half = k.size.z / 2;
    m.body.box({0, 0.62f, 0}, {2.2f, 0.4f, k.size.z - 0.2f}, BoxColors(kTrim));  // chassis
    m.body.box({0, 1.6f, half - 1.1f}, {2.4f, 2.5f, 2.2f}, BoxColors(cab));
    m.body.box({0, 2.35f, half + 0.01f}, {2.1f, 0.9f, 0.02f}, BoxColors(kCarGlass));
    for (float x : {-1.21f, 1.21f})
        m.body.box({x, 2.3f, half - 0.6f}, {0.02f, 0.7f, 0.8f}, BoxColors(kCarGlass));
    m.body.box({0, 2.95f, half - 1.3f}, {2.2f, 0.2f, 1.6f}, BoxColors(cab));  // roof spoiler
    m.body.box({0, 2.15f, -1.2f}, {2.5f, 3.0f, 7.0f}, BoxColors(box, box, colorFromHex(0x9aa0a6)));
    for (float x : {-1.26f, 1.26f})
        m.body.box({x, 1.2f, -1.2f}, {0.02f, 0.35f, 7.0f}, BoxColors(band));
    m.body.box({0, 0.5f, half}, {2.44f, 0.3f, 0.16f}, BoxColors(kTrim));
    wheels(m, 1.05f, {half - 1.3f, -2.9f, -4.0f}, 0.52f, 0.4f);
    lampPair(m.head, 0.85f, 0.85f, half + 0.01f, {0.4f, 0.22f, 0.04f}, kHeadLamp);
    lampPair(m.tail, 1.05f, 0.8f, -half - 0.01f, {0.26f, 0.22f, 0.04f}, kTailLamp);
    indicators(m, 1.15f, 1.0f, half - 0.12f, -half + 0.12f);
}

void bus(CarMeshes& m, const CarKind& k) {
    const Vec4 paint = colorFromHex(0xffc300);
    const Vec4 roof = colorFromHex(0xf4f4f0);
    const float half = k.size.z / 2;
    const float w = 2.55f;
    m.body.box({0, 1.8f, 0}, {w, 2.9f, k.size.z}, BoxColors(paint, roof, kTrim));
    for (float x : {-w / 2 - 0.01f, w / 2 + 0.01f})
        m.body.box({x, 2.3f, -0.4f}, {0.02f, 0.95f, k.size.z - 2.2f}, BoxColors(kCarGlass));
    m.body.box({0, 2.2f, half + 0.01f}, {2.3f, 1.3f, 0.02f}, BoxColors(kCarGlass));
    m.body.box({0, 2.6f, -half - 0.01f}, {2.0f, 0.7f, 0.02f}, BoxColors(kCarGlass));
    m.body.box({0, 3.0f, half + 0.02f}, {1.6f, 0.3f, 0.02f},
               BoxColors(colorFromHex(0x111317)));  // route sign
    for (float x : {-w / 2 - 0.01f, w / 2 + 0.01f})
        m.body.box({x, 1.2f, 0}, {0.02f, 0.2f, k.size.z - 0.4f}, BoxColors(colorFromHex(0xc1121f)));
    for (float z : {half, -half})
        m.body.box({0, 0.55f, z}, {w + 0.04f, 0.3f, 0.16f}, BoxColors(kTrim));
    wheels(m, 1.1f, {half - 2.2f, -half + 2.6f}, 0.52f, 0.4f);
    lampPair(m.head, 0.9f, 0.85f, half + 0.02f, {0.36f, 0.2f, 0.04f}, kHeadLamp);
    lampPair(m.tail, 1.05f, 0.95f, -half - 0.02f, {0.22f, 0.36f, 0.04f}, kTailLamp);
    indicators(m, 1.18f, 1.1f, half - 0.12f, -half + 0.12f);
}

// Each row gives name, size, mass, lowest and highest cruising speed, and shape. The list is
// filled once and must not grow or be copied for use elsewhere, since references to its entries
// are kept for the whole run.
const std::vector<CarKind>& kinds() {
    static const std::vector<CarKind> list = {
        {kTrafficCarNames[0], {1.8f, 1.5f, 3.9f}, 1100, 40, 56, hatchback},
        {kTrafficCarNames[1], {1.85f, 1.45f, 4.7f}, 1400, 42, 58, saloon},
        {kTrafficCarNames[2], {2.0f, 1.95f, 5.3f}, 1900, 36, 50, pickup},
        {kTrafficCarNames[3], {2.05f, 2.45f, 5.2f}, 2200, 34, 46, van},
        {kTrafficCarNames[4], {2.5f, 3.65f, 9.4f}, 7000, 28, 38, lorry},
        {kTrafficCarNames[5], {2.55f, 3.25f, 11.5f}, 9000, 28, 36, bus},
    };
    return list;
}

// Every car of a kind shares its meshes.
struct BuiltMeshes {
    MeshPtr body, head, tail, farBody;
    std::vector<Vec3> lenses;  // right side
};

MeshPtr lensMesh() {
    static MeshPtr mesh = [] {
        MeshBuilder b;
        b.box({0, 0, 0}, {1, 1, 1}, BoxColors(kIndicatorLens));
        return b.build("indicator lens");
    }();
    return mesh;
}

const BuiltMeshes& meshesOf(const CarKind& kind) {
    static std::vector<BuiltMeshes> built(kinds().size());
    const size_t i = static_cast<size_t>(&kind - kinds().data());
    BuiltMeshes& b = built[i];
    if (!b.body) {
        CarMeshes m;
        kind.shape(m, kind);
        const std::string n(kind.name);
        CarMeshes f;
        f.far = true;
        kind.shape(f, kind);
        b = {m.body.build(n), m.head.build(n + " head lamps"), m.tail.build(n + " tail lamps"),
             f.body.build(n + " far"), m.lenses};
    }
    return b;
}

// The default emissive of zero adds no glow. The renderer is returned so that the caller can add
// the far mesh to it.
MeshRenderer& addRenderer(SceneObject& o, MeshPtr mesh, Vec4 emissive = {0, 0, 0, 0}) {
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = std::move(mesh);
    r.emissive = emissive;
    return r;
}

SceneObject& buildCar(Engine& e, const CarKind& k) {
    const BuiltMeshes& meshes = meshesOf(k);
    const float half = k.size.z / 2;

    SceneObject& car = e.createObject(std::string(k.name));
    car.setTag("Traffic Car");
    auto& body = car.addComponent<Rigidbody>();
    body.mass = k.mass;
    body.drag = TrafficCar::kClearDrag;
    body.useGravity = false;
    body.constraints = FreezeRotation | FreezePositionY;
    auto& box = car.addComponent<BoxCollider>();
    box.size = {k.size.x, k.size.y - kGroundGap, k.size.z};
    box.center = {0, kGroundGap + box.size.y / 2, 0};
    MeshRenderer& look = addRenderer(car, meshes.body);
    look.lodMesh = meshes.farBody;
    look.lodDistance = kFarCar;

    SceneObject& head = e.createObject("HeadLamps", &car.transform());
    addRenderer(head, meshes.head, {0.9f, 0.85f, 0.7f, 1});
    SceneObject& tail = e.createObject("TailLamps", &car.transform());
    addRenderer(tail, meshes.tail, {0.75f, 0.02f, 0.02f, 1});

    auto& traffic = car.addComponent<TrafficCar>();
    for (bool right : {true, false}) {
        SceneObject& lamp = e.createObject(right ? "IndicatorR" : "IndicatorL", &car.transform());
        for (Vec3 at : meshes.lenses) {
            SceneObject& lens = e.createObject(at.z > 0 ? "Front" : "Back", &lamp.transform());
            lens.transform().setLocalPosition({right ? at.x : -at.x, at.y, at.z});
            lens.transform().setLocalScale(kLensSize);
            addRenderer(lens, lensMesh());
        }
        lamp.addComponent<IndicatorBlink>();
        lamp.setActive(false);
        (right ? traffic.steeringObjR : traffic.steeringObjL) = &lamp;
    }
    SceneObject& spot = e.createObject("RaycastSpot", &car.transform());
    spot.transform().setLocalPosition({0, 0.8f, half + 0.3f});
    traffic.raycastSpot = &spot;
    traffic.raycastUpdate = 0.1f;
    traffic.sideMoveAmount = kLaneWidth;
    // The force factor for a cruising speed v is v x mass / 2000 (see the header).
    traffic.minForce = k.cruiseMin * k.mass / 2000;
    traffic.maxForce = k.cruiseMax * k.mass / 2000;

    // The side zones watch the middle of the next lane, a car's length long.
    for (bool right : {true, false}) {
        SceneObject& zone = e.createObject(right ? "SideR" : "SideL", &car.transform());
        zone.transform().setLocalPosition({right ? kLaneWidth : -kLaneWidth, 1.0f, 0});
        auto& z = zone.addComponent<BoxCollider>();
        z.isTrigger = true;
        z.size = {2.6f, 1.4f, k.size.z + 1};
        zone.addComponent<AIMoveTrigger>().isRight = right;
    }

    // Overtaking: the bike crossing the car's tail within a lane either side.
    SceneObject& overtake = e.createObject("Overtake", &car.transform());
    overtake.transform().setLocalPosition({0, 1.0f, -half});
    auto& pass = overtake.addComponent<BoxCollider>();
    pass.isTrigger = true;
    pass.size = {k.size.x + 2 * kLaneWidth, 2.0f, 1.0f};
    overtake.addComponent<ScoreTrigger>();

    car.addComponent<DestroyByDistance>();
    return car;
}

}  // namespace

void registerTrafficCars(Engine& engine) {
    // The lambda runs later, each time a car of this kind is made, and holds a reference to the
    // entry. The loop variable must therefore stay a reference into the lasting table, as a copy
    // would be gone by then. No mesh is built here; that waits for the first car of the kind.
    for (const CarKind& kind : kinds())
        engine.registerTemplate(std::string(kind.name),
                                [&kind](Engine& e) -> SceneObject& { return buildCar(e, kind); });
}

}  // namespace ot::content
