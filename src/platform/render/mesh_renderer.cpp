/*
 * Keeps enabled renderers in the shared EnabledList that the renderer walks each frame, and
 * reports world bounds and field values; the drawing itself happens elsewhere.
 */
#include "platform/render/mesh_renderer.h"

#include <nlohmann/json.hpp>

#include "platform/render/enabled_list.h"

namespace ot {

MeshRenderer::~MeshRenderer() {
    // The list holds raw pointers, so a destroyed renderer must not stay in it.
    EnabledList<MeshRenderer>::remove(this);
}
void MeshRenderer::onEnable() {
    EnabledList<MeshRenderer>::add(this);
}
void MeshRenderer::onDisable() {
    EnabledList<MeshRenderer>::remove(this);
}

Bounds MeshRenderer::bounds() const {
    if (!mesh) return Bounds{transform().position(), Vec3(0)};
    return transformBounds(mesh->bounds, transform().localToWorldMatrix());
}

void MeshRenderer::dumpFields(nlohmann::json& fields) const {
    fields["mesh"] = mesh ? (mesh->name.empty() ? std::string("(unnamed)") : mesh->name) : "";
    fields["triangles"] = mesh ? mesh->indices.size() / 3 : 0;
    fields["tint"] = {tint.x, tint.y, tint.z, tint.w};
    fields["lightingScale"] = lightingScale;
    fields["emissive"] = {emissive.x, emissive.y, emissive.z, emissive.w};
    fields["castShadow"] = castShadow;
    Bounds b = bounds();
    fields["boundsCenter"] = {b.center.x, b.center.y, b.center.z};
    // Extents are half sizes: extents of 0.5, 1, 2 are reported as 1, 2, 4.
    fields["boundsSize"] = {b.extents.x * 2, b.extents.y * 2, b.extents.z * 2};
}

}  // namespace ot
