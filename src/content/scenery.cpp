#include "content/scenery.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "content/traffic_cars.h"
#include "platform/render/light.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/engine.h"
#include "world/lamp_glow.h"
#include "world/light_flasher.h"

namespace ot::content {

namespace {

Vec4 hex(uint32_t rgb) {
    return colorFromHex(rgb);
}
// A colour a little lighter or darker, for variety between patches and parts.
Vec4 shade(Vec4 c, float f) {
    return {c.x * f, c.y * f, c.z * f, c.w};
}

constexpr float kLineHeight = 0.03f;
constexpr float kGroundY = -0.05f;
constexpr float kGroundReach = 900;  // the ground runs this far to either side

struct Palette {
    uint32_t ground[4];
    uint32_t asphalt, shoulder, line, centreLine;
};

const Palette& palette(Landscape l) {
    static const Palette p[] = {
        {{0x5b8f3d, 0x679c45, 0x528636, 0x74a64f}, 0x474b51, 0x5a5e64, 0xf0f0ea, 0xf0f0ea},
        {{0xd8a05c, 0xcf9350, 0xe2b272, 0xc7894a}, 0x3d3b3c, 0x8f7c66, 0xf2efe6, 0xf2c230},
        {{0x2b2d33, 0x30323a, 0x26282e, 0x34363d}, 0x2e3035, 0x3b3d43, 0xe6e6e0, 0xe8c547},
        {{0xe9eff6, 0xdfe7f0, 0xf3f7fb, 0xd7e1ec}, 0x4b5058, 0xcdd6e0, 0xdde2e8, 0xdde2e8},
    };
    return p[static_cast<int>(l)];
}

float rnd(Random& r, float lo, float hi) {
    return r.range(lo, hi);
}
bool chance(Random& r, float p) {
    return r.value() < p;
}

// --- parts ---------------------------------------------------------------------------------

// Parts seen from afar (`far`) have fewer facets: the same size and place, the outline a
// pixel or so off at the distance they are drawn from.

void broadleafTree(MeshBuilder& b, Vec3 p, float s, Vec4 leaf, bool far) {
    const Vec4 bark = hex(0x5a3d24);
    b.cylinder(p + Vec3(0, 1.2f * s, 0), vec3::up, 0.22f * s, 2.4f * s, far ? 3 : 6, bark, bark,
               MeshBuilder::kNoCaps);
    b.sphere(p + Vec3(0, 3.4f * s, 0), 1.9f * s, far ? 5 : 7, far ? 3 : 4, leaf);
    b.sphere(p + Vec3(0.6f * s, 4.5f * s, 0.3f * s), 1.3f * s, far ? 5 : 6, 3, shade(leaf, 1.12f));
}

void poplar(MeshBuilder& b, Vec3 p, float s, Vec4 leaf, bool far) {
    const Vec4 bark = hex(0x5a3d24);
    b.cylinder(p + Vec3(0, 0.8f * s, 0), vec3::up, 0.18f * s, 1.6f * s, far ? 3 : 5, bark, bark,
               MeshBuilder::kNoCaps);
    // From afar the narrow top is a point.
    b.frustum(p + Vec3(0, 4.2f * s, 0), vec3::up, 1.2f * s, far ? 0 : 0.15f * s, 6.0f * s,
              far ? 5 : 6, leaf, leaf);
}

void pine(MeshBuilder& b, Vec3 p, float s, Vec4 needles, bool snow, bool far) {
    const Vec4 white = hex(0xf4f8fc), bark = hex(0x4a3020);
    const int facets = far ? 5 : 7;
    b.cylinder(p + Vec3(0, 0.9f * s, 0), vec3::up, 0.25f * s, 1.8f * s, far ? 3 : 5, bark, bark,
               MeshBuilder::kNoCaps);
    const float tiers[3][3] = {{2.6f, 2.8f, 3.0f}, {2.0f, 4.6f, 2.6f}, {1.3f, 6.3f, 2.4f}};
    for (int i = 0; i < 3; ++i) {
        const float r = tiers[i][0] * s, y = tiers[i][1] * s, h = tiers[i][2] * s;
        b.frustum(p + Vec3(0, y, 0), vec3::up, r, 0, h, facets, shade(needles, 1 + 0.07f * i),
                  needles);
        if (snow)
            b.frustum(p + Vec3(0, y + h * 0.3f, 0), vec3::up, r * 0.48f, 0, h * 0.42f, facets,
                      white, white);
    }
}

void cactus(MeshBuilder& b, Random& r, Vec3 p, float s, bool far) {
    const Vec4 green = shade(hex(0x4f7d3a), rnd(r, 0.85f, 1.1f));
    const float h = 4.5f * s;
    const int arm = far ? 4 : 6;
    b.capsule(p + Vec3(0, 0.4f * s, 0), p + Vec3(0, h, 0), 0.42f * s, far ? 5 : 8, green);
    for (float side : {-1.0f, 1.0f}) {
        if (!chance(r, 0.75f)) continue;
        const float y = rnd(r, 1.6f, 2.8f) * s, out = 1.1f * s;
        const Vec3 elbow = p + Vec3(side * out, y, 0);
        b.capsule(p + Vec3(0, y, 0), elbow, 0.3f * s, arm, green);
        b.capsule(elbow, elbow + Vec3(0, rnd(r, 1.0f, 1.8f) * s, 0), 0.3f * s, arm, green);
    }
}

void rock(MeshBuilder& b, Random& r, Vec3 p, float s, Vec4 color) {
    b.push(trs(p, {rnd(r, -20, 20), rnd(r, 0, 90), rnd(r, -15, 15)}));
    b.box({0, 0.3f * s, 0}, Vec3(rnd(r, 1.0f, 1.8f), rnd(r, 0.6f, 1.1f), rnd(r, 1.0f, 1.6f)) * s,
          BoxColors(color, shade(color, 1.12f), shade(color, 0.8f)));
    b.pop();
}

// A flat-topped desert mesa: an irregular plateau with a narrower cap.
void mesa(MeshBuilder& b, Random& r, Vec3 p, float radius, float height) {
    const Vec4 rockFace = shade(hex(0xb25a30), rnd(r, 0.85f, 1.05f));
    const Vec4 top = hex(0xc8784a);
    const int n = 8;
    std::vector<Vec2> ring;
    for (int i = 0; i < n; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / n;
        const float rr = radius * rnd(r, 0.7f, 1.15f);
        ring.push_back({p.x + rr * std::cos(a), p.z + rr * std::sin(a) * 0.6f});
    }
    b.extrude(ring, ExtrudeAxis::Y, 0, height, rockFace, top);
    std::vector<Vec2> cap;
    for (Vec2 q : ring) cap.push_back(Vec2(p.x, p.z) + (q - Vec2(p.x, p.z)) * 0.62f);
    b.extrude(cap, ExtrudeAxis::Y, height, height * 1.22f, shade(rockFace, 0.9f), top);
}

// Hills and mountains have no caps: their feet lie on the ground, their tiers meet face to
// face, and their tops are far above the eye.
void hill(MeshBuilder& b, Vec3 p, float radius, float height, Vec4 color, Vec4 cap) {
    b.frustum(p + Vec3(0, height * 0.35f, 0), vec3::up, radius, radius * 0.55f, height * 0.7f, 9,
              color, color, MeshBuilder::kNoCaps);
    b.frustum(p + Vec3(0, height * 0.85f, 0), vec3::up, radius * 0.55f, radius * 0.12f,
              height * 0.3f, 9, cap, cap, MeshBuilder::kNoCaps);
}

void mountain(MeshBuilder& b, Vec3 p, float radius, float height) {
    const Vec4 rockFace = hex(0x7b8797), snow = hex(0xf2f6fa);
    b.frustum(p + Vec3(0, height * 0.3f, 0), vec3::up, radius, radius * 0.45f, height * 0.6f, 8,
              rockFace, rockFace, MeshBuilder::kNoCaps);
    b.frustum(p + Vec3(0, height * 0.8f, 0), vec3::up, radius * 0.45f, 0, height * 0.4f, 8, snow,
              snow, MeshBuilder::kNoCaps);
}

// Both sides' x for a distance `d` out from the barrier.
float sideX(const RoadStyle& style, float side, float d) {
    return side * (edgeX(style) + d);
}

}  // namespace

// --- road surface ------------------------------------------------------------------------------

MeshPtr groundMesh(const RoadStyle& style, int variant) {
    const Palette& pal = palette(style.landscape);
    Random r(static_cast<uint64_t>(style.lightmapBase + variant) * 104729u + 11);
    MeshBuilder b;
    // Patches: narrow near the road where they are seen up close, wide far out. None lies
    // under the carriageway, which always covers it: a software rasteriser would shade
    // the whole road twice.
    const float edge = edgeX(style);
    const float xs[] = {-kGroundReach, -420, -240, -140, -70, -30, -edge,
                        edge,          30,   70,   140,  240, 420, kGroundReach};
    for (size_t i = 0; i + 1 < std::size(xs); ++i)
        for (float z = 0; z < kPieceLength; z += 125) {
            if (xs[i] == -edge) continue;  // the road's own width
            const Vec4 c = shade(hex(pal.ground[r.range(0, 4)]), rnd(r, 0.95f, 1.04f));
            const float x0 = xs[i], x1 = xs[i + 1];
            // Only the top shows: the sides are pressed against the next patches (or lie
            // under the slab's edge, or in the fog) and the bottom lies on nothing.
            b.box({(x0 + x1) / 2, kGroundY - 0.05f, z + 62.5f}, {x1 - x0, 0.1f, 125}, BoxColors(c),
                  MeshBuilder::kTop);
        }
    return b.build(pieceName(style, variant) + " ground");
}

MeshPtr asphaltMesh(const RoadStyle& style, bool far) {
    const Palette& pal = palette(style.landscape);
    const float half = halfCarriageway(style), edge = edgeX(style);
    MeshBuilder b;
    // The top is one row of strips side by side: shoulder, asphalt with darker tyre tracks
    // down the middle of every lane, shoulder. Each pixel of the road is drawn once (tracks
    // laid over the asphalt would shade a third of the carriageway twice).
    const Vec4 asphalt = hex(pal.asphalt), track = shade(asphalt, 0.86f);
    std::vector<std::pair<float, Vec4>> stops;  // each strip's left edge and colour
    stops.push_back({-edge, hex(pal.shoulder)});
    stops.push_back({-half, asphalt});
    for (float x : laneCentres(style))
        for (float off : {-0.9f, 0.9f}) {
            stops.push_back({x + off - 0.35f, track});
            stops.push_back({x + off + 0.35f, asphalt});
        }
    stops.push_back({half, hex(pal.shoulder)});
    stops.push_back({edge, Vec4(0)});
    constexpr float kLength = 100, kDepth = 0.08f;
    // Under the city's lamps the strips are cut into short lengths (no edge over 5.5 units),
    // which street lamps and road works' lamps light per vertex instead of at each pixel.
    const int rows = style.landscape == Landscape::City && !far ? 21 : 1;
    for (size_t i = 0; i + 1 < stops.size(); ++i) {
        const float x0 = stops[i].first, x1 = stops[i + 1].first;
        for (int k = 0; k < rows; ++k) {
            const float z0 = kLength * static_cast<float>(k) / static_cast<float>(rows),
                        z1 = kLength * static_cast<float>(k + 1) / static_cast<float>(rows);
            b.quad({x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}, vec3::up, stops[i].second);
        }
    }
    // The slab's outer sides, down to the ground.
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * edge;
        b.quad({x, 0, 0}, {x, 0, kLength}, {x, -kDepth, kLength}, {x, -kDepth, 0}, Vec3(side, 0, 0),
               hex(pal.shoulder));
    }
    return b.build(std::string(style.prefix) + (far ? " asphalt far" : " asphalt"));
}

MeshPtr markingsMesh(const RoadStyle& style, bool dashes) {
    const Palette& pal = palette(style.landscape);
    const float half = halfCarriageway(style);
    const Vec4 white = hex(pal.line), yellow = hex(pal.centreLine);
    MeshBuilder b;
    // Each line is its top face alone, a little above the asphalt: its sides are a few
    // centimetres tall, too thin to see, yet cost as much to draw as the tops.
    auto line = [&](float x, float z, float width, float length, Vec4 color) {
        const float x0 = x - width / 2, x1 = x + width / 2, z0 = z - length / 2,
                    z1 = z + length / 2;
        b.quad({x0, kLineHeight, z0}, {x1, kLineHeight, z0}, {x1, kLineHeight, z1},
               {x0, kLineHeight, z1}, vec3::up, color);
    };
    for (int i = 1; i < style.lanes; ++i) {
        const float x = -half + kLaneWidth * static_cast<float>(i);
        if (i == style.oncomingLanes) {  // the two directions meet: a solid double line
            for (float off : {-0.2f, 0.2f})
                if (!dashes) line(x + off, kPieceLength / 2, 0.15f, kPieceLength, yellow);
            continue;
        }
        if (dashes)
            for (float z = 2; z + 5 <= kPieceLength; z += 15) line(x, z + 2.5f, 0.18f, 5, white);
    }
    if (dashes) return b.build(std::string(style.prefix) + " lane dashes");
    for (float side : {-1.0f, 1.0f})
        line(side * (half - 0.2f), kPieceLength / 2, 0.22f, kPieceLength, white);
    if (style.landscape == Landscape::City)  // the works lane: a yellow line inside each edge
        for (float side : {-1.0f, 1.0f})
            line(side * (edgeX(style) - 0.35f), kPieceLength / 2, 0.15f, kPieceLength, yellow);
    return b.build(std::string(style.prefix) + " markings");
}

MeshPtr barrierMesh(const RoadStyle& style, float side, bool posts) {
    MeshBuilder b;
    // Built for the right-hand side (+x away from the road); the left one is its mirror image.
    if (side < 0) b.push(scale({-1, 1, 1}));
    // Posts stand on the ground and are only ever seen from the road: no bottom, no back.
    constexpr unsigned kPost =
        MeshBuilder::kAllFaces & ~MeshBuilder::kBottom & ~MeshBuilder::kRight;
    // Rails and kerbs run the piece's length, end to end with the next piece's: only their
    // tops and road faces are seen.
    constexpr unsigned kRail = MeshBuilder::kTop | MeshBuilder::kLeft;
    const float L = kPieceLength, mid = L / 2;
    switch (style.landscape) {
    case Landscape::Highway: {
        const Vec4 steel = hex(0xc3c9d0), post = hex(0x6f757c);
        if (posts) {
            for (float z = 2; z < L; z += 5)
                b.box({0, 0.42f, z}, {0.14f, 0.84f, 0.14f}, BoxColors(post), kPost);
            break;
        }
        b.box({0, 0.64f, mid}, {0.12f, 0.32f, L}, BoxColors(steel, hex(0xe2e6ea), steel), kRail);
        b.box({0, 0.3f, mid}, {0.1f, 0.08f, L}, BoxColors(steel), kRail);
        break;
    }
    case Landscape::Desert: {
        const Vec4 kerb = hex(0xcbbd9f), white = hex(0xf4f1ea), amber = hex(0xff8a1c);
        if (!posts) {
            b.box({0, 0.22f, mid}, {0.5f, 0.44f, L}, BoxColors(kerb, hex(0xdccfb3), kerb), kRail);
            break;
        }
        for (float z = 10; z < L; z += 25) {
            b.box({0, 0.75f, z}, {0.12f, 1.0f, 0.12f}, BoxColors(white), kPost);
            b.box({0, 1.1f, z}, {0.14f, 0.14f, 0.14f}, BoxColors(amber),
                  MeshBuilder::kAllFaces & ~MeshBuilder::kRight);
        }
        break;
    }
    case Landscape::City: {
        const Vec4 kerb = hex(0x8b8e94), rail = hex(0x2e6b4f);
        if (posts) {
            for (float z = 2; z < L; z += 4)
                b.box({0, 0.6f, z}, {0.06f, 1.0f, 0.06f}, BoxColors(rail), kPost);
            break;
        }
        b.box({0, 0.1f, mid}, {0.5f, 0.2f, L}, BoxColors(kerb, hex(0x9a9da3), kerb), kRail);
        b.box({0, 1.08f, mid}, {0.07f, 0.07f, L}, BoxColors(rail), kRail);
        b.box({0, 0.62f, mid}, {0.05f, 0.05f, L}, BoxColors(rail), kRail);
        break;
    }
    case Landscape::Forest: {
        const Vec4 snow = hex(0xf4f7fb), pole = hex(0x1c1d20), tip = hex(0xff6b1a);
        if (posts) {
            for (float z = 5; z < L; z += 25) {
                b.box({-0.3f, 0.9f, z}, {0.07f, 1.8f, 0.07f}, BoxColors(pole), kPost);
                b.box({-0.3f, 1.65f, z}, {0.08f, 0.3f, 0.08f}, BoxColors(tip));
            }
            break;
        }
        const Vec2 bank[] = {{-0.3f, 0},   {-0.25f, 0.7f}, {0.2f, 1.15f}, {0.9f, 1.25f},
                             {1.7f, 0.9f}, {2.4f, 0.35f},  {2.9f, 0}};
        b.extrude(bank, ExtrudeAxis::Z, 0, L, snow, snow);
        break;
    }
    }
    return b.build(std::string(style.prefix) + (side < 0 ? " left barrier" : " right barrier") +
                   (posts ? " posts" : ""));
}

MeshPtr gantryMesh(const RoadStyle& style) {
    const float reach = edgeX(style) + 1.6f;
    Vec4 frame = hex(0x8d949c), board = hex(0x0a6b3a), border = hex(0xf0f0ea);
    switch (style.landscape) {
    case Landscape::Highway:
        break;
    case Landscape::Desert:
        frame = hex(0x7a3e1d), board = hex(0xe36414);
        break;
    case Landscape::City:
        frame = hex(0x2b2f36), board = hex(0x1f4e99);
        break;
    case Landscape::Forest:
        frame = hex(0x5b3a21), board = hex(0x23492f);
        break;
    }
    MeshBuilder b;
    for (float side : {-1.0f, 1.0f}) {
        b.box({side * reach, 3.7f, 0}, {0.45f, 7.4f, 0.45f}, BoxColors(frame));
        b.box({side * reach, 0.15f, 0}, {1.1f, 0.3f, 1.1f}, BoxColors(hex(0x9a9a96)));
    }
    for (float y : {6.0f, 7.1f}) b.box({0, y, 0}, {2 * reach, 0.22f, 0.3f}, BoxColors(frame));
    b.box({0, 6.55f, -0.2f}, {9.4f, 1.7f, 0.1f}, BoxColors(border));
    b.box({0, 6.55f, -0.26f}, {9.0f, 1.4f, 0.04f}, BoxColors(board));
    if (style.landscape == Landscape::Forest)
        b.box({0, 7.3f, 0}, {2 * reach, 0.18f, 0.5f}, BoxColors(hex(0xf4f8fc)));
    return b.build(std::string(style.prefix) + " gantry");
}

// --- landscapes ----------------------------------------------------------------------------------

namespace {

// Scenery with a far form: `fill` lays out the same things into both (drawing the same
// random numbers), with fewer facets when `far`. Both keep the bounds of the two together, so
// the renderer splits them into the same stretches and swaps the form stretch by stretch from
// `farFrom` on.
MeshRenderer& addWithFarForm(PieceContext& p, const std::string& name, const std::string& part,
                             float farFrom, const std::function<void(MeshBuilder&, bool)>& fill) {
    static std::map<std::string, MeshPtr> farForms;
    const std::string key = p.key(part);
    MeshRenderer& r = p.addMesh(name, key, [&] {
        MeshBuilder nb, fb;
        fill(nb, false);
        fill(fb, true);
        auto nearForm = std::make_shared<Mesh>(*nb.build(key));
        auto farForm = std::make_shared<Mesh>(*fb.build(key + " far"));
        const Vec3 lo = glm::min(nearForm->bounds.min(), farForm->bounds.min());
        const Vec3 hi = glm::max(nearForm->bounds.max(), farForm->bounds.max());
        nearForm->bounds = farForm->bounds = Bounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f};
        farForms[key] = farForm;
        return nearForm;
    });
    r.lodMesh = farForms[key];
    r.lodDistance = farFrom;
    return r;
}

// Where trees and cacti change form (distance of a 40-unit square's centre): the nearest of
// them then stand some 70 and 50 away, where the fewer facets are a pixel or so off.
constexpr float kFarTrees = 100;
constexpr float kFarCacti = 80;
// Pines keep their outline further out: tall cones whose fewer facets show at the edge.
constexpr float kFarPines = 120;
// Fence posts are left out further than this, where they are under a pixel wide.
constexpr float kFencePostsDistance = 150;

// Faces of a box standing on the ground beside the road on `side`: no bottom, and none on
// its far side, which is turned away from the road all the way along.
unsigned roadsideFaces(float side) {
    return MeshBuilder::kAllFaces & ~MeshBuilder::kBottom &
           ~(side > 0 ? MeshBuilder::kRight : MeshBuilder::kLeft);
}
// Faces of a part high above the rider's eye: its top is never seen either.
unsigned overheadFaces(float side) {
    return roadsideFaces(side) & ~MeshBuilder::kTop;
}

const Vec4 kFenceWood = hex(0x8a6a45);

void highway(PieceContext& p) {
    const RoadStyle& s = p.style;
    addWithFarForm(p, "Trees", "trees", kFarTrees, [&](MeshBuilder& b, bool far) {
        Random r = p.random;
        const Vec4 leaves[] = {hex(0x2f6b2a), hex(0x3b7d32), hex(0x44883a), hex(0x2a5e2c)};
        const int count = p.variant == 1 ? 50 : 110;
        for (int i = 0; i < count; ++i) {
            const float side = chance(r, 0.5f) ? 1.0f : -1.0f;
            const float d = p.variant == 0 && side < 0 ? rnd(r, 6, 70) : rnd(r, 9, 150);
            const Vec3 at{sideX(s, side, d), 0, rnd(r, 0, kPieceLength)};
            const Vec4 leaf = leaves[r.range(0, 4)];
            if (chance(r, 0.3f))
                poplar(b, at, rnd(r, 0.8f, 1.3f), leaf, far);
            else
                broadleafTree(b, at, rnd(r, 0.8f, 1.4f), leaf, far);
        }
    });
    p.addMesh("Hills", p.key("hills"), [&] {
        Random r = p.random;
        MeshBuilder b;
        for (int i = 0; i < 8; ++i) {
            const float side = i % 2 ? 1.0f : -1.0f;
            const Vec3 at{side * rnd(r, 260, 560), 0, rnd(r, 0, kPieceLength)};
            hill(b, at, rnd(r, 70, 150), rnd(r, 25, 70), shade(hex(0x4d7a35), rnd(r, 0.85f, 1.1f)),
                 hex(0x5d8a42));
        }
        return b.build(p.key("hills"));
    });
    p.addMesh("Roadside", p.key("roadside"), [&] {
        Random r = p.random;
        MeshBuilder b;
        const Vec4 pole = hex(0x9aa1a8), lamp = hex(0xd9dde2);
        // Lamp posts on the right verge, their arms over the outer lane.
        for (float z = 40; z < kPieceLength; z += 90) {
            const float x = edgeX(s) + 2.2f;
            b.cylinder({x, 5, z}, vec3::up, 0.15f, 10, 6, pole, pole, MeshBuilder::kNoCaps);
            b.box({x - 1.6f, 9.9f, z}, {3.2f, 0.16f, 0.16f}, BoxColors(pole),
                  MeshBuilder::kAllFaces & ~MeshBuilder::kTop);
            b.box({x - 3.0f, 9.75f, z}, {0.9f, 0.22f, 0.4f}, BoxColors(lamp),
                  MeshBuilder::kAllFaces & ~MeshBuilder::kTop);
        }
        if (p.variant == 1) {
            // Fields: fences along both verges (their posts apart, drawn near only), a
            // farmhouse and a red barn on the right.
            for (float side : {-1.0f, 1.0f}) {
                const float x = sideX(s, side, 7);
                // The rails run the piece's whole length; the far end faces away from the
                // rider, who does see the near one (the piece before has no fence).
                const unsigned rail = roadsideFaces(side) & ~MeshBuilder::kFront;
                b.box({x, 0.95f, kPieceLength / 2}, {0.08f, 0.12f, kPieceLength},
                      BoxColors(kFenceWood), rail);
                b.box({x, 0.55f, kPieceLength / 2}, {0.08f, 0.12f, kPieceLength},
                      BoxColors(kFenceWood), rail);
            }
            const float fx = edgeX(s) + 45;
            b.box({fx, 4, 380}, {16, 8, 12},
                  BoxColors(hex(0xefe6d2), hex(0x8c3b2e), hex(0xefe6d2)));
            b.push(trs({fx, 8, 380}, {0, 90, 0}));
            b.extrude(std::vector<Vec2>{{-6.5f, 0}, {6.5f, 0}, {0, 4}}, ExtrudeAxis::Z, -8.5f, 8.5f,
                      hex(0x8c3b2e), hex(0xefe6d2));
            b.pop();
            b.box({fx + 30, 5, 420}, {14, 10, 22},
                  BoxColors(hex(0xb23a2c), hex(0x5b5f66), hex(0xb23a2c)));
            for (int i = 0; i < 14; ++i)
                b.cylinder({fx + rnd(r, -20, 60), 0.8f, rnd(r, 250, 700)}, vec3::right, 0.8f, 1.3f,
                           8, hex(0xd9b44a), hex(0xe8c860));
        }
        if (p.variant == 2) {
            // An overpass crossing the road, its piers clear of the barriers.
            const Vec4 concrete = hex(0xb9b6ae), dark = hex(0x8d8a83);
            const float z = 650;
            b.box({0, 7.2f, z}, {140, 1.4f, 13}, BoxColors(concrete, dark, concrete));
            b.box({0, 8.4f, z - 6}, {140, 1.0f, 0.4f}, BoxColors(concrete));
            b.box({0, 8.4f, z + 6}, {140, 1.0f, 0.4f}, BoxColors(concrete));
            for (float x : {-edgeX(s) - 3.0f, edgeX(s) + 3.0f, -38.0f, 38.0f})
                b.box({x, 3.25f, z}, {1.6f, 6.5f, 8}, BoxColors(dark));
            // A billboard before it.
            b.box({edgeX(s) + 14, 6, 420}, {0.4f, 12, 0.4f}, BoxColors(hex(0x6d737a)));
            b.box({edgeX(s) + 14, 11.5f, 420}, {0.5f, 5, 12}, BoxColors(hex(0xff3d6e)));
            b.box({edgeX(s) + 13.7f, 11.5f, 420}, {0.1f, 3.6f, 10}, BoxColors(hex(0xffe066)));
        }
        return b.build(p.key("roadside"));
    });
    if (p.variant == 1) {
        MeshRenderer& posts = p.addMesh("FencePosts", p.key("fence-posts"), [&] {
            MeshBuilder b;
            for (float side : {-1.0f, 1.0f})
                for (float z = 0; z < kPieceLength; z += 8)
                    b.box({sideX(s, side, 7), 0.6f, z}, {0.14f, 1.2f, 0.14f}, BoxColors(kFenceWood),
                          roadsideFaces(side));
            return b.build(p.key("fence-posts"));
        });
        posts.detailDistance = kFencePostsDistance;
    }
}

void desert(PieceContext& p) {
    const RoadStyle& s = p.style;
    addWithFarForm(p, "Cacti", "cacti", kFarCacti, [&](MeshBuilder& b, bool far) {
        Random r = p.random;
        for (int i = 0; i < 70; ++i) {
            const float side = chance(r, 0.5f) ? 1.0f : -1.0f;
            cactus(b, r, {sideX(s, side, rnd(r, 5, 140)), 0, rnd(r, 0, kPieceLength)},
                   rnd(r, 0.7f, 1.4f), far);
        }
        for (int i = 0; i < 90; ++i) {
            const float side = chance(r, 0.5f) ? 1.0f : -1.0f;
            rock(b, r, {sideX(s, side, rnd(r, 3, 160)), 0, rnd(r, 0, kPieceLength)},
                 rnd(r, 0.5f, 2.2f), shade(hex(0x9a5a3a), rnd(r, 0.8f, 1.15f)));
        }
        // Scrub.
        for (int i = 0; i < 80; ++i) {
            const float side = chance(r, 0.5f) ? 1.0f : -1.0f;
            b.sphere({sideX(s, side, rnd(r, 3, 90)), 0.2f, rnd(r, 0, kPieceLength)},
                     rnd(r, 0.4f, 0.9f), 5, far ? 2 : 3, shade(hex(0x8c8a45), rnd(r, 0.85f, 1.1f)));
        }
    });
    p.addMesh("Mesas", p.key("mesas"), [&] {
        Random r = p.random;
        MeshBuilder b;
        for (int i = 0; i < 7; ++i) {
            const float side = i % 2 ? 1.0f : -1.0f;
            mesa(b, r, {side * rnd(r, 160, 520), 0, rnd(r, 0, kPieceLength)}, rnd(r, 30, 90),
                 rnd(r, 28, 75));
        }
        if (p.variant == 2)  // a lone butte right by the road
            mesa(b, r, {edgeX(s) + 40, 0, 600}, 18, 42);
        return b.build(p.key("mesas"));
    });
    p.addMesh("Roadside", p.key("roadside"), [&] {
        MeshBuilder b;
        const Vec4 wood = hex(0x6b4a2b), wire = hex(0x2a2522);
        // Telephone poles on the left with their two wires.
        const float x = -edgeX(s) - 7;
        for (float z = 15; z < kPieceLength; z += 50) {
            b.box({x, 4.5f, z}, {0.3f, 9, 0.3f}, BoxColors(wood), overheadFaces(-1));
            b.box({x, 8.4f, z}, {2.6f, 0.2f, 0.2f}, BoxColors(wood),
                  MeshBuilder::kAllFaces & ~MeshBuilder::kTop);
        }
        for (float off : {-1.1f, 1.1f})
            b.box({x + off, 8.6f, kPieceLength / 2}, {0.05f, 0.05f, kPieceLength}, BoxColors(wire),
                  MeshBuilder::kBottom | MeshBuilder::kRight);
        if (p.variant == 1) {
            // A roadside diner with a tall sign.
            const float dx = edgeX(s) + 24;
            b.box({dx, 2.5f, 420}, {14, 5, 22},
                  BoxColors(hex(0xe8d8c0), hex(0x3a6ea5), hex(0xe8d8c0)));
            b.box({dx - 7.1f, 2.2f, 420}, {0.1f, 1.6f, 16}, BoxColors(hex(0x22313f)));
            b.box({dx - 9, 4.6f, 420}, {5, 0.3f, 26}, BoxColors(hex(0xd62828)));
            b.box({dx - 12, 7, 380}, {0.4f, 14, 0.4f}, BoxColors(hex(0x6d737a)));
            b.box({dx - 12, 13, 380}, {0.6f, 4, 8}, BoxColors(hex(0xffd23f)));
            b.box({dx - 12.35f, 13, 380}, {0.1f, 2.8f, 6.6f}, BoxColors(hex(0xd62828)));
        }
        return b.build(p.key("roadside"));
    });
}

// Night-time city: blocks of buildings with lit windows, lamps over the road and road works.
void city(PieceContext& p) {
    const RoadStyle& s = p.style;
    const float edge = edgeX(s);
    constexpr float kWalk = 6;  // sidewalk width beyond the kerb
    Random layout = p.random;

    struct Block {
        Vec3 centre, size;
        float side;
        Vec4 colour;
    };
    std::vector<Block> blocks;
    const Vec4 facades[] = {hex(0x3c4350), hex(0x4a403b), hex(0x2f3945),
                            hex(0x57524b), hex(0x3a4452), hex(0x463a45)};
    const float tall = p.variant == 2 ? 1.6f : 1.0f;  // the third piece is downtown
    for (float side : {-1.0f, 1.0f})
        for (int row = 0; row < 2; ++row) {
            float z = rnd(layout, 0, 8);
            while (z < kPieceLength - 10) {
                const float w = rnd(layout, 18, 42), d = rnd(layout, 14, 26);
                const float h = (row == 0 ? rnd(layout, 12, 48) : rnd(layout, 35, 95)) * tall;
                const float inner = edge + kWalk + 2 + (row == 0 ? 0 : 36);
                const float len = std::min(w, kPieceLength - z);
                blocks.push_back({{side * (inner + d / 2), h / 2, z + len / 2},
                                  {d, h, len},
                                  side,
                                  facades[layout.range(0, 6)]});
                z += len + rnd(layout, 4, 12);
            }
        }

    p.addMesh("Sidewalks", p.key("sidewalks"), [&] {
        MeshBuilder b;
        for (float side : {-1.0f, 1.0f})
            b.box({side * (edge + 0.5f + kWalk / 2), 0.09f, kPieceLength / 2},
                  {kWalk, 0.18f, kPieceLength},
                  BoxColors(hex(0x6c6e73), hex(0x7b7d82), hex(0x6c6e73)),
                  roadsideFaces(side) & ~MeshBuilder::kFront & ~MeshBuilder::kBack);
        return b.build(p.key("sidewalks"));
    });
    p.addMesh("Buildings", p.key("buildings"), [&] {
        MeshBuilder b;
        for (const Block& k : blocks) {
            // Roofs are far above the rider's eye: never seen.
            b.box(k.centre, k.size, BoxColors(k.colour, shade(k.colour, 0.7f), k.colour),
                  overheadFaces(k.side));
            // Roof plant.
            b.box(k.centre + Vec3(0, k.size.y / 2 + 1.2f, 0),
                  {k.size.x * 0.4f, 2.4f, k.size.z * 0.3f}, BoxColors(shade(k.colour, 0.8f)),
                  overheadFaces(k.side));
        }
        return b.build(p.key("buildings"));
    });
    // Windows facing the road; some warm, some cool, most dark (dark ones are the facade).
    // Each is a single pane on the facade: only its face toward the road is ever seen, and a
    // city piece holds thousands of them.
    for (int warm = 1; warm >= 0; --warm) {
        MeshRenderer& windows = p.addMesh(
            warm ? "WindowsWarm" : "WindowsCool", p.key(warm ? "windows-warm" : "windows-cool"),
            [&] {
                Random r(static_cast<uint64_t>(p.variant) * 31 + 5);
                MeshBuilder b;
                const Vec4 glow = warm ? hex(0xffd98e) : hex(0xbfe1ff);
                for (const Block& k : blocks) {
                    const float face = k.centre.x - k.side * (k.size.x / 2 + 0.03f);
                    for (float y = 3; y < k.size.y - 2; y += 3.6f)
                        for (float z = k.centre.z - k.size.z / 2 + 2;
                             z < k.centre.z + k.size.z / 2 - 1.5f; z += 3.2f) {
                            const float roll = r.value();
                            if (warm ? roll > 0.34f : (roll <= 0.34f || roll > 0.5f)) continue;
                            const float x = face - k.side * 0.025f;
                            b.quad({x, y - 0.9f, z}, {x, y + 0.9f, z}, {x, y + 0.9f, z + 1.6f},
                                   {x, y - 0.9f, z + 1.6f}, {-k.side, 0, 0}, glow);
                        }
                }
                return b.build(p.key(warm ? "windows-warm" : "windows-cool"));
            });
        windows.emissive = warm ? Vec4{0.85f, 0.62f, 0.3f, 1} : Vec4{0.35f, 0.5f, 0.7f, 1};
    }

    // Street lamps on both sidewalks, heads over the outer lanes.
    std::vector<Vec3> heads;
    for (float z = 25; z < kPieceLength; z += 50) {
        const float side = static_cast<int>(z / 50) % 2 ? 1.0f : -1.0f;
        heads.push_back({side * (edge - 1.8f), 8.6f, z});
    }
    p.addMesh("LampPosts", p.key("lamp-posts"), [&] {
        MeshBuilder b;
        const Vec4 pole = hex(0x3a3f47);
        for (Vec3 h : heads) {
            const float side = h.x > 0 ? 1.0f : -1.0f;
            const float x = side * (edge + 1.2f);
            b.cylinder({x, 4.6f, h.z}, vec3::up, 0.16f, 9.2f, 6, pole, pole, MeshBuilder::kNoCaps);
            b.box({(x + h.x) / 2, 9.1f, h.z}, {std::fabs(x - h.x), 0.15f, 0.15f}, BoxColors(pole),
                  MeshBuilder::kAllFaces & ~MeshBuilder::kTop);
        }
        return b.build(p.key("lamp-posts"));
    });
    MeshRenderer& lampHeads = p.addMesh("LampHeads", p.key("lamp-heads"), [&] {
        MeshBuilder b;
        for (Vec3 h : heads)
            b.box(h + Vec3(0, 0.35f, 0), {1.1f, 0.22f, 0.55f}, BoxColors(hex(0xffc46b)),
                  MeshBuilder::kAllFaces & ~MeshBuilder::kTop);
        return b.build(p.key("lamp-heads"));
    });
    lampHeads.emissive = {1.0f, 0.7f, 0.35f, 1};
    if (!p.twin)
        for (size_t i = 0; i < heads.size(); ++i) {
            SceneObject& o = p.engine.createObject("Lamp" + std::to_string(i), &p.root.transform());
            o.transform().setLocalPosition(heads[i]);
            auto& light = o.addComponent<Light>();
            light.color = {1.0f, 0.66f, 0.32f};
            light.intensity = 2.4f;
            light.range = 30;
        }

    // Road works on the shoulder: cones, a barrier at each end with two flashing lamps.
    const float worksSide = p.variant == 1 ? -1.0f : 1.0f;
    const float worksStart = p.variant == 0 ? 120.0f : p.variant == 1 ? 640.0f : 300.0f;
    constexpr float kWorksLength = 90;
    const float worksX = worksSide * (edge - 1.2f);
    p.addMesh("Works", p.key("works"), [&] {
        MeshBuilder b;
        const Vec4 cone = hex(0xff5a1f), white = hex(0xf2f2f2), red = hex(0xd62828);
        for (float z = worksStart; z <= worksStart + kWorksLength; z += 6) {
            b.frustum({worksX, 0.4f, z}, vec3::up, 0.28f, 0.05f, 0.8f, 8, cone, cone);
            b.cylinder({worksX, 0.5f, z}, vec3::up, 0.2f, 0.12f, 8, white);
            b.box({worksX, 0.02f, z}, {0.6f, 0.04f, 0.6f}, BoxColors(hex(0x1c1c1c)));
        }
        for (float z : {worksStart - 4, worksStart + kWorksLength + 4}) {
            for (float dx : {-0.9f, 0.9f})
                b.box({worksX + dx, 0.6f, z}, {0.12f, 1.2f, 0.12f}, BoxColors(white));
            for (int i = 0; i < 4; ++i)
                b.box({worksX - 0.9f + 0.45f * static_cast<float>(i) + 0.225f, 1.0f, z},
                      {0.45f, 0.4f, 0.08f}, BoxColors(i % 2 ? white : red));
        }
        // A parked digger in the closed-off lane.
        b.box({worksX, 1.2f, worksStart + 45}, {2.2f, 1.6f, 4}, BoxColors(hex(0xf4b400)));
        b.box({worksX, 2.5f, worksStart + 44}, {1.6f, 1.2f, 1.8f}, BoxColors(hex(0x223344)));
        b.box({worksX, 0.4f, worksStart + 45}, {2.4f, 0.8f, 4.4f}, BoxColors(hex(0x1a1a1a)));
        return b.build(p.key("works"));
    });
    // The flashing lamps: two per barrier, each glowing with its own light.
    const float barriers[] = {worksStart - 4, worksStart + kWorksLength + 4};
    for (int k = 0; k < 2; ++k) {
        SceneObject* lampObjects[2] = {nullptr, nullptr};
        Light* lights[2] = {nullptr, nullptr};
        for (int j = 0; j < 2; ++j) {
            const Vec3 at{worksX + (j ? 0.7f : -0.7f), 1.45f, barriers[k]};
            MeshRenderer& lamp = p.addMesh(
                "WorksLamp" + std::to_string(2 * k + j), std::string(s.prefix) + "/works-lamp",
                [] {
                    MeshBuilder b;
                    b.cylinder({0, 0, 0}, vec3::up, 0.26f, 0.3f, 8, hex(0xffb000));
                    return b.build("works lamp");
                },
                at);
            lampObjects[j] = &lamp.sceneObject();
            if (p.twin) continue;
            auto& light = lamp.sceneObject().addComponent<Light>();
            light.color = {1.0f, 0.55f, 0.05f};
            light.intensity = j == 0 ? 1.0f : 0.0f;
            light.range = 20;
            lights[j] = &light;
            auto& glow = lamp.sceneObject().addComponent<LampGlow>();
            glow.light = &light;
            glow.glow = {1.0f, 0.6f, 0.05f, 1};
        }
        if (p.twin) continue;
        SceneObject& flasher =
            p.engine.createObject("Flasher" + std::to_string(k), &p.root.transform());
        auto& f = flasher.addComponent<LightFlasher>();
        f.t1 = 0.35f;
        f.t2 = 0.35f;
        f.l1 = lights[0];
        f.l2 = lights[1];
        (void)lampObjects;
    }
}

void forest(PieceContext& p) {
    const RoadStyle& s = p.style;
    addWithFarForm(p, "Pines", "pines", kFarPines, [&](MeshBuilder& b, bool far) {
        Random r = p.random;
        const Vec4 needles[] = {hex(0x1e4a33), hex(0x255a3c), hex(0x1a3f2d)};
        const bool lake = p.variant == 1;
        for (int i = 0; i < 170; ++i) {
            const float side = chance(r, 0.5f) ? 1.0f : -1.0f;
            const float d = rnd(r, 4, 140);
            const float z = rnd(r, 0, kPieceLength);
            if (lake && side < 0 && d > 10 && d < 110 && z > 250 && z < 750) continue;
            pine(b, {sideX(s, side, d), 0, z}, rnd(r, 0.9f, 1.7f), needles[r.range(0, 3)],
                 chance(r, 0.8f), far);
        }
    });
    p.addMesh("Mountains", p.key("mountains"), [&] {
        Random r = p.random;
        MeshBuilder b;
        for (int i = 0; i < 8; ++i) {
            const float side = i % 2 ? 1.0f : -1.0f;
            mountain(b, {side * rnd(r, 240, 520), 0, rnd(r, 0, kPieceLength)}, rnd(r, 80, 160),
                     rnd(r, 90, 190));
        }
        return b.build(p.key("mountains"));
    });
    p.addMesh("Roadside", p.key("roadside"), [&] {
        Random r = p.random;
        MeshBuilder b;
        for (int i = 0; i < 40; ++i) {
            const float side = chance(r, 0.5f) ? 1.0f : -1.0f;
            rock(b, r, {sideX(s, side, rnd(r, 3, 60)), 0, rnd(r, 0, kPieceLength)},
                 rnd(r, 0.6f, 2.0f), shade(hex(0x6d737b), rnd(r, 0.85f, 1.1f)));
        }
        if (p.variant == 1) {
            // A frozen lake on the left and a log cabin by it.
            const float x = -edgeX(s) - 60;
            b.box({x, -0.02f, 500}, {90, 0.06f, 460}, BoxColors(hex(0xbcd7e8)));
            b.box({x + 38, 2.2f, 300}, {9, 4.4f, 7},
                  BoxColors(hex(0x6b4426), hex(0x4a2f1b), hex(0x6b4426)));
            b.push(trs({x + 38, 4.4f, 300}, {0, 0, 0}));
            b.extrude(std::vector<Vec2>{{-5.2f, 0}, {5.2f, 0}, {0, 3}}, ExtrudeAxis::Z, -4.2f, 4.2f,
                      hex(0xf4f8fc), hex(0x4a2f1b));
            b.pop();
        }
        if (p.variant == 2) {
            // A cutting: grey rock walls close in on both sides for a stretch.
            for (float side : {-1.0f, 1.0f})
                for (float z = 300; z < 520; z += 22)
                    b.box({sideX(s, side, 8 + rnd(r, 0, 3)), rnd(r, 4, 7), z},
                          {rnd(r, 8, 12), rnd(r, 9, 15), 23},
                          BoxColors(shade(hex(0x767d86), rnd(r, 0.85f, 1.1f)), hex(0xf0f4f8),
                                    hex(0x5e646c)));
        }
        return b.build(p.key("roadside"));
    });
    if (p.variant == 1) {
        MeshRenderer& window =
            p.addMesh("CabinWindow", p.key("cabin-window"),
                      [] {
                          MeshBuilder b;
                          b.box({0, 0, 0}, {0.06f, 1.2f, 1.6f}, BoxColors(hex(0xffc870)));
                          return b.build("cabin window");
                      },
                      {-edgeX(s) - 60 + 38 + 4.53f, 2.2f, 300});
        window.emissive = {0.9f, 0.6f, 0.25f, 1};
    }
}

}  // namespace

void buildScenery(PieceContext& p) {
    switch (p.style.landscape) {
    case Landscape::Highway:
        highway(p);
        break;
    case Landscape::Desert:
        desert(p);
        break;
    case Landscape::City:
        city(p);
        break;
    case Landscape::Forest:
        forest(p);
        break;
    }
}

bool sceneryHasLamps(Landscape landscape) {
    return landscape == Landscape::City;  // street lamps and the road works' flashers
}

// --- baked lighting ------------------------------------------------------------------------------

void bakeLighting(SceneObject& twin, const RoadStyle& style, int variant) {
    for (MeshRenderer* r : twin.getComponentsInChildren<MeshRenderer>(true)) {
        const std::string& name = r->sceneObject().name();
        const bool road =
            name.rfind("Asphalt", 0) == 0 || name == "Markings" || name == "LaneDashes";
        switch (style.landscape) {
        case Landscape::Highway:
            // The overpass's shadow on the slab beneath it.
            if (variant == 2 && name == "Asphalt6") r->lightingScale = 0.62f;
            break;
        case Landscape::Desert:
            // The low sun's warmth on everything it reaches.
            r->tint = {1.0f, 0.9f, 0.8f, 1};
            if (road) r->lightingScale = 1.05f;
            break;
        case Landscape::City:
            // Sodium light soaked into the road, the buildings in shadow between lamps.
            if (road) {
                r->tint = {1.0f, 0.82f, 0.6f, 1};
                r->lightingScale = 1.6f;
            } else if (name == "Buildings" || name == "Sidewalks") {
                r->lightingScale = 1.25f;
                r->tint = {0.95f, 0.9f, 1.0f, 1};
            }
            break;
        case Landscape::Forest:
            // Snow light: everything a little blue, the trees dimmer under their snow.
            r->tint = {0.93f, 0.97f, 1.04f, 1};
            if (name == "Pines") r->lightingScale = 0.85f;
            break;
        }
    }
}

}  // namespace ot::content
