// Overlap of oriented boxes that move during one physics step (the trigger narrow phase).
//
// Triggers must not be skipped by fast bodies: the bike covers about 5 units per 0.02 s step
// and an overtake trigger is only a few units deep. So a trigger pair is tested over the
// whole step, not at its end: both boxes translate linearly from their start to their end
// centre (their orientation is taken as the end one, which is exact for the game's boxes,
// whose rotation is pinned or barely changes within a step), and the separating-axis test
// is solved for the interval of the step during which no axis separates them.
#pragma once

#include "platform/base/math.h"

namespace ot {

struct OrientedBox {
    Vec3 center{0, 0, 0};                              // world centre at the end of the step
    Vec3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // unit world axes of the box
    Vec3 half{0.5f, 0.5f, 0.5f};                       // half extents along those axes
};

// Half extents of the world axis-aligned box around `b`.
Vec3 boxAabbHalf(const OrientedBox& b);

struct SweepResult {
    bool touched = false;       // the boxes overlap at some moment of the step
    bool overlapAtEnd = false;  // ... and still do at its end
    float enter = 0;            // part of the step (0 to 1) before they first touch
    Vec3 normal{0, 0, 0};       // unit, from b toward a, where they first touch; zero when
                                // they touch from the start
};

// Boxes `a` and `b` (given at their end positions) moved by `moveA` and `moveB` during the
// step. Touching faces count as overlapping. Swept bodies are held at `enter` (physics.h).
SweepResult sweepBoxes(const OrientedBox& a, Vec3 moveA, const OrientedBox& b, Vec3 moveB);

}  // namespace ot
