// The camera shake follows the vibration setting: only a stored 3 ever moves the camera. On the
// shipped bike it is a tremor of the cockpit a few pixels wide at 720p, growing with the speed.
#include <gtest/gtest.h>

#include <algorithm>

#include "bike/camera_shake.h"
#include "keyboard_ride.h"
#include "platform/render/camera.h"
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

// Where a world point shows on a 1280 x 720 screen, in pixels from the centre.
Vec2 pixelOf(const Camera& camera, Vec3 point) {
    const Vec4 clip = camera.projectionMatrix() * camera.viewMatrix() * Vec4(point, 1);
    return {clip.x / clip.w * 640, clip.y / clip.w * 360};
}

// The largest offset, in pixels at 720p, of the dashboard from where it shows with the camera
// at rest, over two seconds at a speed on a bike.
float dashboardTremor(float speed, int bike, bool vibrate = true) {
    KeyboardRide r(1.0f / 60, bike, [&] { writePref(PrefKey::Vibrate, vibrate ? 3 : 0); });
    Camera* camera = r.bike->sceneObject().getComponentInChildren<Camera>();
    Transform& eye = camera->transform();
    const Vec3 rest = eye.localPosition();
    const Transform* dashboard =
        r.bike->sceneObject().transform().find("Pitch/Body/Crash/Cockpit/Dashboard");
    Rigidbody* body = r.bike->getComponent<Rigidbody>();
    float most = 0;
    for (int i = 0; i < 120; ++i) {
        body->setVelocity({0, 0, speed});
        r.w.frame(r.dt);
        const Vec3 shaken = eye.localPosition();
        const Vec2 seen = pixelOf(*camera, dashboard->position());
        eye.setLocalPosition(rest);
        most = std::max(most, glm::length(seen - pixelOf(*camera, dashboard->position())));
        eye.setLocalPosition(shaken);
    }
    EXPECT_NEAR(r.bike->currentSpeed, speed, 1);
    return most;
}

TEST(CameraShake, OnTheBikeATremorOfAFewPixelsAtTopSpeedGrowingWithSpeed) {
    // The first bike slow and at its top speed, the last at its top speed.
    const float slow = dashboardTremor(50, 0), top = dashboardTremor(105, 0);
    const float fastest = dashboardTremor(210, content::kBikeCount - 1);
    EXPECT_GE(top, 1.5f);
    EXPECT_LE(top, 4.0f);
    EXPECT_LT(slow, top * 0.6f);
    EXPECT_GT(fastest, top * 1.6f);
    EXPECT_LE(fastest, 8.0f);
    EXPECT_EQ(dashboardTremor(210, content::kBikeCount - 1, false), 0.0f) << "off, it is still";
}

}  // namespace
}  // namespace ot::test
