// Traffic cars seen from afar: every kind's stand-in takes the body's place and size (the
// renderer culls and sorts it by the same box, and a car must not jump or shrink when it
// changes form) with fewer triangles.
#include <gtest/gtest.h>

#include "content/traffic_cars.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/engine.h"

namespace ot::test {
namespace {

TEST(TrafficCarLook, EveryKindHasAStandInOfItsOwnSizeWithFewerTriangles) {
    Engine engine;
    content::registerTrafficCars(engine);
    for (std::string_view name : content::kTrafficCarNames) {
        SceneObject* car = engine.instantiate(name);
        ASSERT_NE(car, nullptr) << name;
        MeshRenderer* body = car->getComponent<MeshRenderer>();
        ASSERT_NE(body, nullptr) << name;
        ASSERT_TRUE(body->mesh && body->lodMesh) << name;
        EXPECT_GT(body->lodDistance, 0) << name;
        EXPECT_LT(body->lodMesh->indices.size(), body->mesh->indices.size()) << name;
        for (int axis = 0; axis < 3; ++axis) {
            // The wheels' fewer facets reach a little less far down and out.
            EXPECT_NEAR(body->lodMesh->bounds.min()[axis], body->mesh->bounds.min()[axis], 0.03f)
                << name << " axis " << axis;
            EXPECT_NEAR(body->lodMesh->bounds.max()[axis], body->mesh->bounds.max()[axis], 0.03f)
                << name << " axis " << axis;
        }
    }
}

}  // namespace
}  // namespace ot::test
