// A road scene for render tests and the render benchmark: a four-lane road in 50-unit
// pieces with markings and barriers, grass, trees, street lamps, warning beacons with point
// lights, and traffic cars (far ones drawn simpler), under a late-afternoon sun with fog to
// the horizon. Header only, so the benchmark can share it.
#pragma once

#include <vector>

#include "platform/base/random.h"
#include "platform/render/camera.h"
#include "platform/render/canvas2d.h"
#include "platform/render/light.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/scene/engine.h"

namespace ot::demo {

// Both road meshes run from z 0 to this length, and the scene places pieces at multiples of it, so
// neighbouring pieces meet without gap or overlap.
inline constexpr float kPieceLength = 50;
// Used to place the cars; the markings in the road mesh are written out as numbers, so a change
// here must be made there too.
inline constexpr float kLaneWidth = 3.5f;

// One road piece: asphalt with lane markings laid as strips (never stacked, so nothing
// fights for depth far away), kerbs, concrete barriers and grass on both sides.
inline MeshPtr roadPiece() {
    MeshBuilder b;
    const Vec4 asphalt = colorFromHex(0x3A3D42), line = colorFromHex(0xE8E8E0);
    const Vec4 grass = colorFromHex(0x5E9E3A), kerbA = colorFromHex(0xC8C8C8),
               kerbB = colorFromHex(0xB83A2E);
    const float L = kPieceLength;
    auto flat = [&](float x0, float x1, float z0, float z1, float y, Vec4 c) {
        b.quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, vec3::up, c);
    };
    // Strips across the road: edge lines at +-7, dashed lane lines at -3.5, 0, 3.5.
    const float xs[] = {-8.0f, -7.1f, -6.9f, -3.6f, -3.4f, -0.1f,
                        0.1f,  3.4f,  3.6f,  6.9f,  7.1f,  8.0f};
    // Twelve edges make eleven strips. Strips 1 and 9 are the solid edge lines (-7.1 to -6.9 and
    // its mirror), strips 3, 5 and 7 the dashed lines, and the others plain asphalt.
    for (int i = 0; i + 1 < 12; ++i) {
        bool edge = i == 1 || i == 9;
        bool dashed = i == 3 || i == 5 || i == 7;
        if (!dashed) {
            flat(xs[i], xs[i + 1], 0, L, 0, edge ? line : asphalt);
            continue;
        }
        // Each period is 4 units of line and 6 of asphalt. Five periods fill the 50 units exactly,
        // so the dashes run on evenly into the next piece; a length that is not a multiple of 10
        // would overrun the end.
        for (float z = 0; z < L; z += 10) {
            flat(xs[i], xs[i + 1], z, z + 4, 0, line);
            flat(xs[i], xs[i + 1], z + 4, z + 10, 0, asphalt);
        }
    }
    // The top of this box lies at -0.32 + 0.3 = -0.02, just below the strips, so the two surfaces
    // do not coincide.
    b.box({0, -0.32f, L / 2}, {16, 0.6f, L}, BoxColors(asphalt));  // under the strips
    // Kerbs in alternating colours.
    for (float side : {-1.0f, 1.0f})
        for (float z = 0; z < L; z += 2.5f)
            b.box({side * 8.25f, 0.06f, z + 1.25f}, {0.5f, 0.12f, 2.5f},
                  BoxColors(static_cast<int>(z / 2.5f) % 2 ? kerbA : kerbB));
    // Concrete barriers from a cross-section.
    const Vec2 barrier[] = {{-0.35f, 0},   {0.35f, 0},     {0.35f, 0.1f},  {0.15f, 0.3f},
                            {0.1f, 0.85f}, {-0.1f, 0.85f}, {-0.15f, 0.3f}, {-0.35f, 0.1f}};
    for (float side : {-1.0f, 1.0f}) {
        // The offset applies to what is added until the pop. Without the pop the second side would
        // be shifted on top of the first, and -8.9 + 8.9 would put it in the middle of the road.
        b.push(translate({side * 8.9f, 0, 0}));
        b.extrude(barrier, ExtrudeAxis::Z, 0, L, colorFromHex(0xB9B4A8), colorFromHex(0x9A958A));
        b.pop();
    }
    // Each side is 62 wide around 40, so the grass runs from 9 to 71, and its top is level with
    // the road at 0.
    for (float side : {-1.0f, 1.0f})
        b.box({side * 40, -0.1f, L / 2}, {62, 0.2f, L}, BoxColors(grass));
    return b.build("road piece");
}

// The road piece for the distance: the same ground in a few large faces, no dashes or kerbs.
inline MeshPtr roadPieceLod() {
    MeshBuilder b;
    const float L = kPieceLength;
    auto flat = [&](float x0, float x1, float y, Vec4 c) {
        b.quad({x0, y, 0}, {x0, y, L}, {x1, y, L}, {x1, y, 0}, vec3::up, c);
    };
    // Reaches 8.5, the outer edge of the near piece's kerbs (8.25 + 0.25), so the road keeps its
    // width when the meshes are swapped. The grass ends at 71 as in the near piece.
    flat(-8.5f, 8.5f, 0, colorFromHex(0x3A3D42));
    flat(-71, -8.5f, -0.01f, colorFromHex(0x5E9E3A));
    flat(8.5f, 71, -0.01f, colorFromHex(0x5E9E3A));
    for (float side : {-1.0f, 1.0f})
        b.box({side * 8.9f, 0.42f, L / 2}, {0.3f, 0.85f, L}, BoxColors(colorFromHex(0xB9B4A8)));
    return b.build("road piece far");
}

// A car about 1.8 x 1.4 x 4.2 with a white body (tint colours it), glass, wheels and lights.
inline MeshPtr car(int style) {
    MeshBuilder b;
    const Vec4 body = colorFromHex(0xF2F2F2), glass = colorFromHex(0x1C2733),
               tyre = colorFromHex(0x1A1A1A), rim = colorFromHex(0xA0A4A8),
               trim = colorFromHex(0x2A2A2E), tail = colorFromHex(0xE0201A),
               head = colorFromHex(0xFFF4C8);
    // Style 2 is the long van, style 1 has a higher body, and any other value gives the sedan. The
    // far mesh repeats these numbers, and both must change together or a car would change size at
    // the swap.
    float len = style == 2 ? 5.0f : 4.2f, h = style == 1 ? 0.95f : 0.8f;
    const float hl = len / 2;
    // The outline is in z and y, with the nose at +z, and is stretched across the width. For the
    // sedan, hl is 2.1 and h 0.8: the bonnet drops from 0.85 at z 0.9 to 0.8 at z 2.0.
    const Vec2 side[] = {{-hl, 0.3f},
                         {hl, 0.3f},
                         {hl + 0.05f, 0.55f},
                         {hl - 0.1f, h},
                         {hl - 1.2f, h + 0.05f},
                         {-hl + 0.3f, h + 0.05f},
                         {-hl - 0.05f, h - 0.15f}};
    b.extrude(side, ExtrudeAxis::X, -0.9f, 0.9f, body, body);
    float cabLen = style == 2 ? 3.4f : 2.2f;
    // The cab is 0.5 high around h + 0.3, so its foot sits at h + 0.05, exactly on top of the
    // body. Its upper face is smaller and set 0.15 back, which slopes the glass.
    b.taperedBox({0, h + 0.3f, -0.2f}, {1.66f, cabLen}, {1.4f, cabLen - 0.9f}, 0.5f, -0.15f,
                 BoxColors(glass, body, body));
    // The roof panel is centred at -0.35, the cab's -0.2 plus the 0.15 its top is set back, and
    // lies just above the glass.
    b.box({0, h + 0.56f, -0.35f}, {1.38f, 0.04f, cabLen - 1.0f}, BoxColors(body));
    // The wheel centre is as high as its radius, 0.34, so the tyres touch the ground at y 0 and a
    // car can be placed at road height.
    for (float x : {-0.84f, 0.84f})
        for (float z : {-hl + 0.85f, hl - 0.85f})
            b.cylinder({x, 0.34f, z}, vec3::right, 0.34f, 0.26f, 10, tyre, rim);
    b.box({0, 0.35f, hl + 0.02f}, {1.7f, 0.18f, 0.1f}, BoxColors(trim));
    b.box({0, 0.35f, -hl - 0.02f}, {1.7f, 0.18f, 0.1f}, BoxColors(trim));
    // Red lamps go at -z and pale ones at +z, so an unturned car faces along the road and shows
    // its tail to the camera behind it.
    for (float x : {-0.65f, 0.65f}) {
        b.box({x, 0.62f, -hl - 0.03f}, {0.35f, 0.12f, 0.06f}, BoxColors(tail));
        b.box({x, 0.6f, hl + 0.03f}, {0.3f, 0.1f, 0.06f}, BoxColors(head));
    }
    return b.build(style == 2 ? "van" : style == 1 ? "hatch" : "sedan");
}

// The same car for the distance: a few large faces in place of wheels and lamps.
inline MeshPtr carLod(int style) {
    MeshBuilder b;
    const Vec4 body = colorFromHex(0xF2F2F2), glass = colorFromHex(0x1C2733),
               tyre = colorFromHex(0x1A1A1A), tail = colorFromHex(0xE0201A);
    float len = style == 2 ? 5.0f : 4.2f, h = style == 1 ? 0.95f : 0.8f;
    const float hl = len / 2;
    // The sixth face colour stands in for the separate tail lamp boxes, so a distant car still
    // shows red.
    b.box({0, (h + 0.3f) / 2 + 0.15f, 0}, {1.8f, h - 0.3f + 0.05f, len},
          BoxColors(body, body, body, body, body, tail));
    float cabLen = style == 2 ? 3.4f : 2.2f;
    b.taperedBox({0, h + 0.3f, -0.2f}, {1.66f, cabLen}, {1.4f, cabLen - 0.9f}, 0.5f, -0.15f,
                 BoxColors(glass, body, body));
    // One box per axle replaces two wheels. At 1.86 wide it sticks out 0.03 beyond the 1.8 body on
    // each side, so the tyres stay visible.
    for (float z : {-hl + 0.85f, hl - 0.85f})
        b.box({0, 0.3f, z}, {1.86f, 0.6f, 0.68f}, BoxColors(tyre));
    return b.build("car far");
}

// The parts overlap in height: the trunk reaches 2.0, the lower cone starts at 1.7 and ends at
// 3.9, and the upper one starts at 3.5. No gap shows between them, and the top radius of 0 closes
// the tree in a point.
inline MeshPtr tree() {
    MeshBuilder b;
    b.cylinder({0, 1.0f, 0}, vec3::up, 0.25f, 2.0f, 6, colorFromHex(0x6B4A2E));
    b.frustum({0, 2.8f, 0}, vec3::up, 1.8f, 0.9f, 2.2f, 7, colorFromHex(0x2F7A35),
              colorFromHex(0x2A6B2F));
    b.frustum({0, 4.6f, 0}, vec3::up, 1.3f, 0.0f, 2.2f, 7, colorFromHex(0x3A8A3C),
              colorFromHex(0x2A6B2F));
    return b.build("tree");
}

// The arm and lamp head reach out towards -x from a post at x 0, so a post on the left of the road
// has to be turned round to hang over it.
inline MeshPtr lampPost() {
    MeshBuilder b;
    const Vec4 steel = colorFromHex(0x8C9096);
    b.cylinder({0, 3.5f, 0}, vec3::up, 0.12f, 7.0f, 8, steel);
    b.box({-0.9f, 7.0f, 0}, {1.8f, 0.12f, 0.12f}, BoxColors(steel));
    b.box({-1.7f, 6.9f, 0}, {0.6f, 0.15f, 0.35f}, BoxColors(steel, steel, colorFromHex(0xFFE6A0)));
    return b.build("lamp post");
}

// The lamp on top spans 1.05 to 1.35; the scene puts its point light at 1.4, just above, so the
// light does not sit inside the mesh.
inline MeshPtr beacon() {
    MeshBuilder b;
    b.box({0, 0.5f, 0}, {0.5f, 1.0f, 0.5f},
          BoxColors(colorFromHex(0xE05A10), colorFromHex(0xE05A10), colorFromHex(0xF0F0F0),
                    colorFromHex(0x303030), colorFromHex(0xF0F0F0), colorFromHex(0xE05A10)));
    b.cylinder({0, 1.2f, 0}, vec3::up, 0.16f, 0.3f, 8, colorFromHex(0xFFB040));
    return b.build("beacon");
}

// Raised by half its height so that it stands on the ground. Each call builds a new mesh, unlike
// the trees and cars, which share theirs.
inline MeshPtr building(float w, float h, float d, uint32_t colour) {
    MeshBuilder b;
    b.box({0, h / 2, 0}, {w, h, d},
          BoxColors(colorFromHex(colour), colorFromHex(0x6A6A70), colorFromHex(colour)));
    return b.build("building");
}

// Totals are only added to, never reset, so use a fresh one for each scene. Cars are counted among
// the renderers as well; lights are not counted.
struct SceneCounts {
    int renderers = 0;
    int cars = 0;
};

// Creates an object with a renderer for a shared mesh. The engine keeps the object, and the
// returned reference lets the caller add a far mesh, a scale or a glow. Counting is skipped when
// no counts are passed.
inline SceneObject& place(Engine& e, const char* name, const MeshPtr& mesh, Vec3 at,
                          Vec3 euler = {0, 0, 0}, Vec4 tint = {1, 1, 1, 1},
                          SceneCounts* counts = nullptr) {
    SceneObject& o = e.createObject(name);
    o.transform().setPosition(at);
    o.transform().setEulerAngles(euler);
    MeshRenderer& r = o.addComponent<MeshRenderer>();
    r.mesh = mesh;
    r.tint = tint;
    if (counts) ++counts->renderers;
    return o;
}

// Builds the scene: `pieces` road pieces from z = -50, `carCount` cars ahead of the camera,
// trees and lamps along the sides. Returns the camera.
inline Camera& buildRoadScene(Engine& e, int pieces, int carCount, SceneCounts* counts = nullptr) {
    RenderSettings& s = renderSettings();
    // The settings are shared, so they go back to their defaults first and nothing from an earlier
    // scene remains. They stay changed after this function returns.
    s = RenderSettings{};
    s.skyZenith = colorFromHex(0x2F6FC4);
    s.skyHorizon = colorFromHex(0xE8C9A8);
    s.fogColor = colorFromHex(0xD9C3AE);
    // Below the horizon the sky takes the fog's colour, so fully fogged ground blends into it
    // without a visible edge.
    s.skyGround = s.fogColor;
    s.fogMode = FogMode::Linear;
    s.fogStart = 40;
    s.fogEnd = 520;
    s.sunGlowColor = colorFromHex(0xFFB060);
    s.sunGlowStrength = 0.9f;
    s.ambientSky = {0.36f, 0.42f, 0.55f};
    s.ambientGround = {0.25f, 0.21f, 0.16f};

    SceneObject& sun = e.createObject("Sun");
    sun.transform().setEulerAngles({14, 150, 0});
    Light& l = sun.addComponent<Light>();
    l.type = LightType::Directional;
    l.color = {1.0f, 0.86f, 0.68f};
    l.intensity = 1.25f;

    // Meshes are built once and shared by all the objects that show them; only position, scale and
    // tint differ.
    MeshPtr road = roadPiece(), roadFar = roadPieceLod(), treeMesh = tree(), lamp = lampPost();
    MeshPtr cars[] = {car(0), car(1), car(2)};
    MeshPtr farCars[] = {carLod(0), carLod(1), carLod(2)};
    for (int i = 0; i < pieces; ++i) {
        // The first piece covers -50 to 0, behind the camera, so the road does not begin at the
        // camera's feet.
        SceneObject& piece = place(e, "Road", road, {0, 0, -kPieceLength + i * kPieceLength}, {},
                                   {1, 1, 1, 1}, counts);
        MeshRenderer* r = piece.getComponent<MeshRenderer>();
        r->lodMesh = roadFar;
        r->lodDistance = 110;
    }
    // The far end of the road: 10 pieces give -50 + 500 = 450. The lamps, trees and cars are
    // spread up to this value.
    float far = -kPieceLength + pieces * kPieceLength;
    // A fixed seed makes a given build repeat the same layout, which picture comparisons and
    // timings need. One generator serves trees, buildings and cars in turn, so an added draw moves
    // everything placed after it.
    Random rng(7);
    // Lamps stand at 9.6, behind the barriers at 8.9. Those on the left are turned by 180 degrees
    // so that both rows lean in over the road.
    for (float z = -20; z < far; z += 40)
        for (float side : {-1.0f, 1.0f})
            place(e, "Lamp", lamp, {side * 9.6f, 0, z}, {0, side > 0 ? 0.0f : 180.0f, 0},
                  {1, 1, 1, 1}, counts);
    // Road works ahead: warning beacons on the shoulder, their lamps flashing in turn.
    MeshPtr beaconMesh = beacon();
    // Two rows of two give four point lights. At 7.6 the posts stand between the edge line, which
    // ends at 7.1, and the end of the asphalt at 8.
    for (float z : {70.0f, 150.0f}) {
        for (float x : {-7.6f, 7.6f}) {
            SceneObject& post = place(e, "Beacon", beaconMesh, {x, 0, z}, {}, {1, 1, 1, 1}, counts);
            post.getComponent<MeshRenderer>()->emissive = {0.9f, 0.45f, 0.0f, 1};
            // The light is a child of the post, so its position is relative to the post and it
            // follows if the post is moved.
            SceneObject& bulb = e.createObject("Beacon Light", &post.transform());
            bulb.transform().setLocalPosition({0, 1.4f, 0});
            Light& pl = bulb.addComponent<Light>();
            pl.type = LightType::Point;
            pl.color = {1.0f, 0.55f, 0.1f};
            pl.intensity = 2.0f;
            pl.range = 9;
        }
    }
    // The shift along the road stays below the spacing of 9, so trees on one side keep their order
    // while looking irregular. Sideways they stand 14 to 44 from the centre, clear of the
    // barriers.
    for (float z = -30; z < far; z += 9) {
        for (float side : {-1.0f, 1.0f}) {
            float x = side * (14 + rng.range(0.0f, 30.0f));
            float sc = rng.range(0.8f, 1.5f);
            SceneObject& t = place(e, "Tree", treeMesh, {x, 0, z + rng.range(0.0f, 8.0f)},
                                   {0, rng.range(0.0f, 360.0f), 0}, {1, 1, 1, 1}, counts);
            t.transform().setLocalScale({sc, sc, sc});
        }
    }
    const uint32_t houseColours[] = {0xD8CFC0, 0xC9B79C, 0xB8C4CC, 0xE0D6C8};
    // Ten buildings on alternating sides, from z 60 to 465 whatever the number of road pieces, so
    // a short road has some beyond its end.
    for (int i = 0; i < 10; ++i) {
        float side = i % 2 ? 1.0f : -1.0f;
        place(e, "Building",
              building(rng.range(8.0f, 16.0f), rng.range(6.0f, 22.0f), rng.range(8.0f, 14.0f),
                       houseColours[i % 4]),
              {side * rng.range(48.0f, 70.0f), 0, 60.0f + i * 45}, {0, rng.range(-10.0f, 10.0f), 0},
              {1, 1, 1, 1}, counts);
    }
    const Vec4 paints[] = {colorFromHex(0xD62828), colorFromHex(0x1D4ED8), colorFromHex(0xF2F2F2),
                           colorFromHex(0x202020), colorFromHex(0xF4B400), colorFromHex(0x2E9E5B)};
    // Mesh and paint both follow the index. As 6 is a multiple of 3, a paint goes with one body
    // style only: the first is used on sedans alone, and the pattern repeats after six cars.
    for (int i = 0; i < carCount; ++i) {
        int lane = rng.range(0, 4);
        // Lanes 0 to 3 have their centres at -5.25, -1.75, 1.75 and 5.25.
        float x = -5.25f + lane * kLaneWidth;
        // Cars are spread evenly and then shifted by up to 6. With 10 pieces and 20 cars the step
        // is 410 / 20 = 20.5, so neighbours in the list cannot overlap even in the same lane.
        float z = 12 + i * (far - 40) / std::max(1, carCount) + rng.range(0.0f, 6.0f);
        SceneObject& c =
            place(e, "Traffic Car", cars[i % 3], {x, 0, z}, {0, 0, 0}, paints[i % 6], counts);
        MeshRenderer* r = c.getComponent<MeshRenderer>();
        // Must use the same index as the near mesh, or the car would turn into another style at 60
        // units.
        r->lodMesh = farCars[i % 3];
        r->lodDistance = 60;
        if (counts) ++counts->cars;
    }
    SceneObject& cam = e.createObject("Main Camera");
    // Centred in the lane at 1.75 at about a rider's eye height, and tilted 4 degrees so that the
    // road fills more of the view.
    cam.transform().setPosition({1.75f, 1.35f, 0});
    cam.transform().setEulerAngles({4, 0, 0});
    return cam.addComponent<Camera>();
}

// A heads-up display on the canvas: coins, timer, speed and a row of every icon.
inline void recordHud(int coins, int speed) {
    // Positions assume a canvas 1280 wide: the right panel ends at 1026 + 230 = 1256, the same
    // margin of 24 as on the left, and the pause button and speed are centred on 640.
    Canvas2D& c = Canvas2D::current();
    char buf[64];
    c.rect({24, 20, 230, 64}, {0.05f, 0.07f, 0.1f, 0.65f}, 16);
    c.icon({34, 28, 48, 48}, Icon::Coin, {1.0f, 0.78f, 0.15f, 1});
    std::snprintf(buf, sizeof buf, "%d", coins);
    c.text({92, 20, 150, 64}, buf, 34, {1, 1, 1, 1}, HAlign::Left, VAlign::Middle, true);
    c.rect({1026, 20, 230, 64}, {0.05f, 0.07f, 0.1f, 0.65f}, 16);
    c.icon({1036, 28, 48, 48}, Icon::Clock, {1, 1, 1, 1});
    c.text({1090, 20, 150, 64}, "00:42", 34, {1, 1, 1, 1}, HAlign::Left, VAlign::Middle, true);
    c.rect({604, 20, 72, 64}, {0.05f, 0.07f, 0.1f, 0.65f}, 32);
    c.icon({616, 28, 48, 48}, Icon::Pause, {1, 1, 1, 1});
    std::snprintf(buf, sizeof buf, "%d", speed);
    c.text({440, 560, 400, 110}, buf, 96, {1, 1, 1, 1}, HAlign::Center, VAlign::Middle, true);
    c.text({440, 650, 400, 40}, "KMH", 28, {1, 1, 1, 0.85f}, HAlign::Center, VAlign::Middle);
    c.text({24, 96, 400, 30}, "Overtake +5  \xC2\xB7  Wheelie 2.4 s", 22, {1, 0.95f, 0.6f, 1});
    const Icon icons[] = {Icon::Coin,      Icon::Lock,      Icon::Pause,      Icon::Play,
                          Icon::Gear,      Icon::ArrowLeft, Icon::ArrowRight, Icon::ArrowUp,
                          Icon::ArrowDown, Icon::Wheel,     Icon::Horn,       Icon::Check,
                          Icon::Close,     Icon::Clock,     Icon::Heart,      Icon::Star,
                          Icon::Road,      Icon::Bike,      Icon::Ad};
    // The strip is 19 * 40 + 16 = 776 wide. Icons start 8 inside it, and the last one ends at 788,
    // before the strip's end at 800.
    c.rect({24, 140, 19 * 40 + 16, 56}, {1, 1, 1, 0.85f}, 12);
    c.pushClip({24, 140, 19 * 40 + 16, 56});
    // The count is written out here and in both rectangles above, so adding an icon means changing
    // all three.
    for (int i = 0; i < 19; ++i)
        c.icon({32.0f + i * 40, 150, 36, 36}, icons[i],
               i % 2 ? Vec4(0.85f, 0.2f, 0.15f, 1) : Vec4(0.1f, 0.2f, 0.4f, 1));
    // Every pushed clip has to be popped, or whatever is drawn next would be cut to the icon
    // strip.
    c.popClip();
}

}  // namespace ot::demo
