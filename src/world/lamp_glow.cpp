/*
 * Scales the glow colour by a light's intensity for the renderer on the same object, doing nothing
 * while either is missing.
 */
#include "world/lamp_glow.h"

#include <nlohmann/json.hpp>

#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/engine.h"

namespace ot {

void LampGlow::lateUpdate() {
    const Light* l = light.get();
    MeshRenderer* lamp = getComponent<MeshRenderer>();
    if (!l || !lamp) return;
    // A light that is switched off can still hold a non-zero intensity, so it counts as 0 here.
    const float k = l->isActiveAndEnabled() ? l->intensity : 0.0f;
    lamp->emissive = {glow.x * k, glow.y * k, glow.z * k, glow.w};
}

void LampGlow::dumpFields(nlohmann::json& f) const {
    const Light* l = light.get();
    f["light"] = l ? nlohmann::json(engine().pathOf(l->sceneObject())) : nlohmann::json(nullptr);
}

}  // namespace ot
