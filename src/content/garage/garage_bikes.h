// The display models of the garage stand: one per bike of the table, each with its own
// silhouette and colours (a commuter, a light sport bike, a supermoto, a café racer, a
// street four, a cruiser, a tourer and a superbike), so the shop's choice shows at a glance.
//
// Templates "GarageBike0" .. "GarageBike7": a root tagged "Player" (the stand replaces the
// model it finds by that tag) holding one mesh, the bike standing on its wheels with its
// front toward +z, its wheels on y = 0.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/math.h"

namespace ot {
class Engine;
class SceneObject;
}  // namespace ot

namespace ot::content {

inline constexpr int kGarageBikeCount = 8;

std::string garageBikeTemplateName(int bikeIndex);
// The bike's main paint as a screen colour (the shop tiles tint their icon with it).
Vec4 garageBikeColor(int bikeIndex);
SceneObject& buildGarageBike(Engine& engine, int bikeIndex);
void registerGarageBikeTemplates(Engine& engine);

}  // namespace ot::content
