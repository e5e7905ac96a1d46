// The turn indicator's blink: its lenses show for the first half of each period and hide for
// the second, and from afar they grow with their distance from the camera, up to a limit.
#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/engine.h"
#include "world/indicator_blink.h"

namespace ot::test {
namespace {

struct Lamp {
    Engine engine;
    SceneObject* lamp = nullptr;
    MeshRenderer* lens = nullptr;
    Camera* camera = nullptr;

    explicit Lamp(float cameraDistance) {
        engine.buildBatch([&] {
            camera = &engine.createObject("Camera").addComponent<Camera>();
            camera->transform().setPosition({0, 0, -cameraDistance});
            lamp = &engine.createObject("IndicatorR");
            lamp->setActive(false);
            SceneObject& o = engine.createObject("Back", &lamp->transform());
            o.transform().setLocalScale({0.3f, 0.26f, 0.3f});
            lens = &o.addComponent<MeshRenderer>();
            lamp->addComponent<IndicatorBlink>();
        });
    }
    float width() const { return lens->transform().localScale().x; }
};

TEST(IndicatorBlink, LensShowsInTheFirstHalfOfEachPeriodOnly) {
    Lamp l(10);
    l.lamp->setActive(true);
    EXPECT_TRUE(l.lens->enabled()) << "lit as soon as it is shown";
    const bool expected[] = {true, true, false, false, true};  // 0.1 s apart, period 0.5
    for (bool lit : expected) {
        l.engine.step(0.1f);
        EXPECT_EQ(l.lens->enabled(), lit) << "at frame " << Time::frameCount();
    }
    l.lamp->setActive(false);
    l.engine.step(0.1f);
    l.lamp->setActive(true);
    EXPECT_TRUE(l.lens->enabled()) << "starts lit again";
}

TEST(IndicatorBlink, LensGrowsFromAfarToItsLimit) {
    struct Case {
        float distance, width;
    };
    for (Case c : {Case{10, 0.3f}, Case{40, 0.3f}, Case{100, 0.75f}, Case{400, 0.75f}}) {
        Lamp l(c.distance);
        l.lamp->setActive(true);
        EXPECT_NEAR(l.width(), c.width, 1e-4f) << "at " << c.distance;
    }
    Lamp l(80);
    l.lamp->setActive(true);
    EXPECT_NEAR(l.width(), 0.6f, 1e-4f);
    l.camera->transform().setPosition({0, 0, -20});  // the rider closes in
    l.engine.step(0.05f);
    EXPECT_NEAR(l.width(), 0.3f, 1e-4f) << "back to its own size up close";
}

}  // namespace
}  // namespace ot::test
