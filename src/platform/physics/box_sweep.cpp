#include "platform/physics/box_sweep.h"

#include <cmath>

namespace ot {

namespace {

bool isWorldAligned(const OrientedBox& b) {
    return b.axis[0] == Vec3(1, 0, 0) && b.axis[1] == Vec3(0, 1, 0) && b.axis[2] == Vec3(0, 0, 1);
}

}  // namespace

Vec3 boxAabbHalf(const OrientedBox& b) {
    if (isWorldAligned(b)) return b.half;  // what the sum below comes to, exactly
    Vec3 h{0, 0, 0};
    for (int i = 0; i < 3; ++i) h += glm::abs(b.axis[i]) * b.half[i];
    return h;
}

namespace {

// Radius of box `b` projected on axis `l` (any length; the test is scale free).
float projectedRadius(const OrientedBox& b, Vec3 l) {
    return b.half.x * std::fabs(glm::dot(b.axis[0], l)) +
           b.half.y * std::fabs(glm::dot(b.axis[1], l)) +
           b.half.z * std::fabs(glm::dot(b.axis[2], l));
}

}  // namespace

SweepResult sweepBoxes(const OrientedBox& a, Vec3 moveA, const OrientedBox& b, Vec3 moveB) {
    // Offset of b from a at time s before the end of the step (s = 1 start, s = 0 end):
    //   d(s) = end - s * relMove
    const Vec3 end = b.center - a.center;
    const Vec3 relMove = moveB - moveA;
    float sLo = 0.0f, sHi = 1.0f;  // the part of the step in which no axis separated so far
    // The axis that last began to overlap, and where along it b then was from a: the face the
    // boxes meet on.
    Vec3 enterAxis{0, 0, 0};
    float enterSide = 0;
    auto entered = [&](Vec3 l, float s1, float p, float v) {
        if (s1 >= sHi) return;
        enterAxis = l;
        enterSide = p + s1 * v;
    };

    auto clip = [&](Vec3 l) {
        const float len2 = glm::dot(l, l);
        if (len2 < 1e-10f) return true;  // parallel edges: the face axes decide
        const float r = projectedRadius(a, l) + projectedRadius(b, l);
        const float p = glm::dot(end, l);
        const float v = -glm::dot(relMove, l);  // d(s).l = p + s * v
        // Tolerance so boxes resting face to face count as touching despite rounding.
        const float slack = 1e-5f * std::sqrt(len2) * (1.0f + std::fabs(p) + r);
        if (std::fabs(v) < 1e-12f) return std::fabs(p) <= r + slack;
        float s0 = (-r - slack - p) / v, s1 = (r + slack - p) / v;
        if (s0 > s1) std::swap(s0, s1);
        entered(l, s1, p, v);
        sLo = std::max(sLo, s0);
        sHi = std::min(sHi, s1);
        return sLo <= sHi;
    };
    auto finish = [&](SweepResult& result) {
        result.touched = true;
        result.overlapAtEnd = sLo <= 0.0f;
        result.enter = 1.0f - sHi;
        if (sHi < 1.0f && enterSide != 0)
            result.normal = glm::normalize(enterAxis) * (enterSide > 0 ? -1.0f : 1.0f);
    };

    SweepResult result;
    // Boxes square to the world (most of the road and its traffic) share their face axes and
    // their edge crossings add nothing: three axes decide. On a world axis the projections are
    // plain components, the very values the general clip works out (its other terms are zeros).
    if (isWorldAligned(a) && isWorldAligned(b)) {
        for (int i = 0; i < 3; ++i) {
            const float r = a.half[i] + b.half[i];
            const float p = end[i];
            const float v = -relMove[i];
            const float slack = 1e-5f * (1.0f + std::fabs(p) + r);
            if (std::fabs(v) < 1e-12f) {
                if (!(std::fabs(p) <= r + slack)) return result;
                continue;
            }
            float s0 = (-r - slack - p) / v, s1 = (r + slack - p) / v;
            if (s0 > s1) std::swap(s0, s1);
            Vec3 l{0, 0, 0};
            l[i] = 1;
            entered(l, s1, p, v);
            sLo = std::max(sLo, s0);
            sHi = std::min(sHi, s1);
            if (!(sLo <= sHi)) return result;
        }
        finish(result);
        return result;
    }
    for (int i = 0; i < 3; ++i)
        if (!clip(a.axis[i])) return result;
    for (int i = 0; i < 3; ++i)
        if (!clip(b.axis[i])) return result;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!clip(glm::cross(a.axis[i], b.axis[j]))) return result;
    finish(result);
    return result;
}

}  // namespace ot
