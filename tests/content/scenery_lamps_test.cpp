// A level readies the renderer's lamp programs only where its scenery has lamps: a landscape
// that says it has none but builds one would stall the ride at the first lamp in view, and
// one that says it has lamps but builds none keeps megabytes of compiled code for nothing.
#include <gtest/gtest.h>

#include "content/road_pieces.h"
#include "content/scenery.h"
#include "platform/render/light.h"
#include "platform/scene/engine.h"

namespace ot::test {
namespace {

using content::Landscape;

TEST(SceneryLamps, ALandscapeHasLampsExactlyWhenItsPiecesCarryPointLights) {
    for (Landscape l :
         {Landscape::Highway, Landscape::Desert, Landscape::City, Landscape::Forest}) {
        const content::RoadStyle& style = content::roadStyle(l);
        Engine engine;
        int lamps = 0;
        for (int variant = 0; variant < content::kPieceVariants; ++variant) {
            SceneObject& piece = content::buildRoadPiece(engine, style, variant, false);
            for (Light* light : piece.getComponentsInChildren<Light>(true))
                lamps += light->type == LightType::Point;
        }
        EXPECT_EQ(lamps > 0, content::sceneryHasLamps(l)) << style.prefix << ": " << lamps;
    }
}

}  // namespace
}  // namespace ot::test
