/*
 * Collects the scene's LightmapBase markers and copies renderer lighting from those with a
 * matching id, pairing renderers by list position. The collected references are kept for the dump.
 */
#include "world/lightmap_prefab.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/render/mesh_renderer.h"
#include "platform/scene/engine.h"
#include "world/lightmap_base.h"

namespace ot {

void LightmapPrefab::start() {
    UpdateLightmap();
}

void LightmapPrefab::UpdateLightmap() {
    // Clearing first lets a repeated call rebuild the list without duplicates.
    targetLightmaps.clear();
    for (LightmapBase* base : engine().findObjectsOfType<LightmapBase>())
        targetLightmaps.emplace_back(base);
    for (const Ref<LightmapBase>& ref : targetLightmaps) {
        LightmapBase* base = ref.get();
        // The loop goes on after a match, so if several markers share the id, the last one found
        // wins.
        if (!base || base->lightmapId != lightmapID) continue;
        auto from = base->sceneObject().getComponentsInChildren<MeshRenderer>(true);
        auto to = sceneObject().getComponentsInChildren<MeshRenderer>(true);
        // A twin with fewer renderers than the scene object gets what it has room for.
        const size_t n = std::min(from.size(), to.size());
        // With 5 source renderers and 3 here, pairs 0 to 2 are copied.
        for (size_t i = 0; i < n; ++i) {
            to[i]->lightingScale = from[i]->lightingScale;
            to[i]->tint = from[i]->tint;
        }
    }
}

void LightmapPrefab::dumpFields(nlohmann::json& f) const {
    f["lightmapID"] = lightmapID;
    int found = 0;
    for (const Ref<LightmapBase>& ref : targetLightmaps)
        if (ref) ++found;
    f["targetLightmaps"] = found;
}

}  // namespace ot
