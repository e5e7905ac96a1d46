#include "platform/app/app.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/app/input_script.h"
#include "platform/audio/audio_system.h"
#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/prefs/pref_store.h"
#include "platform/prefs/prefs_command.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_script.h"
#include "platform/ui/ui_system.h"

namespace ot {
namespace {

Options g_options;
bool g_quit = false;

// Commits the saved data once at the end of every frame.
class PrefsCommit : public EngineSystem {
public:
    void endFrame() override { prefs().commit(); }
};

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    return bool(out);
}

// Applies one script event that feeds input; returns an error for a bad UI target.
std::string applyInputEvent(Engine& engine, const ScriptEvent& e) {
    Input& input = Input::current();
    switch (e.verb) {
        case ScriptVerb::Key: input.feedKey(*keyFromName(e.name), e.down); return {};
        case ScriptVerb::Axis: input.feedAxisOverride(e.name, e.value.x); return {};
        case ScriptVerb::Accel: input.feedAcceleration(e.value); return {};
        default: break;
    }
    SceneObject* target = engine.findByPath(e.name);
    if (!target) return "no object at path \"" + e.name + "\"";
    switch (e.verb) {
        case ScriptVerb::Press: return uiPress(*target);
        case ScriptVerb::Release: return uiRelease(*target);
        case ScriptVerb::Click: return uiClick(*target);
        case ScriptVerb::Slider: return uiSetSlider(*target, e.value.x);
        case ScriptVerb::Toggle: return uiSetToggle(*target, e.value.x != 0);
        case ScriptVerb::Dropdown: return uiSetDropdown(*target, static_cast<int>(e.value.x));
        case ScriptVerb::Text: return uiSetText(*target, e.text);
        default: return {};
    }
}

}  // namespace

const Options& appOptions() { return g_options; }
void requestQuit() { g_quit = true; }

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
        if (e.type == PrefType::Int)
            p[e.key] = e.intValue;
        else
            p[e.key] = e.floatValue;
    }
    j["prefs"] = std::move(p);
    j["objects"] = engine.dumpObjects();
    return j.dump(1);
}

int runApp(int argc, char** argv, const AppConfig& config) {
    std::vector<std::string> args(argv + 1, argv + argc);
    OptionsResult parsed = parseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "overtake: %s\n", parsed.error.c_str());
        return 2;
    }
    g_options = parsed.options;
    const Options& o = g_options;
    if (o.help) {
        std::fputs(helpText().c_str(), stdout);
        return 0;
    }
    std::string dataDir = o.dataDir.empty() ? defaultDataDir() : o.dataDir;
    if (o.prefsCommand) return runPrefsCommand(o.prefsArgs, dataDir);
    setLogQuiet(o.quiet);

    ScriptParse script;
    if (!o.inputScript.empty()) {
        script = loadInputScript(o.inputScript);
        if (!script.error.empty()) {
            std::fprintf(stderr, "overtake: %s\n", script.error.c_str());
            return 2;
        }
    }

    try {
        prefs().open(dataDir);
        globalRandom().setSeed(o.seed.value_or(static_cast<unsigned long>(wallClockMs())));
        Engine engine;
        // Systems run in the order they join: input before the UI reads it, physics in the
        // fixed step, the UI records its canvas before anything draws, saved data last.
        Input input(engine);
        engine.addSystem(&input);
        PhysicsWorld physics(engine);
        engine.addSystem(&physics);
        UiSystem ui(engine);
        AudioSystem audio(engine);
        PrefsCommit commit;
        engine.addSystem(&ui);
        engine.addSystem(&audio);
        engine.addSystem(&commit);

        // A headless run reads a wall clock that advances with its own frames, so the same
        // script gives the same ride however fast the machine is.
        const double wallStart = wallClockMs();
        if (o.headless) setWallClock([&engine, wallStart] {
            return wallStart + engine.time().unscaledTime * 1000.0;
        });

        if (config.registerContent) config.registerContent(engine);
        std::string scene = o.scene.empty() ? config.startScene : o.scene;
        if (!engine.hasScene(scene)) {
            std::string names;
            for (auto& n : engine.sceneNames()) names += (names.empty() ? "" : ", ") + n;
            std::fprintf(stderr, "overtake: unknown scene \"%s\" (scenes: %s)\n", scene.c_str(),
                         names.c_str());
            return 2;
        }
        engine.loadSceneNow(scene);

        size_t next = 0;
        int exitCode = 0;
        const float dt = o.dt;
        for (long frame = 1;; ++frame) {
            if (o.frames && frame > *o.frames) break;
            if (o.seconds && engine.time().unscaledTime + 1e-9 >= *o.seconds) break;
            if (g_quit) break;
            // Script events of this frame, before it runs.
            size_t after = next;
            while (after < script.events.size() && script.events[after].frame == frame) ++after;
            for (size_t i = next; i < after; ++i) {
                const ScriptEvent& e = script.events[i];
                if (e.verb == ScriptVerb::Dump || e.verb == ScriptVerb::Screenshot) continue;
                std::string err = applyInputEvent(engine, e);
                if (!err.empty()) {
                    std::fprintf(stderr, "overtake: %s:%d: %s\n", o.inputScript.c_str(), e.line,
                                 err.c_str());
                    exitCode = 2;
                }
            }
            if (exitCode) break;
            if (config.beforeFrame) config.beforeFrame(engine);
            engine.step(dt);
            for (size_t i = next; i < after; ++i) {
                const ScriptEvent& e = script.events[i];
                if (e.verb == ScriptVerb::Dump && !writeFile(e.name, dumpJson())) {
                    std::fprintf(stderr, "overtake: cannot write the dump to %s\n", e.name.c_str());
                    exitCode = 1;
                }
                if (e.verb == ScriptVerb::Screenshot)
                    logWarning("screenshot " + e.name + ": no renderer in this build");
            }
            next = after;
            if (exitCode) break;
        }
        if (!o.dumpFile.empty() && !writeFile(o.dumpFile, dumpJson())) {
            std::fprintf(stderr, "overtake: cannot write the dump to %s\n", o.dumpFile.c_str());
            exitCode = 1;
        }
        prefs().commit();
        setWallClock(nullptr);
        return exitCode;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "overtake: %s\n", e.what());
        return 1;
    }
}

}  // namespace ot
