#include "platform/audio/audio_listener.h"

#include <algorithm>
#include <vector>

#include "platform/scene/engine.h"

namespace ot {

namespace {
// Enabled listeners in enable order, each with its engine (tests run many engines).
struct Entry {
    const Engine* engine;
    AudioListener* listener;
};
std::vector<Entry> g_enabled;
}  // namespace

AudioListener* AudioListener::current(const Engine& engine) {
    for (auto it = g_enabled.rbegin(); it != g_enabled.rend(); ++it)
        if (it->engine == &engine) return it->listener;
    return nullptr;
}

void AudioListener::onEnable() {
    g_enabled.push_back(Entry{&engine(), this});
}

void AudioListener::onDisable() {
    std::erase_if(g_enabled, [this](const Entry& e) { return e.listener == this; });
}

}  // namespace ot
