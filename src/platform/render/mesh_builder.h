// Builds the game's low-poly meshes from parts: boxes, tapered boxes, wedges, cylinders,
// extruded profiles, spheres and capsules, each placed through a transform, all into ONE
// mesh so a car or a road piece is a single draw.
//
//   MeshBuilder b;
//   b.box({0, 0.5f, 0}, {1.8f, 0.6f, 4.2f}, colorFromHex(0xD62828));      // body
//   b.push(translate({0.8f, 0.3f, 1.4f}));                                // front right
//   b.cylinder({0, 0, 0}, vec3::right, 0.32f, 0.25f, 12, colorFromHex(0x222222));
//   b.pop();
//   MeshPtr car = b.build("car");
//
// Design decisions:
// - Flat shading: every face gets its own vertices with the face normal, so facets read
//   crisply under the sun (the look), and vertex colours can differ per face.
// - Faces are wound counter-clockwise seen from outside in the game's left-handed world;
//   convex parts orient every face away from the part's centre, so a builder bug cannot
//   turn a face inside out. A mirroring transform (negative scale) keeps faces outside.
// - Colours are linear RGBA (lighting happens in linear light; the renderer encodes the
//   result for the screen with gamma 2). colorFromHex converts the usual hex codes with the
//   same curve, so a face lit at full strength shows exactly its code.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/render/mesh.h"

namespace ot {

// Linear colour from a screen colour code 0xRRGGBB.
Vec4 colorFromHex(uint32_t rgb, float alpha = 1.0f);
// Linear colour from screen colour components in [0, 1].
Vec4 colorFromSrgb(float r, float g, float b, float alpha = 1.0f);

// Transform helpers for composing parts.
Mat4 translate(Vec3 offset);
Mat4 rotateEuler(Vec3 degrees);  // the game's Euler order (z, then x, then y)
Mat4 scale(Vec3 factors);
Mat4 trs(Vec3 offset, Vec3 eulerDegrees, Vec3 factors = vec3::one);

// Colours of a box's six faces.
struct BoxColors {
    Vec4 right, left, top, bottom, front, back;  // +x, -x, +y, -y, +z, -z
    BoxColors(Vec4 all) : right(all), left(all), top(all), bottom(all), front(all), back(all) {}
    BoxColors(Vec4 sides, Vec4 top, Vec4 bottom)
        : right(sides), left(sides), top(top), bottom(bottom), front(sides), back(sides) {}
    BoxColors(Vec4 r, Vec4 l, Vec4 t, Vec4 b, Vec4 f, Vec4 k)
        : right(r), left(l), top(t), bottom(b), front(f), back(k) {}
};

// The plane a 2D profile lies in, and the axis it is extruded along.
enum class ExtrudeAxis {
    X,  // profile points are (z, y): a side view, extruded across the width (car bodies)
    Z,  // profile points are (x, y): a cross-section, extruded along the road (barriers)
    Y,  // profile points are (x, z): a floor plan, extruded upward
};

class MeshBuilder {
  public:
    // --- placement: every part goes through the current transform ---------------------
    void push(const Mat4& m);  // current = current * m
    void pop();
    void setTransform(const Mat4& m) { current_ = m; }
    const Mat4& transform() const { return current_; }

    // --- raw faces (points in part space, counter-clockwise seen from the front) --------
    void triangle(Vec3 a, Vec3 b, Vec3 c, Vec4 color);
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec4 color);
    // The same, wound whichever way makes the face look toward `facing` (part space): the
    // safe way to lay a flat piece such as a road marking (facing = up).
    void triangle(Vec3 a, Vec3 b, Vec3 c, Vec3 facing, Vec4 color);
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 facing, Vec4 color);

    // --- parts ------------------------------------------------------------------------
    // An axis-aligned box; `faces` leaves out the faces nothing can ever see (one resting
    // on the ground, one turned away from wherever the camera goes), each a cost to draw.
    enum BoxFace : unsigned {
        kRight = 1,
        kLeft = 2,
        kTop = 4,
        kBottom = 8,
        kFront = 16,
        kBack = 32,
        kAllFaces = 63
    };
    void box(Vec3 center, Vec3 size, const BoxColors& colors, unsigned faces = kAllFaces);
    // A box whose top face is `topSize` (x, z) while the bottom is `bottomSize` (x, z),
    // `height` tall; the top is shifted by `topShiftZ` along z (a car cabin's slant).
    void taperedBox(Vec3 center, Vec2 bottomSize, Vec2 topSize, float height, float topShiftZ,
                    const BoxColors& colors);
    // A ramp filling the box (center, size): full height at the back (-z), down to nothing
    // at the front (+z).
    void wedge(Vec3 center, Vec3 size, Vec4 color);
    // A faceted cylinder (or a cone frustum when the radii differ) of `length` along
    // `axis` through `center`; `segments` facets (6 to 24 keep the look). `caps` leaves out
    // an end nothing sees (a trunk's foot on the ground and its top inside the crown).
    enum Cap : unsigned { kNoCaps = 0, kStartCap = 1, kEndCap = 2, kBothCaps = 3 };
    void cylinder(Vec3 center, Vec3 axis, float radius, float length, int segments, Vec4 sideColor,
                  Vec4 capColor, unsigned caps = kBothCaps);
    void cylinder(Vec3 center, Vec3 axis, float radius, float length, int segments, Vec4 color) {
        cylinder(center, axis, radius, length, segments, color, color);
    }
    // The start is the end at center - axis * length / 2.
    void frustum(Vec3 center, Vec3 axis, float radiusStart, float radiusEnd, float length,
                 int segments, Vec4 sideColor, Vec4 capColor, unsigned caps = kBothCaps);
    // A 2D polygon (simple, either winding, concave allowed) extruded from `from` to `to`
    // along the axis.
    void extrude(std::span<const Vec2> profile, ExtrudeAxis axis, float from, float to,
                 Vec4 sideColor, Vec4 capColor);
    // A low-poly sphere: `segments` around, `rings` from pole to pole.
    void sphere(Vec3 center, float radius, int segments, int rings, Vec4 color);
    // A cylinder with hemispherical ends, between two points.
    void capsule(Vec3 a, Vec3 b, float radius, int segments, Vec4 color);
    // Another mesh, through `m` and the current transform.
    void append(const Mesh& other, const Mat4& m = Mat4(1.0f));

    // --- result -----------------------------------------------------------------------
    size_t vertexCount() const { return mesh_.vertices.size(); }
    size_t triangleCount() const { return mesh_.indices.size() / 3; }
    // The mesh built so far, with its bounds; the builder is left empty.
    MeshPtr build(std::string name);

  private:
    // A convex face given by its corners in part space, oriented so its normal points away
    // from `inside` (part space).
    void convexFace(std::span<const Vec3> corners, Vec3 inside, Vec4 color);
    void emitFace(std::span<const Vec3> worldCorners, Vec4 color);

    Mesh mesh_;
    Mat4 current_{1.0f};
    std::vector<Mat4> stack_;
};

}  // namespace ot
