#include "platform/input/device_tilt.h"

#include <gtest/gtest.h>

namespace ot {
namespace {

// The same hold of the phone, a lean of 0.5 g to the player's right with the screen facing
// up, reported by the browser in the device's own axes for each way the screen is turned.
struct Turn {
    int screenAngle;
    Vec3 deviceReading;  // accelerationIncludingGravity, m/s²
};

TEST(DeviceTilt, ALeanToTheRightReadsRightWhicheverWayTheScreenIsTurned) {
    const float lean = 0.5f * kStandardGravity, up = 0.866f * kStandardGravity;
    const Turn turns[] = {
        {0, {-lean, 0, up}},    // upright: the screen's right is the device's right
        {90, {0, lean, up}},    // landscape, top to the left: the screen's right is its bottom
        {180, {lean, 0, up}},   // upside down
        {270, {0, -lean, up}},  // landscape the other way
        {-90, {0, -lean, up}},  // an older browser's name for 270
    };
    for (const Turn& t : turns) {
        const Vec3 g = tiltFromDeviceMotion(t.deviceReading, t.screenAngle);
        EXPECT_NEAR(g.x, 0.5f, 1e-5f) << "screen turned " << t.screenAngle;
        EXPECT_NEAR(g.y, 0.0f, 1e-5f) << "screen turned " << t.screenAngle;
        // Face up is gravity into the screen: the game's flat reading is z = -1.
        EXPECT_NEAR(g.z, -0.866f, 1e-5f) << "screen turned " << t.screenAngle;
    }
}

TEST(DeviceTilt, LyingFlatAndLevelIsStraight) {
    const Vec3 g = tiltFromDeviceMotion({0, 0, kStandardGravity}, 90);
    EXPECT_FLOAT_EQ(g.x, 0.0f);
    EXPECT_FLOAT_EQ(g.z, -1.0f);
}

}  // namespace
}  // namespace ot
