// The road's surface as the rider sees it from above: the ground and the carriageway slab
// together cover every spot across the landscape exactly once (no strip where the sky or
// the clear colour shows through, no layer drawn over another).
#include <gtest/gtest.h>

#include <cmath>

#include "content/road_pieces.h"
#include "content/scenery.h"

namespace ot::test {
namespace {

using content::Landscape;

// How many faces looking up lie over the point (x, z) of the mesh's floor plan.
int layersAt(const Mesh& m, float x, float z) {
    int layers = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vertex& a = m.vertices[m.indices[i]];
        if (a.normal.y < 0.5f) continue;
        const Vec3 p[3] = {a.position, m.vertices[m.indices[i + 1]].position,
                           m.vertices[m.indices[i + 2]].position};
        float s[3];
        for (int k = 0; k < 3; ++k) {
            const Vec3 e = p[(k + 1) % 3] - p[k];
            s[k] = e.x * (z - p[k].z) - e.z * (x - p[k].x);
        }
        if ((s[0] >= 0 && s[1] >= 0 && s[2] >= 0) || (s[0] <= 0 && s[1] <= 0 && s[2] <= 0))
            ++layers;
    }
    return layers;
}

TEST(RoadSurface, GroundAndCarriagewayCoverEverySpotAcrossTheRoadOnce) {
    for (Landscape l :
         {Landscape::Highway, Landscape::Desert, Landscape::City, Landscape::Forest}) {
        const content::RoadStyle& style = content::roadStyle(l);
        const MeshPtr ground = content::groundMesh(style, 0);
        const float edge = content::edgeX(style);
        // The slab near and from afar.
        for (bool far : {false, true}) {
            const MeshPtr slab = content::asphaltMesh(style, far);
            // Off the grid of patch and strip edges, where a point could count for two faces.
            const float z = 37.31f;
            int gaps = 0, doubled = 0;
            for (float x = -edge - 60.013f; x < edge + 60; x += 0.0637f) {
                const int n = layersAt(*ground, x, z) + layersAt(*slab, x, z);
                gaps += n == 0;
                doubled += n > 1;
                if (std::fabs(x) < edge - 0.01f) {
                    EXPECT_EQ(layersAt(*slab, x, z), 1) << style.prefix << far << " x " << x;
                }
            }
            EXPECT_EQ(gaps, 0) << style.prefix << far;
            EXPECT_EQ(doubled, 0) << style.prefix << far;
        }
    }
}

}  // namespace
}  // namespace ot::test
