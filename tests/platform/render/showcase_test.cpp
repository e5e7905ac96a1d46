// A whole road scene with a heads-up display, drawn headless and kept as a PNG for people to
// look at (the test's temp folder, usually /tmp/overtake_showcase.png); checks the picture's
// broad layout: sky above, road below, the display on top.
#include <gtest/gtest.h>

#include "../../support/demo_scene.h"
#include "render_fixture.h"

namespace ot::test {
namespace {

TEST_F(RenderFixture, RoadSceneShowcase) {
    demo::SceneCounts counts;
    demo::buildRoadScene(engine, 12, 40, &counts);
    demo::recordHud(1250, 128);
    engine.step(1.0f / 60.0f);
    std::string path = ::testing::TempDir() + "overtake_showcase.png";
    ASSERT_TRUE(renderer->screenshot(path));
    ASSERT_TRUE(renderer->readPixels(pixels, width, height));
    std::printf("showcase: %s (%d renderers, %d drawn, %d triangles)\n", path.c_str(),
                counts.renderers, renderer->stats().drawn, renderer->stats().triangles);

    // Sky: bluer toward the top; road: dark grey under the camera.
    Rgb top = at(900, 230), road = at(500, 690);
    EXPECT_GT(top.b, top.r);
    EXPECT_LT(road.r, 110);
    EXPECT_NEAR(road.r, road.b, 20);
    // The coin panel's icon is golden.
    Rgb coin = at(58, 40);
    EXPECT_GT(coin.r, 200);
    EXPECT_LT(coin.b, 120);
    EXPECT_GT(renderer->stats().culled, 0);
}

}  // namespace
}  // namespace ot::test
