// The level scenes "Level1" to "Level4" and the bike's spawn point template.
//
//   Level1  a highway on a clear day: four lanes, all running the rider's way
//   Level2  a desert road at sunset: two lanes each way, oncoming traffic on the left
//   Level3  a city at night: street lamps, lit windows, flashing road works on the shoulder
//   Level4  a snowy forest road under an overcast sky: three lanes, snow banks for edges
//
// A level holds its sun and sky, the road manager, the hidden lighting twins of its three road
// pieces, the first stretch of road (pieces 0 and 1, the bike starting inside the first), the
// game manager, the rider controls, the traffic spawner 500 ahead with one lane point per lane
// (turned round for oncoming lanes), and the level root, which creates the race interface and
// the spawn point of the chosen bike.
#pragma once

#include "content/road_pieces.h"

namespace ot {
class Engine;
}  // namespace ot

namespace ot::content {

constexpr int kLevelCount = 4;

// The landscape of level `number` (1 to 4).
Landscape levelLandscape(int number);
// Builds level `number` into the engine's active scene.
void buildLevel(Engine& engine, int number);
// Registers "Level1" .. "Level4" and the "SpawnPoint" template.
void registerLevels(Engine& engine);

}  // namespace ot::content
