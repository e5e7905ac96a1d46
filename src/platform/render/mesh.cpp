#include "platform/render/mesh.h"

namespace ot {

void Mesh::computeBounds() {
    if (vertices.empty()) {
        bounds = Bounds{};
        return;
    }
    Vec3 lo = vertices[0].position, hi = lo;
    for (const Vertex& v : vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    bounds.center = (lo + hi) * 0.5f;
    bounds.extents = (hi - lo) * 0.5f;
}

Bounds transformBounds(const Bounds& local, const Mat4& m) {
    // The centre moves with the matrix; each extent grows by the absolute matrix row.
    Bounds out;
    out.center = Vec3(m * Vec4(local.center, 1.0f));
    for (int row = 0; row < 3; ++row) {
        out.extents[row] = std::fabs(m[0][row]) * local.extents.x +
                           std::fabs(m[1][row]) * local.extents.y +
                           std::fabs(m[2][row]) * local.extents.z;
    }
    return out;
}

}  // namespace ot
