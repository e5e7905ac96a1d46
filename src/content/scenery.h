// The scenery of the road pieces, landscape by landscape: the ground, the barriers, the
// checkpoint gantry, and everything beside the road (trees, cacti and mesas, buildings with
// lit windows, street lamps and road works, pines and snow banks).
//
// Meshes are built once per piece kind and shared by every piece created from it. Placements
// come from a generator seeded by the piece kind, so a piece and its twin (and every copy of
// it) get the same scenery in the same order.
#pragma once

#include <functional>
#include <string>

#include "content/road_pieces.h"
#include "platform/base/random.h"
#include "platform/render/mesh.h"

namespace ot {
class MeshRenderer;
}  // namespace ot

namespace ot::content {

// What a scenery builder works on: the piece under construction.
struct PieceContext {
    Engine& engine;
    SceneObject& root;
    const RoadStyle& style;
    int variant;
    bool twin;  // renderers only (see road_pieces.h)
    Random random;

    // A child of the root with a renderer of the mesh cached under `key` (built by `build`
    // the first time).
    MeshRenderer& addMesh(const std::string& name, const std::string& key,
                          const std::function<MeshPtr()>& build, Vec3 localPosition = {0, 0, 0});
    // The cache key of a part of this piece kind ("City1/buildings").
    std::string key(const std::string& part) const;
};

// The ground of the landscape: colour patches wide enough to reach the fog, 1000 long.
MeshPtr groundMesh(const RoadStyle& style, int variant);
// One 100-unit slab of carriageway and shoulders; `far` for a slab seen from afar, which
// needs no rows for lamps to light per vertex (far off, a row is under a pixel tall).
MeshPtr asphaltMesh(const RoadStyle& style, bool far = false);
// Edge and centre lines for the whole piece, or with `dashes` the lane lines' dashes alone
// (drawn near only).
MeshPtr markingsMesh(const RoadStyle& style, bool dashes = false);
// One side's barrier (side -1 left, 1 right), 1000 long, built around the edge object (x = 0
// at its collider's centre line), its road face toward the road: the rails or kerb, or with
// `posts` the posts along it alone (drawn near only).
MeshPtr barrierMesh(const RoadStyle& style, float side, bool posts = false);
// The checkpoint gantry across the road (at the checkpoint object's origin).
MeshPtr gantryMesh(const RoadStyle& style);

// Everything beside the road.
void buildScenery(PieceContext& piece);
// Whether a landscape's scenery carries lamps (point lights): only the night city's does.
bool sceneryHasLamps(Landscape landscape);

// The level's baked lighting, written onto a twin's renderers.
void bakeLighting(SceneObject& twin, const RoadStyle& style, int variant);

}  // namespace ot::content
