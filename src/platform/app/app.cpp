#include "platform/app/app.h"

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/app/benchmark.h"
#include "platform/app/screen.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_system.h"
#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/input/input.h"
#include "platform/input/sdl_input.h"
#include "platform/input/tilt_emulator.h"
#include "platform/physics/physics.h"
#include "platform/prefs/pref_store.h"
#include "platform/prefs/prefs_command.h"
#include "platform/render/canvas2d.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_script.h"
#include "platform/ui/ui_system.h"

namespace ot {
namespace {

Options g_options;
bool g_quit = false;
bool g_soundOutput = false;
Renderer* g_renderer = nullptr;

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

// The player's window mode (full screen or windowed) lives beside the saved data, not in
// the game's preference store, whose keys are the game's own.
bool loadDisplayMode(const std::string& dataDir) {
    std::ifstream in(dataDir + "/display.json");
    if (!in) return true;
    try {
        return nlohmann::json::parse(in).value("fullscreen", true);
    } catch (const std::exception&) {
        logWarning(dataDir + "/display.json is not valid JSON; playing full screen");
        return true;
    }
}

void saveDisplayMode(const std::string& dataDir, bool fullscreen) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (!writeFile(dataDir + "/display.json", nlohmann::json{{"fullscreen", fullscreen}}.dump()))
        logWarning("cannot save the window mode to " + dataDir + "/display.json");
}

}  // namespace

const Options& appOptions() {
    return g_options;
}

bool soundOutputOpen() {
    return g_soundOutput;
}
void requestQuit() {
    g_quit = true;
}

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

bool takeScreenshot(const std::string& path) {
    if (!g_renderer) {
        std::fprintf(stderr, "overtake: no picture to take a screenshot of\n");
        return false;
    }
    return g_renderer->screenshot(path);
}

int runApp(int argc, char** argv, const AppConfig& config) {
    std::vector<std::string> args(argv + 1, argv + argc);
    OptionsResult parsed = parseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "overtake: %s\n", parsed.error.c_str());
        return 2;
    }
    g_options = parsed.options;
    if (g_options.benchmark) {
        // A fixed, seeded autopilot ride that ends by itself.
        g_options.autopilot = true;
        if (!g_options.seed) g_options.seed = 1;
        if (g_options.scene.empty()) g_options.scene = "Level1";
        if (!g_options.seconds && !g_options.frames) g_options.seconds = 60;
        if (g_options.benchmarkCsv.empty()) g_options.benchmarkCsv = "benchmark-frames.csv";
    }
    const Options& o = g_options;
    if (o.help) {
        std::fputs(helpText().c_str(), stdout);
        return 0;
    }
    if (!config.driver) {
        std::fprintf(stderr, "overtake: no run driver\n");
        return 1;
    }
    RunDriver& driver = *config.driver;
    if (!o.prefsCommand) {
        // The seed a run draws from is known from here on, so a recording can name it.
        if (!g_options.seed) g_options.seed = static_cast<unsigned long>(wallClockMs());
        std::string error = driver.prepare(g_options);
        if (!error.empty()) {
            std::fprintf(stderr, "overtake: %s\n", error.c_str());
            return 2;
        }
    }
    std::string dataDir = o.dataDir.empty() ? defaultDataDir() : o.dataDir;
    if (o.prefsCommand) return runPrefsCommand(o.prefsArgs, dataDir);
    setLogQuiet(o.quiet);

    try {
        prefs().open(dataDir);
        driver.prefsOpened(dataDir);
        globalRandom().setSeed(*o.seed);
        Engine engine;
        // The wall clock advances with the frames' own times, live as headless: the same
        // frames give the same readings, so a recorded ride replays however fast the machine
        // is, and a stalled game does not eat the revive offer's time.
        const double wallStart = driver.wallClockStart().value_or(std::floor(wallClockMs()));
        setWallClock(
            [&engine, wallStart] { return wallStart + engine.time().unscaledTime * 1000.0; });
        struct WallClockReset {
            ~WallClockReset() { setWallClock(nullptr); }
        } wallClockReset;  // before the engine goes, on every way out
        // Systems run in the order they join: input before the UI reads it, physics in the
        // fixed step, the UI records its canvas before the renderer draws, saved data last.
        Input input(engine);
        engine.addSystem(&input);
        PhysicsWorld physics(engine);
        engine.addSystem(&physics);
        UiSystem ui(engine);
        AudioSystem audio(engine);
        engine.addSystem(&ui);
        engine.addSystem(&audio);

        // The sound device belongs to live play; headless runs stay silent. It is opened
        // before the content so that the content knows whether anyone will hear its sounds.
        AudioDevice device;
        if (!o.headless && device.open()) audio.attachDevice(&device);
        g_soundOutput = device.isOpen();

        // Content first: it may start work in the background (the music) that then runs
        // while the window, the renderer and its font atlas are made.
        if (config.registerContent) config.registerContent(engine);

        // A window when playing, or when a headless run is asked for pictures (SDL's
        // offscreen driver renders them with no display).
        bool wantsPictures = !o.screenshotFile.empty() || driver.wantsPictures();
        std::unique_ptr<Window> window;
        std::unique_ptr<Renderer> renderer;
        if (!o.headless || wantsPictures) {
            if (o.headless) setenv("SDL_VIDEODRIVER", "offscreen", 0);
            WindowOptions wo;
            wo.fullscreen = !o.headless && !o.windowed && loadDisplayMode(dataDir);
            wo.vsync = !o.headless && !o.benchmark;
            window = Window::create(wo);
            if (!window) {
                std::fprintf(stderr, "overtake: cannot open the game window (see above)\n");
                return 1;
            }
            renderer = std::make_unique<Renderer>(engine, *window);
            g_renderer = renderer.get();
            SDL_DisplayMode mode;
            if (!o.headless && SDL_GetDesktopDisplayMode(0, &mode) == 0)
                Screen::setDeviceSize(mode.w, mode.h);
            // The game asks for 1280 x 720 full screen as a phone would; here the canvas is
            // always 1280 x 720 scaled to the window and the player's window mode stands.
            Screen::setHandler({[](int, int, bool) {}, {}});
        }
        // Nothing draws the UI's picture without a renderer: lay it out (clicks need it) but
        // record no drawing.
        if (!renderer) ui.setDrawing(false);
        PrefsCommit commit;
        engine.addSystem(&commit);

        // Desktop tilt belongs to live play; headless runs take their tilt from the script.
        TiltEmulator tilt;
        const bool tiltEmulated = driver.emulatesTilt(!o.headless);
        if (tiltEmulated) input.setTiltEmulator(&tilt);
        if (!o.headless) {
            window->onFocusChanged = [&](bool focused) {
                device.setPaused(!focused);
                if (!focused) input.releaseAll();
            };
        }

        std::string scene = o.scene.empty() ? config.startScene : o.scene;
        if (std::string error = driver.started(engine, input, scene, tiltEmulated);
            !error.empty()) {
            std::fprintf(stderr, "overtake: %s\n", error.c_str());
            return 2;
        }
        if (!engine.hasScene(scene)) {
            std::string names;
            for (auto& n : engine.sceneNames()) names += (names.empty() ? "" : ", ") + n;
            std::fprintf(stderr, "overtake: unknown scene \"%s\" (scenes: %s)\n", scene.c_str(),
                         names.c_str());
            return 2;
        }
        engine.loadSceneNow(scene);

        const CanvasMapper toCanvas = [&window](Vec2 p) { return window->toCanvas(p.x, p.y); };
        int exitCode = 0;
        long lastFrame = 0;
        double lastFrameStart = realSeconds();
        bool screenshotTried = false;  // a failed screenshot is reported once, not retried
        BenchmarkRecorder bench;
        const double benchStart = realSeconds();
        for (long frame = 1;; ++frame) {
            if (o.frames && frame > *o.frames) break;
            if (o.seconds && engine.time().unscaledTime + 1e-9 >= *o.seconds) break;
            if (g_quit || (window && window->quitRequested())) break;
            if (window && !o.headless) {
                window->pumpEvents([&](const SDL_Event& ev) {
                    applySdlEvent(input, ev, toCanvas);
                    if (ev.type == SDL_TEXTINPUT && driver.textTyped(frame, ev.text.text))
                        ui.textInput(ev.text.text);
                    if (ev.type == SDL_KEYDOWN && ev.key.keysym.scancode == SDL_SCANCODE_F11)
                        saveDisplayMode(dataDir, window->fullscreen());
                });
            }
            if (driver.holding()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
                --frame;  // the same frame, once the hold is over
                continue;
            }
            // The frame's cost counts the script and the recorder with the step; the autopilot
            // stands in for the player and is left out.
            double frameStart = realSeconds();
            uint64_t allocsBefore = threadAllocations();
            float dt = o.dt;
            if (!o.headless) {
                double now = realSeconds();
                dt = static_cast<float>(now - lastFrameStart);
                lastFrameStart = now;
            }
            // The script's (or the replay's) events of this frame, before it runs.
            if (std::string error = driver.beforeFrame(engine, frame, dt); !error.empty()) {
                std::fprintf(stderr, "overtake: %s\n", error.c_str());
                exitCode = 2;
                break;
            }
            if (config.beforeFrame) {
                const double pilotStart = realSeconds();
                const uint64_t pilotAllocs = threadAllocations();
                config.beforeFrame(engine);
                frameStart += realSeconds() - pilotStart;
                allocsBefore += threadAllocations() - pilotAllocs;
            }
            engine.step(dt);
            // Without a renderer nothing draws the frame's canvas: clear it as the renderer
            // does, or a headless run keeps every frame's drawing (3 KB a frame in a ride).
            if (!renderer) Canvas2D::current().clear();
            lastFrame = frame;
            if (int code = driver.afterFrame(engine, frame)) exitCode = code;
            bool last = (o.frames && frame == *o.frames) || g_quit;
            if (last && !o.screenshotFile.empty() && renderer) {
                screenshotTried = true;
                if (!renderer->screenshot(o.screenshotFile)) exitCode = 1;
            }
            if (window) window->swap();
            if (o.progress) {
                // After the saved data's commit and the picture's swap; straight to the
                // descriptor, so the line is out before the next frame begins.
                char line[32];
                int n = std::snprintf(line, sizeof line, "frame %ld\n", frame);
                if (::write(STDOUT_FILENO, line, static_cast<size_t>(n)) != n) exitCode = 1;
            }
            if (o.benchmark)
                bench.frame((realSeconds() - frameStart) * 1000.0, engine.profile(),
                            threadAllocations() - allocsBefore);
            if (exitCode) break;
        }
        if (o.benchmark && !bench.report(engine.activeSceneName(), engine.time().unscaledTime,
                                         realSeconds() - benchStart, o.headless, o.benchmarkCsv))
            exitCode = 1;
        if (!o.screenshotFile.empty() && renderer && !screenshotTried &&
            !renderer->screenshot(o.screenshotFile))
            exitCode = 1;
        if (!o.dumpFile.empty() && !writeFile(o.dumpFile, dumpJson())) {
            std::fprintf(stderr, "overtake: cannot write the dump to %s\n", o.dumpFile.c_str());
            exitCode = 1;
        }
        if (int code = driver.finish(engine, lastFrame)) exitCode = code;
        prefs().commit();
        g_renderer = nullptr;
        renderer.reset();
        if (!o.headless) closeSdlGameController();
        return exitCode;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "overtake: %s\n", e.what());
        return 1;
    }
}

}  // namespace ot
