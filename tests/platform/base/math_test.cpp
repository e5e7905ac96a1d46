// The rotation conventions the game logic is written in.
#include <gtest/gtest.h>

#include "platform/base/math.h"
#include "platform/scene/engine.h"

namespace ot {
namespace {

// Each component is compared on its own with an absolute tolerance, so a failure shows which axis
// is off.
void expectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Math, PositiveYawTurnsForwardToRightAndPitchNoseDown) {
    expectNear(eulerToQuat({0, 90, 0}) * vec3::forward, vec3::right);
    expectNear(eulerToQuat({90, 0, 0}) * vec3::forward, vec3::down);
    expectNear(eulerToQuat({0, 0, 90}) * vec3::right, vec3::up);
}

// Negative angles come back with a full turn added, so -45 returns as 315.
TEST(Math, EulerRoundTripsIntoZeroTo360) {
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, 0, 0}, {350, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{30, 200, -45}, {30, 200, 315}},
    };
    for (auto& c : cases) expectNear(quatToEuler(eulerToQuat(c.in)), c.out, 2e-3f);
}

TEST(Math, ChildFollowsParentAndRotatesAboutOwnAxes) {
    Engine engine;
    SceneObject& parent = engine.createObject("p");
    SceneObject& child = engine.createObject("c", &parent.transform());
    child.transform().setLocalPosition({0, 0, 2});
    parent.transform().setPosition({5, 0, 0});
    parent.transform().rotate({0, 90, 0});
    // The parent's quarter turn carries the local offset (0, 0, 2) to (2, 0, 0), and adding its
    // position (5, 0, 0) gives 7.
    expectNear(child.transform().position(), {7, 0, 0});
    expectNear(child.transform().forward(), vec3::right);
    child.transform().setPosition({0, 0, 0});
    // World zero lies at (-5, 0, 0) from the parent. Undoing the yaw turns that into (0, 0, -5).
    expectNear(child.transform().localPosition(), {0, 0, -5});
    expectNear(parent.transform().inverseTransformPoint({5, 0, 3}), {-3, 0, 0});
}

TEST(Math, ScalarHelpers) {
    EXPECT_FLOAT_EQ(deltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(deltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(moveTowards(0, 10, 3), 3);
    // 9 + 3 would overshoot, so the result stops at the target.
    EXPECT_FLOAT_EQ(moveTowards(9, 10, 3), 10);
    // The factor 2 is clamped to 1, so lerp does not extrapolate to 20.
    EXPECT_FLOAT_EQ(lerp(0, 10, 2), 10);
    EXPECT_FLOAT_EQ(repeat(370, 360), 10);
}

}  // namespace
}  // namespace ot
