/*
 * Turns simple solids into flat-shaded triangles collected in one mesh. The shape methods compute
 * corners in part space and hand them to convexFace, which applies the current transform and
 * orders the corners so that the face looks away from a given inside point. emitFace then derives
 * one normal for the face and appends its vertices and indices. push and pop nest transforms and
 * affect only geometry added while they are in force. build hands the finished mesh over and
 * starts an empty one.
 */
#include "platform/render/mesh_builder.h"

#include <glm/gtc/matrix_transform.hpp>

#include <array>
#include <cassert>

namespace ot {

namespace {

using Mat3 = glm::mat3;

// The renderer encodes for the screen with gamma 2, so decoding squares: an unlit colour
// shows exactly as its code.
float srgbToLinear(float c) {
    return c * c;
}

// Two unit vectors perpendicular to `axis` and to each other.
void basisAround(Vec3 axis, Vec3& u, Vec3& v) {
    // A helper nearly parallel to the axis would make the cross product vanish, so steep axes use
    // forward instead of up. The axis must have unit length, or v would not.
    Vec3 helper = std::fabs(axis.y) < 0.9f ? vec3::up : vec3::forward;
    u = glm::normalize(glm::cross(helper, axis));
    v = glm::cross(axis, u);
}

// Shoelace sum, positive for counter-clockwise order. The unit square (0,0), (1,0), (1,1), (0,1)
// sums to 2 and gives 1; reversed it gives -1.
float signedArea(std::span<const Vec2> p) {
    float a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        const Vec2 &q = p[i], &r = p[(i + 1) % n];
        a += q.x * r.y - r.x * q.y;
    }
    return a * 0.5f;
}

// Triangulates a simple polygon given counter-clockwise (positive area) by ear clipping.
void earClip(std::span<const Vec2> p, std::vector<std::array<int, 3>>& out) {
    std::vector<int> idx(p.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
    auto cross2 = [](Vec2 a, Vec2 b, Vec2 c) {
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    };
    // Points on an edge count as inside, so an ear that touches another corner is refused as well.
    auto inside = [&](Vec2 a, Vec2 b, Vec2 c, Vec2 q) {
        return cross2(a, b, q) >= 0 && cross2(b, c, q) >= 0 && cross2(c, a, q) >= 0;
    };
    size_t guard = 0;
    // A pass either clips one corner or ends the loop. A pentagon loses two corners here and
    // leaves three for the last triangle, three triangles in all.
    while (idx.size() > 3 && guard++ < 4 * p.size() * p.size()) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            int ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i],
                ic = idx[(i + 1) % idx.size()];
            Vec2 a = p[ia], b = p[ib], c = p[ic];
            if (cross2(a, b, c) <= 1e-9f) continue;  // reflex or flat corner
            bool empty = true;
            for (int j : idx)
                if (j != ia && j != ib && j != ic && inside(a, b, c, p[j])) {
                    empty = false;
                    break;
                }
            if (!empty) continue;
            // Previous, tip, next keeps the polygon's counter-clockwise order. The scan then
            // restarts, because the erase shifts the positions and changes the neighbours'
            // corners.
            out.push_back({ia, ib, ic});
            idx.erase(idx.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // not simple: give up on the rest rather than loop
    }
    // After an early break more than three corners remain, and nothing is added for them.
    if (idx.size() == 3) out.push_back({idx[0], idx[1], idx[2]});
}

}  // namespace

Vec4 colorFromSrgb(float r, float g, float b, float alpha) {
    return {srgbToLinear(r), srgbToLinear(g), srgbToLinear(b), alpha};
}

// Takes 0xRRGGBB and ignores higher bits. In 0x804000 red is 128 / 255 = 0.502, which squares to
// about 0.252; green becomes about 0.063 and blue 0. Alpha is passed on unsquared.
Vec4 colorFromHex(uint32_t rgb, float alpha) {
    return colorFromSrgb(((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f,
                         (rgb & 0xFF) / 255.0f, alpha);
}

Mat4 translate(Vec3 offset) {
    return glm::translate(Mat4(1.0f), offset);
}
Mat4 rotateEuler(Vec3 degrees) {
    return glm::mat4_cast(eulerToQuat(degrees));
}
Mat4 scale(Vec3 factors) {
    return glm::scale(Mat4(1.0f), factors);
}
// The rightmost factor acts first: scale, then rotate, then move. With factor 2, no rotation and
// offset 5 along x, the point x = 1 lands at 7, not 12.
Mat4 trs(Vec3 offset, Vec3 eulerDegrees, Vec3 factors) {
    return translate(offset) * rotateEuler(eulerDegrees) * scale(factors);
}

// Multiplying on the right makes m act inside the space of the enclosing transform. The old
// product is saved whole, so pop restores it exactly, without an inverse.
void MeshBuilder::push(const Mat4& m) {
    stack_.push_back(current_);
    current_ = current_ * m;
}

void MeshBuilder::pop() {
    assert(!stack_.empty() && "MeshBuilder::pop without push");
    // Where assert is compiled out, an unmatched pop leaves the transform as it is.
    if (stack_.empty()) return;
    current_ = stack_.back();
    stack_.pop_back();
}

// Expects corners already transformed, in order around a convex face. Each face gets its own
// vertices, since sharing them with a neighbour would need one normal for both and lose the hard
// edge.
void MeshBuilder::emitFace(std::span<const Vec3> c, Vec4 color) {
    // Normal of a counter-clockwise face in the left-handed world: (c2 - c0) x (c1 - c0).
    Vec3 n(0);
    // Later corners are tried while the earlier ones lie on a line with the first edge. Each try
    // uses the edge c0 to c1, so those two must differ or the face is dropped.
    for (size_t i = 2; i < c.size() && glm::dot(n, n) < 1e-20f; ++i)
        n = glm::cross(c[i] - c[0], c[1] - c[0]);
    if (glm::dot(n, n) < 1e-20f) return;  // degenerate
    n = glm::normalize(n);
    auto base = static_cast<uint32_t>(mesh_.vertices.size());
    for (const Vec3& p : c) mesh_.vertices.push_back({p, n, color});
    // A fan around the first corner: a quad becomes (0, 1, 2) and (0, 2, 3).
    for (uint32_t i = 2; i < c.size(); ++i) {
        mesh_.indices.push_back(base);
        mesh_.indices.push_back(base + i - 1);
        mesh_.indices.push_back(base + i);
    }
}

void MeshBuilder::triangle(Vec3 a, Vec3 b, Vec3 c, Vec4 color) {
    std::array<Vec3, 3> w{Vec3(current_ * Vec4(a, 1)), Vec3(current_ * Vec4(b, 1)),
                          Vec3(current_ * Vec4(c, 1))};
    // A mirroring transform reverses the winding; swapping two corners turns the visible side
    // back.
    if (glm::determinant(Mat3(current_)) < 0) std::swap(w[1], w[2]);
    emitFace(w, color);
}

void MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec4 color) {
    std::array<Vec3, 4> w{Vec3(current_ * Vec4(a, 1)), Vec3(current_ * Vec4(b, 1)),
                          Vec3(current_ * Vec4(c, 1)), Vec3(current_ * Vec4(d, 1))};
    // Exchanging the second and fourth corners reverses the ring while keeping neighbours
    // adjacent; swapping b and c would cross the quad over itself.
    if (glm::determinant(Mat3(current_)) < 0) std::swap(w[1], w[3]);
    emitFace(w, color);
}

// The inside point is placed one `facing` behind the centroid, so the face turns towards `facing`
// whatever the corner order. With a triangle at y = 2 facing (0, 1, 0), that point lies at y = 1.
// `facing` is in part space, as the corners are.
void MeshBuilder::triangle(Vec3 a, Vec3 b, Vec3 c, Vec3 facing, Vec4 color) {
    std::array<Vec3, 3> f{a, b, c};
    convexFace(f, (a + b + c) / 3.0f - facing, color);
}

void MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 facing, Vec4 color) {
    std::array<Vec3, 4> f{a, b, c, d};
    convexFace(f, (a + b + c + d) / 4.0f - facing, color);
}

// Corners may run either way around, but must follow the outline. `inside` is in part space and
// goes through the same transform as the corners, so mirroring needs no determinant test here.
void MeshBuilder::convexFace(std::span<const Vec3> corners, Vec3 inside, Vec4 color) {
    std::array<Vec3, 32> w;
    size_t n = std::min(corners.size(), w.size());
    Vec3 centroid(0);
    for (size_t i = 0; i < n; ++i) {
        w[i] = Vec3(current_ * Vec4(corners[i], 1));
        centroid += w[i];
    }
    centroid /= static_cast<float>(n);
    Vec3 in = Vec3(current_ * Vec4(inside, 1));
    Vec3 normal(0);
    for (size_t i = 2; i < n && glm::dot(normal, normal) < 1e-20f; ++i)
        normal = glm::cross(w[i] - w[0], w[1] - w[0]);
    // The cross product is the one emitFace uses, so a negative dot means the stored normal would
    // point at the inside point; reversing the corners flips it. Only the sign matters, hence no
    // normalising.
    if (glm::dot(normal, centroid - in) < 0) std::reverse(w.begin(), w.begin() + n);
    emitFace(std::span<const Vec3>(w.data(), n), color);
}

// `faces` is a bit mask, so sides that will be hidden can be left out. Corner order within a side
// only has to follow its outline, because the box centre orients it.
void MeshBuilder::box(Vec3 c, Vec3 size, const BoxColors& colors, unsigned faces) {
    Vec3 h = size * 0.5f;
    // Signs pick a corner: for size (2, 4, 6), P(1, -1, 1) is c + (1, -2, 3).
    auto P = [&](float sx, float sy, float sz) { return c + Vec3(sx * h.x, sy * h.y, sz * h.z); };
    std::array<Vec3, 4> f;
    if (faces & kRight) {
        f = {P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1)};
        convexFace(f, c, colors.right);
    }
    if (faces & kLeft) {
        f = {P(-1, -1, -1), P(-1, 1, -1), P(-1, 1, 1), P(-1, -1, 1)};
        convexFace(f, c, colors.left);
    }
    if (faces & kTop) {
        f = {P(-1, 1, -1), P(1, 1, -1), P(1, 1, 1), P(-1, 1, 1)};
        convexFace(f, c, colors.top);
    }
    if (faces & kBottom) {
        f = {P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1)};
        convexFace(f, c, colors.bottom);
    }
    if (faces & kFront) {
        f = {P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1)};
        convexFace(f, c, colors.front);
    }
    if (faces & kBack) {
        f = {P(-1, -1, -1), P(1, -1, -1), P(1, 1, -1), P(-1, 1, -1)};
        convexFace(f, c, colors.back);
    }
}

void MeshBuilder::taperedBox(Vec3 c, Vec2 bottom, Vec2 top, float height, float shiftZ,
                             const BoxColors& colors) {
    float hy = height * 0.5f;
    // The whole offset is halved, so the -2 * hy comes out as -hy: with height 2 the bottom lies
    // at y = -1 and the top at +1. Both rings list corners in the same order, so equal indices
    // join into side edges.
    Vec3 b[4] = {c + Vec3(-bottom.x, -2 * hy, -bottom.y) * 0.5f,
                 c + Vec3(bottom.x, -2 * hy, -bottom.y) * 0.5f,
                 c + Vec3(bottom.x, -2 * hy, bottom.y) * 0.5f,
                 c + Vec3(-bottom.x, -2 * hy, bottom.y) * 0.5f};
    Vec3 t[4] = {c + Vec3(-top.x * 0.5f, hy, -top.y * 0.5f + shiftZ),
                 c + Vec3(top.x * 0.5f, hy, -top.y * 0.5f + shiftZ),
                 c + Vec3(top.x * 0.5f, hy, top.y * 0.5f + shiftZ),
                 c + Vec3(-top.x * 0.5f, hy, top.y * 0.5f + shiftZ)};
    // Halfway between the centres of the two ends, so it stays within the solid even when the top
    // is shifted far beyond the bottom.
    Vec3 inside = c + Vec3(0, 0, shiftZ * 0.5f);
    std::array<Vec3, 4> f;
    f = {b[1], b[2], t[2], t[1]};
    convexFace(f, inside, colors.right);
    f = {b[0], b[3], t[3], t[0]};
    convexFace(f, inside, colors.left);
    f = {t[0], t[1], t[2], t[3]};
    convexFace(f, inside, colors.top);
    f = {b[0], b[1], b[2], b[3]};
    convexFace(f, inside, colors.bottom);
    f = {b[3], b[2], t[2], t[3]};
    convexFace(f, inside, colors.front);
    f = {b[0], b[1], t[1], t[0]};
    convexFace(f, inside, colors.back);
}

// A box cut along its diagonal: full height at the back (-z), falling to nothing at the front
// bottom edge.
void MeshBuilder::wedge(Vec3 c, Vec3 size, Vec4 color) {
    Vec3 h = size * 0.5f;
    Vec3 p[6] = {c + Vec3(-h.x, -h.y, -h.z), c + Vec3(-h.x, -h.y, h.z), c + Vec3(-h.x, h.y, -h.z),
                 c + Vec3(h.x, -h.y, -h.z),  c + Vec3(h.x, -h.y, h.z),  c + Vec3(h.x, h.y, -h.z)};
    // The centroid of the triangular cross-section. The box centre would not do, as it lies on the
    // slope itself and could not tell which way the slope faces.
    Vec3 inside = c + Vec3(0, -h.y / 3, -h.z / 3);
    std::array<Vec3, 3> tri;
    std::array<Vec3, 4> q;
    tri = {p[0], p[1], p[2]};
    convexFace(tri, inside, color);
    tri = {p[3], p[4], p[5]};
    convexFace(tri, inside, color);
    q = {p[0], p[1], p[4], p[3]};  // bottom
    convexFace(q, inside, color);
    q = {p[0], p[2], p[5], p[3]};  // back
    convexFace(q, inside, color);
    q = {p[1], p[2], p[5], p[4]};  // slope
    convexFace(q, inside, color);
}

// c is the middle of the axis, with r0 at its start and r1 at its end. The axis may have any
// length except zero, since it is normalised.
void MeshBuilder::frustum(Vec3 c, Vec3 axis, float r0, float r1, float length, int segments,
                          Vec4 sideColor, Vec4 capColor, unsigned caps) {
    segments = std::clamp(segments, 3, 64);
    Vec3 a = glm::normalize(axis), u, v;
    basisAround(a, u, v);
    Vec3 s = c - a * (length * 0.5f), e = c + a * (length * 0.5f);
    std::array<Vec3, 64> ringS, ringE;
    for (int i = 0; i < segments; ++i) {
        float t = (i + 0.5f) * 2.0f * kPi / segments;  // a flat facet at the bottom
        Vec3 d = u * std::cos(t) + v * std::sin(t);
        ringS[i] = s + d * r0;
        ringE[i] = e + d * r1;
    }
    for (int i = 0; i < segments; ++i) {
        int j = (i + 1) % segments;
        // A zero radius shrinks that ring to a point, so the sides become triangles meeting at the
        // tip. With both radii zero the triangles have no area and emitFace drops them.
        if (r0 > 0 && r1 > 0) {
            std::array<Vec3, 4> q{ringS[i], ringS[j], ringE[j], ringE[i]};
            convexFace(q, c, sideColor);
        } else {
            std::array<Vec3, 3> t = r0 > 0 ? std::array<Vec3, 3>{ringS[i], ringS[j], e}
                                           : std::array<Vec3, 3>{ringE[i], ringE[j], s};
            convexFace(t, c, sideColor);
        }
    }
    if (r0 > 0 && (caps & kStartCap))
        convexFace(std::span<const Vec3>(ringS.data(), segments), c, capColor);
    if (r1 > 0 && (caps & kEndCap))
        convexFace(std::span<const Vec3>(ringE.data(), segments), c, capColor);
}

void MeshBuilder::cylinder(Vec3 c, Vec3 axis, float radius, float length, int segments,
                           Vec4 sideColor, Vec4 capColor, unsigned caps) {
    frustum(c, axis, radius, radius, length, segments, sideColor, capColor, caps);
}

// The profile may be given in either direction and may be concave, but must not cross itself.
// `from` and `to` may also come in either order.
void MeshBuilder::extrude(std::span<const Vec2> profile, ExtrudeAxis axis, float from, float to,
                          Vec4 sideColor, Vec4 capColor) {
    if (profile.size() < 3) return;
    std::vector<Vec2> p(profile.begin(), profile.end());
    // Both the edge normals and earClip rely on counter-clockwise order.
    if (signedArea(p) < 0) std::reverse(p.begin(), p.end());
    // Maps (profile point, depth) into part space, and a 2D direction into 3D.
    auto at = [axis](Vec2 q, float d) {
        // For X the profile's x runs along z; for the default its y does. Some of these mappings
        // mirror the shape, which does no harm because convexFace chooses the winding afterwards.
        switch (axis) {
        case ExtrudeAxis::X:
            return Vec3(d, q.y, q.x);
        case ExtrudeAxis::Z:
            return Vec3(q.x, q.y, d);
        default:
            return Vec3(q.x, d, q.y);
        }
    };
    float lo = std::min(from, to), hi = std::max(from, to);
    float mid = (lo + hi) * 0.5f;
    // Sides: the outward normal of an edge of a counter-clockwise polygon is (dy, -dx); the
    // face is oriented by a point just inside that edge.
    for (size_t i = 0; i < p.size(); ++i) {
        Vec2 q0 = p[i], q1 = p[(i + 1) % p.size()];
        Vec2 d = q1 - q0;
        // Repeated neighbouring points make an edge of no length, whose normal would divide by
        // zero.
        if (glm::dot(d, d) < 1e-12f) continue;
        Vec2 out = glm::normalize(Vec2(d.y, -d.x));
        // For the edge (0,0) to (1,0), `out` is (0, -1) and this point is (0.5, 0.01). A shared
        // centre would fail for concave profiles, where it can lie on the outer side of an edge.
        Vec2 in2 = (q0 + q1) * 0.5f - out * 0.01f;
        std::array<Vec3, 4> q{at(q0, lo), at(q1, lo), at(q1, hi), at(q0, hi)};
        convexFace(q, at(in2, mid), sideColor);
    }
    // Caps.
    std::vector<std::array<int, 3>> tris;
    earClip(p, tris);
    for (const auto& t : tris) {
        std::array<Vec3, 3> a{at(p[t[0]], lo), at(p[t[1]], lo), at(p[t[2]], lo)};
        // At middle depth this point lies between the two copies of the triangle, so the low one
        // faces down the axis and the high one up it.
        Vec2 centre = (p[t[0]] + p[t[1]] + p[t[2]]) / 3.0f;
        convexFace(a, at(centre, mid), capColor);
        std::array<Vec3, 3> b{at(p[t[0]], hi), at(p[t[1]], hi), at(p[t[2]], hi)};
        convexFace(b, at(centre, mid), capColor);
    }
}

// Ring 0 is the bottom pole and ring `rings` the top one. The centre is inside for each face, so
// one point orients them all.
void MeshBuilder::sphere(Vec3 c, float radius, int segments, int rings, Vec4 color) {
    segments = std::clamp(segments, 3, 64);
    rings = std::clamp(rings, 2, 64);
    auto point = [&](int ring, int seg) {
        // With 4 rings the latitudes are -90, -45, 0, 45 and 90 degrees. Segment number `segments`
        // is a full turn, so s + 1 closes the ring without a modulo.
        float lat = -0.5f * kPi + kPi * ring / rings;
        float lon = 2.0f * kPi * seg / segments;
        return c + radius * Vec3(std::cos(lat) * std::cos(lon), std::sin(lat),
                                 std::cos(lat) * std::sin(lon));
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // All points of a pole ring coincide, so the first and last rows are triangles instead
            // of quads.
            if (r == 0) {
                std::array<Vec3, 3> t{point(0, 0), point(1, s), point(1, s + 1)};
                convexFace(t, c, color);
            } else if (r == rings - 1) {
                std::array<Vec3, 3> t{point(r, s), point(r, s + 1), point(rings, 0)};
                convexFace(t, c, color);
            } else {
                std::array<Vec3, 4> q{point(r, s), point(r, s + 1), point(r + 1, s + 1),
                                      point(r + 1, s)};
                convexFace(q, c, color);
            }
        }
}

// a and b are the centres of the round ends, so the total length is their distance plus twice the
// radius.
void MeshBuilder::capsule(Vec3 a, Vec3 b, float radius, int segments, Vec4 color) {
    segments = std::clamp(segments, 4, 64);
    Vec3 axis = b - a;
    float len = glm::length(axis);
    // Coinciding ends give no direction to normalise; the shape is then just a sphere.
    if (len < 1e-6f) {
        sphere(a, radius, segments, std::max(2, segments / 2), color);
        return;
    }
    axis /= len;
    Vec3 u, v;
    basisAround(axis, u, v);
    int cap = std::max(1, segments / 4);  // rings per hemisphere
    // Ring k runs from the far pole of a (k = 0) to the far pole of b (k = 2 * cap + 1).
    auto point = [&](int k, int s) {
        float lon = 2.0f * kPi * s / segments;
        Vec3 around = u * std::cos(lon) + v * std::sin(lon);
        // With 12 segments cap is 3: rings 0 to 3 lie around a at -90, -60, -30 and 0 degrees,
        // rings 4 to 7 around b at 0, 30, 60 and 90. Both equators are kept, and the band between
        // them is the straight side.
        bool atA = k <= cap;
        float lat = atA ? -0.5f * kPi + 0.5f * kPi * k / cap : 0.5f * kPi * (k - cap - 1) / cap;
        Vec3 centre = atA ? a : b;
        return centre + radius * (axis * std::sin(lat) + around * std::cos(lat));
    };
    int last = 2 * cap + 1;
    for (int k = 0; k < last; ++k) {
        // Bands of a round end are oriented by that end's centre, and the straight band k == cap
        // by the middle of the axis.
        Vec3 inside = k < cap ? a : k > cap ? b : (a + b) * 0.5f;
        for (int s = 0; s < segments; ++s) {
            if (k == 0) {
                std::array<Vec3, 3> t{point(0, 0), point(1, s), point(1, s + 1)};
                convexFace(t, inside, color);
            } else if (k == last - 1) {
                std::array<Vec3, 3> t{point(k, s), point(k, s + 1), point(last, 0)};
                convexFace(t, inside, color);
            } else {
                std::array<Vec3, 4> q{point(k, s), point(k, s + 1), point(k + 1, s + 1),
                                      point(k + 1, s)};
                convexFace(q, inside, color);
            }
        }
    }
}

// Copies the other mesh with its own normals and colours, so smooth shading in it survives, unlike
// faces sent through emitFace.
void MeshBuilder::append(const Mesh& other, const Mat4& m) {
    Mat4 full = current_ * m;
    // The inverse transpose keeps normals perpendicular under uneven scaling. It needs an
    // invertible transform, so no scale factor may be zero.
    Mat3 normalMat = glm::transpose(glm::inverse(Mat3(full)));
    bool mirrored = glm::determinant(Mat3(full)) < 0;
    // Taken before the copy, since the other mesh's indices count from its own first vertex.
    auto base = static_cast<uint32_t>(mesh_.vertices.size());
    for (const Vertex& v : other.vertices)
        mesh_.vertices.push_back(
            {Vec3(full * Vec4(v.position, 1)), glm::normalize(normalMat * v.normal), v.color});
    for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
        mesh_.indices.push_back(base + other.indices[i]);
        // Mirroring reverses the winding, so the last two indices change places to keep the
        // outside visible.
        mesh_.indices.push_back(base + other.indices[i + (mirrored ? 2 : 1)]);
        mesh_.indices.push_back(base + other.indices[i + (mirrored ? 1 : 2)]);
    }
}

// The bounds have to be computed before the vertices are moved out. The builder can be used again
// afterwards, but the current transform and the stack carry over to the next mesh.
MeshPtr MeshBuilder::build(std::string name) {
    mesh_.name = std::move(name);
    mesh_.computeBounds();
    auto out = std::make_shared<Mesh>(std::move(mesh_));
    // A moved-from mesh has unspecified contents, so it is replaced by an empty one.
    mesh_ = Mesh{};
    return out;
}

}  // namespace ot
