// Mesh builder parts: bounds, closed surfaces wound outward (what back-face culling relies
// on) under plain, rotated and mirroring transforms, and mesh renderer world bounds.
#include <gtest/gtest.h>

#include <functional>

#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/engine.h"

namespace ot {
namespace {

// Volume enclosed by the triangles as wound, and how many stored normals disagree with the
// winding. Outward winding (counter-clockwise from outside, left-handed) gives a positive
// volume: V = 1/3 * sum over faces of dot(point, outward normal) * area.
struct Closure {
    double volume = 0;
    int normalMismatches = 0;
};
Closure closureOf(const Mesh& m) {
    Closure c;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                     &d = m.vertices[m.indices[i + 2]];
        Vec3 n2 = glm::cross(d.position - a.position, b.position - a.position);  // 2 x area
        c.volume += glm::dot(a.position, n2) / 6.0;
        if (glm::length(n2) > 1e-9f && glm::dot(glm::normalize(n2), a.normal) < 0.99f)
            ++c.normalMismatches;
    }
    return c;
}

struct PartCase {
    const char* name;
    std::function<void(MeshBuilder&)> build;
    double volume;  // expected enclosed volume
    Vec3 size;      // expected bounds size (0: not checked)
};

TEST(MeshBuilder, PartsAreClosedAndWoundOutward) {
    const float hexArea = 6 * 0.5f * std::sin(2 * kPi / 6);                  // unit-radius hexagon
    const Vec2 lShape[] = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {0, 2}};  // concave, area 4
    const Vec4 c = colorFromHex(0x808080);
    const PartCase cases[] = {
        {"box",
         [&](MeshBuilder& b) {
             b.box({1, 2, 3}, {1, 2, 3}, c);
         },
         6,
         {1, 2, 3}},
        {"tapered box",
         [&](MeshBuilder& b) {
             b.taperedBox({0, 0, 0}, {2, 2}, {2, 2}, 1, 0, c);
         },
         4,
         {2, 1, 2}},
        {"wedge",
         [&](MeshBuilder& b) {
             b.wedge({0, 0, 0}, {2, 1, 3}, c);
         },
         3,
         {2, 1, 3}},
        {"cylinder along x",
         [&](MeshBuilder& b) {
             b.cylinder({0, 0, 0}, vec3::right, 1, 2, 6, c);
         },
         hexArea * 2,
         {2, 0, 0}},
        {"extruded concave profile",
         [&](MeshBuilder& b) { b.extrude(lShape, ExtrudeAxis::X, -1, 1, c, c); },
         8,
         {2, 2, 3}},
        {"reversed profile along z",
         [&](MeshBuilder& b) {
             std::vector<Vec2> r(std::rbegin(lShape), std::rend(lShape));
             b.extrude(r, ExtrudeAxis::Z, 0, 0.5f, c, c);
         },
         2,
         {3, 2, 0.5f}},
        {"mirrored box",
         [&](MeshBuilder& b) {
             b.push(scale({-1, 1, 1}));
             b.box({0, 0, 0}, {1, 1, 1}, c);
             b.pop();
         },
         1,
         {1, 1, 1}},
        {"rotated and scaled box",
         [&](MeshBuilder& b) {
             b.push(trs({5, 0, 0}, {0, 90, 0}, {2, 1, 1}));
             b.box({0, 0, 0}, {1, 1, 1}, c);
             b.pop();
         },
         2,
         {1, 1, 2}},
    };
    for (const PartCase& pc : cases) {
        MeshBuilder b;
        pc.build(b);
        MeshPtr m = b.build(pc.name);
        Closure cl = closureOf(*m);
        EXPECT_NEAR(cl.volume, pc.volume, 1e-3) << pc.name;
        EXPECT_EQ(cl.normalMismatches, 0) << pc.name;
        for (int axis = 0; axis < 3; ++axis) {
            if (pc.size[axis] > 0) {
                EXPECT_NEAR(m->bounds.size()[axis], pc.size[axis], 1e-4) << pc.name << axis;
            }
        }
    }
}

TEST(MeshBuilder, RoundPartsApproachTheirSmoothVolumes) {
    MeshBuilder b;
    b.sphere({0, 0, 0}, 1, 16, 12, colorFromHex(0xFFFFFF));
    MeshPtr s = b.build("sphere");
    Closure cs = closureOf(*s);
    EXPECT_EQ(cs.normalMismatches, 0);
    EXPECT_GT(cs.volume, 0.9 * 4.18879);
    EXPECT_LT(cs.volume, 4.18879);
    EXPECT_NEAR(s->bounds.size().y, 2, 1e-4);

    b.capsule({0, 0, 0}, {0, 0, 2}, 0.5f, 12, colorFromHex(0xFFFFFF));
    MeshPtr cap = b.build("capsule");
    Closure cc = closureOf(*cap);
    EXPECT_EQ(cc.normalMismatches, 0);
    double smooth = kPi * 0.25 * 2 + 4.0 / 3.0 * kPi * 0.125;
    EXPECT_GT(cc.volume, 0.85 * smooth);
    EXPECT_LT(cc.volume, smooth);
    EXPECT_NEAR(cap->bounds.size().z, 3, 1e-4);
    EXPECT_NEAR(cap->bounds.center.z, 1, 1e-4);
}

TEST(MeshBuilder, PartsComposeIntoOneMeshAndFacingQuadsLookTheirWay) {
    MeshBuilder b;
    b.box({0, 0.5f, 0}, {2, 1, 4}, colorFromHex(0xFF0000));
    b.push(translate({0, 0, 3}));
    b.cylinder({0, 0, 0}, vec3::right, 0.5f, 1, 8, colorFromHex(0x000000));
    b.pop();
    b.quad({-1, 2, -1}, {1, 2, -1}, {1, 2, 1}, {-1, 2, 1}, vec3::up, colorFromHex(0xFFFFFF));
    b.quad({-1, 3, -1}, {-1, 3, 1}, {1, 3, 1}, {1, 3, -1}, vec3::up, colorFromHex(0xFFFFFF));
    MeshPtr m = b.build("car");
    EXPECT_EQ(m->name, "car");
    EXPECT_NEAR(m->bounds.min().z, -2, 1e-5);
    EXPECT_NEAR(m->bounds.max().z, 3 + 0.5f * std::cos(kPi / 8), 1e-5);  // a flat facet faces +z
    EXPECT_NEAR(m->bounds.max().y, 3, 1e-5);
    // Both quads, given in opposite orders, face up; so do their windings.
    const Vertex& last = m->vertices.back();
    EXPECT_NEAR(last.normal.y, 1, 1e-5);
    EXPECT_NEAR(m->vertices[m->vertices.size() - 5].normal.y, 1, 1e-5);
    EXPECT_EQ(closureOf(*m).normalMismatches, 0);
    EXPECT_EQ(b.vertexCount(), 0u);  // the builder starts over

    // Appending a mesh through a transform moves it and keeps it outward.
    b.append(*m, translate({10, 0, 0}));
    b.append(*m, scale({-1, 1, 1}));
    MeshPtr twice = b.build("two cars");
    EXPECT_EQ(twice->indices.size(), 2 * m->indices.size());
    EXPECT_EQ(closureOf(*twice).normalMismatches, 0);
    EXPECT_NEAR(twice->bounds.max().x, 11, 1e-5);
}

// A box built without some faces keeps exactly the others, each still facing outward,
// under a mirroring transform too (the left road barrier is the right one mirrored).
TEST(MeshBuilder, ABoxLeavesOutTheFacesItIsToldTo) {
    struct Case {
        unsigned faces;
        std::vector<Vec3> kept;  // outward normals in part space
    } cases[] = {
        {MeshBuilder::kAllFaces & ~MeshBuilder::kBottom,
         {vec3::right, -vec3::right, vec3::up, vec3::forward, -vec3::forward}},
        {MeshBuilder::kTop | MeshBuilder::kLeft, {vec3::up, -vec3::right}},
        {MeshBuilder::kFront | MeshBuilder::kBack, {vec3::forward, -vec3::forward}},
    };
    for (const Case& c : cases)
        for (float mirror : {1.0f, -1.0f}) {
            MeshBuilder b;
            b.push(scale({mirror, 1, 1}));
            b.box({0.5f, 1, 2}, {1, 2, 3}, colorFromHex(0x808080), c.faces);
            MeshPtr m = b.build("box");
            ASSERT_EQ(m->indices.size(), c.kept.size() * 6) << c.faces;
            EXPECT_EQ(closureOf(*m).normalMismatches, 0) << c.faces;
            for (size_t f = 0; f < c.kept.size(); ++f) {
                Vec3 want = c.kept[f] * Vec3(mirror, 1, 1);
                int found = 0;
                for (const Vertex& v : m->vertices) found += glm::dot(v.normal, want) > 0.99f;
                EXPECT_EQ(found, 4) << c.faces << " mirror " << mirror << " face " << f;
            }
        }
}

// A cylinder or cone frustum keeps the ends it is told to, each facing out along the axis,
// and always its whole side (a trunk without its foot and top is still round).
TEST(MeshBuilder, ARoundPartLeavesOutTheEndsItIsToldTo) {
    struct Case {
        unsigned caps;
        bool start, end;
    } cases[] = {
        {MeshBuilder::kBothCaps, true, true},
        {MeshBuilder::kStartCap, true, false},
        {MeshBuilder::kEndCap, false, true},
        {MeshBuilder::kNoCaps, false, false},
    };
    const Vec4 grey = colorFromHex(0x808080);
    for (const Case& c : cases)
        for (float endRadius : {0.5f, 0.25f}) {
            MeshBuilder b;
            // Along -x under a turn: the start is the end at +x.
            b.push(rotateEuler({0, 0, 90}));
            b.frustum({0, 0, 0}, vec3::up, 0.5f, endRadius, 2, 8, grey, grey, c.caps);
            b.pop();
            MeshPtr m = b.build("round");
            EXPECT_EQ(closureOf(*m).normalMismatches, 0) << c.caps;
            const Vec3 startOut = Vec3(rotateEuler({0, 0, 90}) * Vec4(-vec3::up, 0));
            int startFacing = 0, endFacing = 0, side = 0;
            for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
                const float along = glm::dot(m->vertices[m->indices[i]].normal, startOut);
                if (along > 0.999f)
                    ++startFacing;
                else if (along < -0.999f)
                    ++endFacing;
                else
                    ++side;
            }
            EXPECT_EQ(startFacing, c.start ? 6 : 0) << c.caps << " r " << endRadius;
            EXPECT_EQ(endFacing, c.end ? 6 : 0) << c.caps << " r " << endRadius;
            EXPECT_EQ(side, 16) << c.caps << " r " << endRadius;
        }
}

TEST(MeshBuilder, ColoursFromHexAreLinear) {
    Vec4 c = colorFromHex(0xFF8000, 0.5f);
    EXPECT_FLOAT_EQ(c.x, 1.0f);
    EXPECT_NEAR(c.y, 0.2520f, 1e-3);  // screen 128 is about a quarter of full light (gamma 2)
    EXPECT_FLOAT_EQ(c.z, 0.0f);
    EXPECT_FLOAT_EQ(c.w, 0.5f);
}

TEST(MeshRendererBounds, FollowTheObjectsWorldTransform) {
    Engine engine;
    MeshBuilder b;
    b.box({0, 0.5f, 0}, {2, 1, 4}, colorFromHex(0xFFFFFF));
    SceneObject& parent = engine.createObject("piece");
    parent.transform().setPosition({0, 0, 100});
    parent.transform().setEulerAngles({0, 90, 0});
    SceneObject& child = engine.createObject("root", &parent.transform());
    child.transform().setLocalPosition({0, 0, 10});
    child.transform().setLocalScale({1, 2, 1});
    MeshRenderer& r = child.addComponent<MeshRenderer>();
    r.mesh = b.build("piece");
    Bounds w = r.bounds();
    // Yaw 90 turns local +z to world +x: the 4-long side now runs along x.
    EXPECT_NEAR(w.center.x, 10, 1e-4);
    EXPECT_NEAR(w.center.y, 1, 1e-4);
    EXPECT_NEAR(w.center.z, 100, 1e-4);
    EXPECT_NEAR(w.size().x, 4, 1e-4);
    EXPECT_NEAR(w.size().y, 2, 1e-4);
    EXPECT_NEAR(w.size().z, 2, 1e-4);

    MeshRenderer& empty = engine.createObject("empty").addComponent<MeshRenderer>();
    EXPECT_EQ(empty.bounds().size(), Vec3(0));

    nlohmann::json dump = engine.dumpObjects();
    bool found = false;
    for (const auto& o : dump)
        for (const auto& c : o["components"])
            if (c["type"] == "MeshRenderer" && c["fields"]["mesh"] == "piece") {
                found = true;
                EXPECT_NEAR(c["fields"]["boundsSize"][0].get<float>(), 4, 1e-4);
            }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace ot
