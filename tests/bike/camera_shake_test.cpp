// The camera shake follows the vibration setting: only a stored 3 ever moves the camera.
#include <gtest/gtest.h>

#include "bike/camera_shake.h"
#include "rider_rig.h"

namespace ot::test {
namespace {

TEST(CameraShake, OnlyVibrateThreeMovesTheCamera) {
    struct Case {
        int stored;  // < 0: not stored
        bool shakes;
    };
    for (const Case c : {Case{-1, false}, Case{0, false}, Case{1, false}, Case{3, true}}) {
        SCOPED_TRACE(c.stored);
        SceneObject* camera = nullptr;
        RiderRig rig([&] {
            if (c.stored >= 0) prefs().setInt("Vibrate", c.stored);
        });
        camera = &rig.engine.createObject("Camera", &rig.cameraParent->transform());
        camera->transform().setLocalPosition({0, 0.1f, 0.2f});
        camera->addComponent<CameraShake>();
        rig.bike->currentSpeed = 130;

        bool moved = false;
        for (int i = 0; i < 120; ++i) {
            rig.step();
            moved = moved || camera->transform().localPosition() != Vec3(0, 0.1f, 0.2f);
        }
        EXPECT_EQ(moved, c.shakes);
        if (c.shakes) {
            // Never further than speed / (14000 x 100) from rest.
            Vec3 offset = camera->transform().localPosition() - Vec3(0, 0.1f, 0.2f);
            EXPECT_LE(glm::length(offset), 130.0f / 1400000.0f + 1e-7f);
        }
    }
}

}  // namespace
}  // namespace ot::test
