#include "platform/input/device_tilt.h"

#include <cmath>

namespace ot {

Vec3 tiltFromDeviceMotion(Vec3 a, int screenAngleDegrees) {
    const Vec3 g = -a / kStandardGravity;
    // Quarter turns, exactly: a sine of 90 degrees in floats is not quite 1.
    const int quarter = ((static_cast<int>(std::lround(screenAngleDegrees / 90.0)) % 4) + 4) % 4;
    switch (quarter) {
    case 1:  // the device's top to the left: the screen's right is the device's bottom
        return {-g.y, g.x, g.z};
    case 2:
        return {-g.x, -g.y, g.z};
    case 3:  // the device's top to the right
        return {g.y, -g.x, g.z};
    default:
        return g;
    }
}

}  // namespace ot
