// Draws a mesh at its object's transform.
#pragma once

#include "platform/render/mesh.h"
#include "platform/scene/component.h"

namespace ot {

class MeshRenderer final : public Component {
  public:
    OT_COMPONENT(MeshRenderer)
    MeshPtr mesh;
    Vec4 tint{1, 1, 1, 1};       // multiplies vertex colours
    float lightingScale = 1.0f;  // baked-lighting stand-in: scales the lit colour
    Vec4 emissive{0, 0, 0, 0};   // added after lighting (lamps, indicators, screens)
    bool castShadow = false;
    // A simpler stand-in drawn from lodDistance on (view distance to the bounds' centre, world
    // units; 0 = never). Few large faces draw far cheaper than many tiny ones. A large mesh
    // whose stand-in has exactly its bounds changes form stretch by stretch instead (by the
    // distance of each stretch's square), so its near part keeps the detail.
    MeshPtr lodMesh;
    float lodDistance = 0;
    // Small details (posts along a road edge): not drawn where further than this (view
    // distance to the centre of each stretch of a large mesh, or of the whole bounds of an
    // ordinary one; 0 = drawn at any distance). Beyond it they shrink under a pixel, yet
    // each of their triangles would still cost about as much as a large one.
    float detailDistance = 0;

    ~MeshRenderer() override;

    // World-space bounds of the mesh at the object's current transform (axis-aligned box
    // around the transformed local box; a renderer without a mesh has empty bounds at the
    // object's position).
    Bounds bounds() const;
    void onEnable() override;
    void onDisable() override;
    void dumpFields(nlohmann::json& fields) const override;
};

}  // namespace ot
