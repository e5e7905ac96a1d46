// The swept box test behind triggers: a table of moving and turned boxes.
#include <gtest/gtest.h>

#include "platform/physics/box_sweep.h"

namespace ot {
namespace {

OrientedBox cube(Vec3 center, float half, float yawDegrees = 0) {
    OrientedBox b;
    b.center = center;
    Quat q = angleAxis(yawDegrees, {0, 1, 0});
    b.axis[0] = q * Vec3(1, 0, 0);
    b.axis[1] = q * Vec3(0, 1, 0);
    b.axis[2] = q * Vec3(0, 0, 1);
    b.half = Vec3(half);
    return b;
}

TEST(BoxSweep, TouchedDuringStepAndOverlapAtEnd) {
    struct Case {
        const char* name;
        OrientedBox a;
        Vec3 moveA;
        OrientedBox b;
        Vec3 moveB;
        bool touched, atEnd;
    };
    const OrientedBox gate = [] {
        OrientedBox g = cube({0, 0, 0}, 2);
        g.half.z = 0.1f;
        return g;
    }();
    OrientedBox movedGate = gate;
    movedGate.center.z = -6;
    const Case cases[] = {
        {"apart, still", cube({0, 0, 5}, 0.5f), {}, gate, {}, false, false},
        {"inside, still", cube({0, 0, 0}, 0.5f), {}, gate, {}, true, true},
        {"crossed within the step", cube({0, 0, 5}, 0.5f), {0, 0, 10}, gate, {}, true, false},
        {"stopped short of it", cube({0, 0, -1}, 0.5f), {0, 0, 4}, gate, {}, false, false},
        {"entered during the step", cube({0, 0, 0.3f}, 0.5f), {0, 0, 5}, gate, {}, true, true},
        {"left during the step", cube({0, 0, 0.7f}, 0.5f), {0, 0, 1}, gate, {}, true, false},
        {"gate sweeps over it", movedGate, {0, 0, -6}, cube({0, 0, -3}, 0.5f), {}, true, false},
        {"side by side, same speed",
         cube({0, 0, 0}, 0.5f),
         {0, 0, 5},
         cube({1, 0, 0}, 0.5f),
         {0, 0, 5},
         true,
         true},
        {"faces just touching", cube({1, 0, 0}, 0.5f), {}, cube({0, 0, 0}, 0.5f), {}, true, true},
        // Turned 45 degrees: the bounds overlap the other's corner but the boxes do not.
        {"diamond off a corner",
         cube({1.05f, 0, 1.05f}, 0.5f, 45),
         {},
         cube({0, 0, 0}, 0.5f),
         {},
         false,
         false},
        {"diamond into a corner",
         cube({0.8f, 0, 0.8f}, 0.5f, 45),
         {},
         cube({0, 0, 0}, 0.5f),
         {},
         true,
         true},
        {"passing beside it", cube({2.6f, 0, 5}, 0.5f), {0, 0, 10}, gate, {}, false, false},
    };
    for (const Case& c : cases) {
        SweepResult r = sweepBoxes(c.a, c.moveA, c.b, c.moveB);
        EXPECT_EQ(r.touched, c.touched) << c.name;
        EXPECT_EQ(r.overlapAtEnd, c.atEnd) << c.name;
        // The test is symmetric.
        SweepResult s = sweepBoxes(c.b, c.moveB, c.a, c.moveA);
        EXPECT_EQ(s.touched, r.touched) << c.name;
        EXPECT_EQ(s.overlapAtEnd, r.overlapAtEnd) << c.name;
    }
}

}  // namespace
}  // namespace ot
