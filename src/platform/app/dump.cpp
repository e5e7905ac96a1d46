/*
 * Collects the engine's clock, active scene, saved keys and live objects into one JSON value and
 * returns it as text, with a separate helper that puts text on disk.
 */
#include "platform/app/dump.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/prefs/pref_store.h"
#include "platform/scene/engine.h"

namespace ot {

std::string dumpJson() {
    Engine& engine = Engine::current();
    const TimeState& t = engine.time();
    nlohmann::json j;
    j["frame"] = t.frameCount;
    j["time"] = t.time;
    j["unscaledTime"] = t.unscaledTime;
    j["timeScale"] = t.timeScale;
    j["scene"] = engine.activeSceneName();
    nlohmann::json p = nlohmann::json::object();
    for (const PrefEntry& e : prefs().entries()) {
        // Only Int entries are read from intValue; an entry of another type is written from
        // floatValue.
        if (e.type == PrefType::Int)
            p[e.key] = e.intValue;
        else
            p[e.key] = e.floatValue;
    }
    j["prefs"] = std::move(p);
    j["objects"] = engine.dumpObjects();
    return j.dump(1);
}

bool writeTextFile(const std::string& path, const std::string& text) {
    // Binary mode writes the bytes as given.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    return bool(out);
}

}  // namespace ot
