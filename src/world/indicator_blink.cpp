/*
 * Advances a phase that wraps at the period and sets the lamp's emissive from it after every
 * change.
 */
#include "world/indicator_blink.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/render/mesh_renderer.h"
#include "platform/scene/engine.h"

namespace ot {

void IndicatorBlink::onEnable() {
    phase_ = 0;
    apply();
}

void IndicatorBlink::update() {
    // A period of 0 skips fmod, which would give NaN, and the lamp stays dark because 0 < 0 is
    // false.
    phase_ = period > 0 ? std::fmod(phase_ + Time::deltaTime(), period) : 0;
    apply();
}

void IndicatorBlink::apply() {
    if (MeshRenderer* lamp = getComponent<MeshRenderer>())
        lamp->emissive = phase_ < period * 0.5f ? glow : Vec4{0, 0, 0, 0};
}

void IndicatorBlink::dumpFields(nlohmann::json& f) const {
    f["period"] = period;
    f["lit"] = phase_ < period * 0.5f;
}

}  // namespace ot
