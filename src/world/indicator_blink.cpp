/*
 * Turns elapsed time into a phase, and the phase into the visibility and size of the child
 * renderers. Both onEnable() and update() leave that second step to apply(), which collects the
 * lenses on its first run.
 */
#include "world/indicator_blink.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/engine.h"

namespace ot {

void IndicatorBlink::onEnable() {
    phase_ = 0;
    apply();
}

void IndicatorBlink::update() {
    // A period of 0 or less holds the phase at 0, which apply() shows as unlit.
    phase_ = period > 0 ? std::fmod(phase_ + Time::deltaTime(), period) : 0;
    apply();
}

void IndicatorBlink::findLenses() {
    found_ = true;
    for (MeshRenderer* r : sceneObject().getComponentsInChildren<MeshRenderer>(true))
        lenses_.push_back({Ref<MeshRenderer>(r), r->transform().localScale()});
}

void IndicatorBlink::apply() {
    if (!found_) findLenses();
    const bool lit = phase_ < period * 0.5f;
    const Camera* camera = Camera::main();
    for (const Lens& lens : lenses_) {
        if (!lens.renderer) continue;
        MeshRenderer& r = *lens.renderer;
        r.emissive = glow;
        if (r.enabled() != lit) r.setEnabled(lit);
        if (!lit) continue;
        float growth = 1;
        if (camera && readableFrom > 0) {
            const float d = glm::length(r.transform().position() - camera->transform().position());
            // A lens 60 away with readableFrom 40 grows 1.5 times; the inner max keeps the bounds
            // in the order std::clamp requires.
            growth = std::clamp(d / readableFrom, 1.0f, std::max(maxGrowth, 1.0f));
        }
        // Scaled from the recorded size, not the current one, or the growth would compound every
        // frame.
        r.transform().setLocalScale(lens.scale * growth);
    }
}

void IndicatorBlink::dumpFields(nlohmann::json& f) const {
    f["period"] = period;
    f["lit"] = phase_ < period * 0.5f;
    f["readableFrom"] = readableFrom;
    f["maxGrowth"] = maxGrowth;
}

}  // namespace ot
