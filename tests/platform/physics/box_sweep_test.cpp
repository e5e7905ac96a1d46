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

// Boxes square to the world take a shortcut; the same boxes described half turned about their
// up axis (the same space, other axes) take the general test, which must agree with it.
TEST(BoxSweep, SquareBoxesAgreeWithTheGeneralTest) {
    auto halfTurned = [](OrientedBox b) {
        b.axis[0] = {-1, 0, 0};
        b.axis[2] = {0, 0, -1};
        return b;
    };
    OrientedBox gate = cube({0, 1, 0}, 2);
    gate.half = {2, 1, 0.1f};
    int touched = 0, leftAgain = 0;
    for (float x : {0.0f, 1.5f, 2.45f, 2.5f, 3.0f})
        for (float z : {-8.0f, -0.6f, -0.2f, 0.0f, 0.6f, 3.0f})
            for (float move : {0.0f, 0.5f, 4.0f, 12.0f}) {
                const OrientedBox car = cube({x, 1, z}, 0.5f);
                const Vec3 moveCar{0, 0, move};
                const SweepResult fast = sweepBoxes(car, moveCar, gate, {});
                const SweepResult general = sweepBoxes(halfTurned(car), moveCar, gate, {});
                EXPECT_EQ(fast.touched, general.touched) << x << " " << z << " " << move;
                EXPECT_EQ(fast.overlapAtEnd, general.overlapAtEnd) << x << " " << z << " " << move;
                touched += fast.touched;
                leftAgain += fast.touched && !fast.overlapAtEnd;
            }
    // The grid holds misses, crossings and boxes still inside at the end.
    EXPECT_GT(touched, 0);
    EXPECT_GT(leftAgain, 0);
    EXPECT_EQ(boxAabbHalf(cube({3, 0, 1}, 0.5f)), Vec3(0.5f));
    EXPECT_EQ(boxAabbHalf(halfTurned(gate)), gate.half);
}

}  // namespace
}  // namespace ot
