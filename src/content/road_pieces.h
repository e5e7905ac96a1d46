// The road piece templates of the four landscapes, and what the level scenes need to know of
// them: the lanes, the edges, the piece names and the baked lighting of each piece.
//
// A piece is 1000 units of road along +z from its root (the root's mesh, the ground, spans
// exactly that, so the next piece goes right after it). Each landscape has three pieces that
// list each other's names, so the road runs 0, 1, 2, 0, 1, ... with the scenery changing from
// piece to piece. The tree of a piece (names as in the dump):
//   <Landscape><n>   MeshRenderer (ground), BoxCollider trigger at the start, NextTrigger,
//                    DestroyByDistance (1300: gone 300 behind the piece's end), LightmapPrefab
//     Asphalt0..9    the carriageway in 100-unit slabs (each takes the lamps nearest to it)
//     Markings       lane, edge and centre lines
//     EdgeLeft/Right BoxCollider tagged "Road" along the whole piece + the barrier's mesh
//     EdgeLeftPosts/EdgeRightPosts  the barrier's posts (drawn near only)
//     CheckPoint     trigger across the road half way along, CheckPoint, gantry, Sign (text)
//     Vehicles       the group NextTrigger clears when the piece starts
//     Scenery...     the landscape's meshes, lamps and road works
//
// Baked lighting: every renderer carries a lighting scale and tint. The level scene holds one
// hidden twin of each piece with the level's values baked in (LightmapBase); a piece created
// later copies them from its twin when it starts (LightmapPrefab), so it looks the same.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/math.h"

namespace ot {
class Engine;
class SceneObject;
}  // namespace ot

namespace ot::content {

constexpr float kPieceLength = 1000;
constexpr int kPieceVariants = 3;

enum class Landscape { Highway, Desert, City, Forest };

struct RoadStyle {
    Landscape landscape;
    std::string_view prefix;  // template names: prefix + variant ("Highway0")
    int lanes;                // lanes of kLaneWidth
    int oncomingLanes;        // lanes from the left that run toward the rider
    float shoulder;           // paved width beyond the outer edge lines
    int checkpointSeconds;    // seconds a checkpoint adds in the timed drive types
    int lightmapBase;         // lightmap ids of the pieces: lightmapBase + variant
};

const RoadStyle& roadStyle(Landscape landscape);

// Half the width between the outer edge lines.
float halfCarriageway(const RoadStyle& style);
// x of the inner face of the edge barriers.
float edgeX(const RoadStyle& style);
// x of each lane's centre, from the left.
std::vector<float> laneCentres(const RoadStyle& style);
// "Highway0" and so on.
std::string pieceName(const RoadStyle& style, int variant);

// Builds one piece with its root at the origin. A twin holds only the renderers (hidden, in
// the same order as the piece's), with the level's baked lighting and a LightmapBase.
SceneObject& buildRoadPiece(Engine& engine, const RoadStyle& style, int variant, bool twin);

// Registers every piece template of every landscape.
void registerRoadPieces(Engine& engine);

}  // namespace ot::content
