/*
 * Runs one endless routine, begun at start, that gives two lights opposite intensities of 1 and 0
 * and sleeps between the switches.
 */
#include "world/light_flasher.h"

#include <nlohmann/json.hpp>

#include "platform/render/light.h"
#include "platform/scene/engine.h"

namespace ot {

void LightFlasher::start() {
    startRoutine(flashRoutine());
}

Routine LightFlasher::flashRoutine() {
    // Any scene name containing "Garage" matches, and the routine ends before it touches a light.
    if (engine().activeSceneName().find("Garage") != std::string::npos) {
        engine().destroy(&sceneObject());
        co_return;
    }
    auto set = [](const Ref<Light>& light, float intensity) {
        // Each switch resolves the reference again, so a light that is gone is skipped while the
        // other keeps flashing.
        if (Light* l = light.get()) l->intensity = intensity;
    };
    for (;;) {
        // The wait comes first, so both lights keep their initial intensities for the first t1
        // seconds.
        co_await waitSeconds(t1);
        set(l1, 1);
        set(l2, 0);
        co_await waitSeconds(t2);
        set(l1, 0);
        set(l2, 1);
    }
}

void LightFlasher::dumpFields(nlohmann::json& f) const {
    auto path = [this](const Light* l) -> nlohmann::json {
        return l ? nlohmann::json(engine().pathOf(l->sceneObject())) : nlohmann::json(nullptr);
    };
    f["t1"] = t1;
    f["t2"] = t2;
    f["l1"] = path(l1.get());
    f["l2"] = path(l2.get());
    const Light* a = l1.get();
    const Light* b = l2.get();
    f["l1Intensity"] = a ? nlohmann::json(a->intensity) : nlohmann::json(nullptr);
    f["l2Intensity"] = b ? nlohmann::json(b->intensity) : nlohmann::json(nullptr);
}

}  // namespace ot
