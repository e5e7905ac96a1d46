#include "platform/ads/ad_overlay.h"

#include <nlohmann/json.hpp>

#include "platform/ads/simulated_ad_network.h"
#include "platform/base/clock.h"
#include "platform/scene/engine.h"

namespace ot::ads {
namespace {
Ref<AdOverlay> g_overlay;
}

void AdOverlay::ensure() {
    if (g_overlay || !Engine::exists()) return;
    Engine& engine = Engine::current();
    SceneObject& root = engine.createObject("_Ads");
    engine.dontDestroyOnLoad(&root);
    g_overlay = &root.addComponent<AdOverlay>();
}

void AdOverlay::update() {
    SimulatedAdNetwork::instance().pump(wallClockMs());
}

void AdOverlay::dumpFields(nlohmann::json& fields) const {
    ShownAd shown = SimulatedAdNetwork::instance().shown(wallClockMs());
    const char* kind = shown.kind == ShownAd::Kind::Rewarded       ? "rewarded"
                       : shown.kind == ShownAd::Kind::Interstitial ? "interstitial"
                                                                   : "none";
    fields["showing"] = kind;
    fields["secondsLeft"] = shown.secondsLeft;
    fields["mode"] = answerModeName(SimulatedAdNetwork::instance().mode());
}

}  // namespace ot::ads
