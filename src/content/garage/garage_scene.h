// The garage scene "Garage": a lit workshop with the bike stand, the camera circling it, the
// menu music, and the menu screens over it.
//
// Objects (roots): "Room" (walls, floor, benches; lamps with their lights), "Stand"
// ("SpawnPoint" where the display bike stands, "CameraTarget"), "GarageCamera" (Camera,
// MouseOrbit), "BikeStand" (GarageBikeSysc), "MenuMusic" (AudioSource), then the canvases of
// garage_menu.h.
#pragma once

namespace ot {
class Engine;
}

namespace ot::content {

void buildGarageScene(Engine& engine);
// Registers the scene and the display bike templates.
void registerGarageScene(Engine& engine);

}  // namespace ot::content
