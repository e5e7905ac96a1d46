// Triangle meshes with per-vertex colour, built by content code and drawn by the renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/math.h"

namespace ot {

struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec4 color;  // linear RGBA
};

struct Bounds {
    Vec3 center{0, 0, 0};
    Vec3 extents{0, 0, 0};  // half size
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
};

// A mesh is immutable once a renderer has drawn it (the GPU copy is made once); build a new
// one to change the shape.
struct Mesh {
    std::string name;  // for the dump and the log
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from outside
    Bounds bounds;                  // local; see computeBounds()
    void computeBounds();
    // GPU upload bookkeeping (renderer).
    mutable uint32_t gpuId = 0;
};
using MeshPtr = std::shared_ptr<const Mesh>;

// The axis-aligned box around `local` transformed by `m`.
Bounds transformBounds(const Bounds& local, const Mat4& m);

}  // namespace ot
