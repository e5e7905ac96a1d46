#include "content/road_pieces.h"

#include <map>

#include "content/scenery.h"
#include "content/traffic_cars.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/scene/engine.h"
#include "ride/check_point.h"
#include "world/destroy_by_distance.h"
#include "world/lightmap_base.h"
#include "world/lightmap_prefab.h"
#include "world/next_trigger.h"

namespace ot::content {

namespace {

// Must match the length asphaltMesh builds its slab to (100) and divide kPieceLength evenly, or
// the slabs would leave gaps or overlap.
constexpr float kSlab = 100;  // length of one carriageway slab
constexpr float kEdgeThickness = 0.5f;
constexpr float kEdgeHeight = 1.2f;
constexpr float kTriggerDepth = 2;
// Barrier posts are left out further than this: under a pixel wide there, and hundreds of
// them.
constexpr float kPostsDistance = 150;
// The city's railing posts are half as thick: under half a pixel from here on.
constexpr float kThinPostsDistance = 80;
// Lane dashes are left out from here on, where they are under a fifth of a pixel tall.
constexpr float kDashesDistance = 150;
// From here on (to a slab's centre) a slab is drawn whole: it starts 50 ahead or further,
// where its rows are under half a pixel tall.
constexpr float kFarSlab = 100;

// The checkpoint seconds keep a timed ride finite. At full throttle even the fastest bike (top
// speed 210) needs 4.8 s a piece, so a checkpoint gives back less than a piece takes and the
// clock runs down on every bike, the slowest the soonest (9.5 s a piece at 105): on a free road
// a ride lasts 35 to 50 s, 3 to 9 km. Overtakes (0.25 s each) give back more where more cars
// are passed: in the thickest traffic about 8 a piece on the four-lane roads and 7 on the
// desert road, where oncoming lanes take two of the five, but 11 or 12 on the forest's three
// lanes, whose checkpoints give half as much; even then the fastest bike at its top speed loses
// most of a second a piece.
const RoadStyle kStyles[] = {
    {Landscape::Highway, "Highway", 4, 0, 2.0f, 2, 10},
    {Landscape::Desert, "Desert", 5, 2, 1.5f, 2, 20},
    {Landscape::City, "City", 4, 0, 2.5f, 2, 30},
    {Landscape::Forest, "Forest", 3, 0, 1.5f, 1, 40},
};

}  // namespace

const RoadStyle& roadStyle(Landscape landscape) {
    return kStyles[static_cast<int>(landscape)];
}

float halfCarriageway(const RoadStyle& style) {
    return static_cast<float>(style.lanes) * kLaneWidth / 2;
}

float edgeX(const RoadStyle& style) {
    return halfCarriageway(style) + style.shoulder;
}

// With four lanes the centres fall at -1.5, -0.5, 0.5 and 1.5 lane widths.
std::vector<float> laneCentres(const RoadStyle& style) {
    std::vector<float> x;
    for (int i = 0; i < style.lanes; ++i)
        x.push_back(-halfCarriageway(style) + kLaneWidth * (static_cast<float>(i) + 0.5f));
    return x;
}

std::string pieceName(const RoadStyle& style, int variant) {
    return std::string(style.prefix) + std::to_string(variant);
}

// The mesh is built only when cacheKey is new; after that the stored one is used and `build` is
// ignored. The key must therefore name everything the shape depends on, such as landscape, side or
// variant. Renderers with equal keys share one mesh, so a change to it shows in all of them.
MeshRenderer& PieceContext::addMesh(const std::string& name, const std::string& cacheKey,
                                    const std::function<MeshPtr()>& build, Vec3 localPosition) {
    static std::map<std::string, MeshPtr> cache;
    MeshPtr& mesh = cache[cacheKey];
    if (!mesh) mesh = build();
    SceneObject& o = engine.createObject(name, &root.transform());
    o.transform().setLocalPosition(localPosition);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = mesh;
    return r;
}

// For parts that differ between variants, such as "Highway1/trees". Parts common to a landscape
// use the bare prefix as key instead.
std::string PieceContext::key(const std::string& part) const {
    return pieceName(style, variant) + "/" + part;
}

SceneObject& buildRoadPiece(Engine& e, const RoadStyle& style, int variant, bool twin) {
    const std::string name = pieceName(style, variant);
    SceneObject& root = e.createObject(twin ? name + "Twin" : name);
    // Each piece kind draws its scenery from its own sequence.
    PieceContext piece{e,     root,
                       style, variant,
                       twin,  Random(static_cast<uint64_t>(style.lightmapBase + variant) * 7919u)};

    // Kept by full piece name, since the ground's patch colours are drawn from a seed that
    // includes the variant.
    static std::map<std::string, MeshPtr> grounds;
    MeshPtr& ground = grounds[name];
    if (!ground) ground = groundMesh(style, variant);
    root.addComponent<MeshRenderer>().mesh = ground;

    // Slabs cut into rows for the lamps are drawn whole from afar.
    static std::map<std::string, MeshPtr> farSlabs;
    // Stays null outside the city, where the slab is already a single row; the slabs then get no
    // far mesh and a distance of 0.
    MeshPtr& farSlab = farSlabs[std::string(style.prefix)];
    if (!farSlab && style.landscape == Landscape::City) farSlab = asphaltMesh(style, true);
    // Ten slabs, Asphalt0 at z 0 to Asphalt9 at z 900. bakeLighting finds them by name: Asphalt6
    // covers 600 to 700, under the overpass at 650.
    for (int i = 0; i < static_cast<int>(kPieceLength / kSlab); ++i) {
        MeshRenderer& slab = piece.addMesh(
            "Asphalt" + std::to_string(i), std::string(style.prefix) + "/asphalt",
            [&] { return asphaltMesh(style); }, {0, 0, kSlab * static_cast<float>(i)});
        slab.lodMesh = farSlab;
        slab.lodDistance = farSlab ? kFarSlab : 0;
    }
    piece.addMesh("Markings", std::string(style.prefix) + "/markings",
                  [&] { return markingsMesh(style); });
    piece
        .addMesh("LaneDashes", std::string(style.prefix) + "/lane-dashes",
                 [&] { return markingsMesh(style, true); })
        .detailDistance = kDashesDistance;

    const float edge = edgeX(style);
    for (float side : {-1.0f, 1.0f}) {
        // Shifting the centre out by half the thickness puts the wall's inner face exactly at
        // edgeX.
        MeshRenderer& barrier = piece.addMesh(
            side < 0 ? "EdgeLeft" : "EdgeRight",
            std::string(style.prefix) + (side < 0 ? "/barrier-left" : "/barrier-right"),
            [&] { return barrierMesh(style, side); }, {side * (edge + kEdgeThickness / 2), 0, 0});
        MeshRenderer& posts = piece.addMesh(
            side < 0 ? "EdgeLeftPosts" : "EdgeRightPosts",
            std::string(style.prefix) + (side < 0 ? "/barrier-left-posts" : "/barrier-right-posts"),
            [&] { return barrierMesh(style, side, true); },
            {side * (edge + kEdgeThickness / 2), 0, 0});
        posts.detailDistance =
            style.landscape == Landscape::City ? kThinPostsDistance : kPostsDistance;
        // Skipped only after both renderers exist, so the twin keeps the same renderers as the
        // piece but has no wall to hit.
        if (twin) continue;
        SceneObject& o = barrier.sceneObject();
        o.setTag("Road");
        auto& wall = o.addComponent<BoxCollider>();
        // The barrier object sits at the piece's start on the ground, so the box is moved up and
        // forward by half its size to span y 0 to 1.2 and z 0 to 1000.
        wall.center = {0, kEdgeHeight / 2, kPieceLength / 2};
        wall.size = {kEdgeThickness, kEdgeHeight, kPieceLength};
    }

    MeshRenderer& gantry =
        piece.addMesh("CheckPoint", std::string(style.prefix) + "/gantry",
                      [&] { return gantryMesh(style); }, {0, 0, kPieceLength / 2});
    if (!twin) {
        SceneObject& gate = gantry.sceneObject();
        auto& volume = gate.addComponent<BoxCollider>();
        volume.isTrigger = true;
        volume.center = {0, 2, 0};
        volume.size = {2 * edge, 4, kTriggerDepth};
        gate.addComponent<CheckPoint>().chechpointTime = style.checkpointSeconds;
    }

    // Must run for twin and piece alike, before the twin returns: both draw from the same seed, so
    // their scenery matches.
    buildScenery(piece);

    if (twin) {
        // Hidden: it only carries the lighting for the pieces created later.
        for (MeshRenderer* r : root.getComponentsInChildren<MeshRenderer>(true))
            r->setEnabled(false);
        bakeLighting(root, style, variant);
        // The same sum as the piece's lightmapID below; the two must stay equal for a piece to
        // find its twin.
        root.addComponent<LightmapBase>().lightmapId = style.lightmapBase + variant;
        return root;
    }

    // The sign on the gantry, facing the rider.
    SceneObject& sign = e.createObject("Sign", &gantry.sceneObject().transform());
    // Centred on the gantry's board, whose front face is at z -0.28, so the text floats 0.08
    // before it.
    sign.transform().setLocalPosition({0, 6.55f, -0.36f});
    auto& text = sign.addComponent<TextMesh>();
    text.text = "CHECKPOINT";
    text.characterSize = 0.75f;
    text.color = {1, 1, 1, 1};

    SceneObject& vehicles = e.createObject("Vehicles", &root.transform());
    auto& volume = root.addComponent<BoxCollider>();
    volume.isTrigger = true;
    // The depth doubles as the centre's z, so the trigger spans z 1 to 3, just inside the piece.
    volume.center = {0, 2, kTriggerDepth};
    volume.size = {2 * edge, 4, kTriggerDepth};
    auto& next = root.addComponent<NextTrigger>();
    // These names must be the ones registerRoadPieces registers; both come from pieceName.
    for (int v = 0; v < kPieceVariants; ++v) next.roadPrefabs.push_back(pieceName(style, v));
    next.root = &root;
    next.vehicles = &vehicles;
    root.addComponent<DestroyByDistance>().distanceToDestroy = kPieceLength + 300;
    root.addComponent<LightmapPrefab>().lightmapID = style.lightmapBase + variant;
    return root;
}

void registerRoadPieces(Engine& engine) {
    // The builders keep a reference to the style, which holds because kStyles lives as long as the
    // program; looping over copies would leave it dangling.
    for (const RoadStyle& style : kStyles)
        for (int v = 0; v < kPieceVariants; ++v)
            engine.registerTemplate(pieceName(style, v), [&style, v](Engine& e) -> SceneObject& {
                return buildRoadPiece(e, style, v, false);
            });
}

}  // namespace ot::content
