#include "platform/app/app.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/app/benchmark.h"
#include "platform/app/dump.h"
#include "platform/app/frame_pacer.h"
#include "platform/app/screen.h"
#include "platform/app/screenshots.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_system.h"
#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/base/parse.h"
#include "platform/base/random.h"
#include "platform/input/input.h"
#include "platform/input/sdl_input.h"
#include "platform/input/tilt_emulator.h"
#include "platform/physics/physics.h"
#include "platform/prefs/pref_store.h"
#include "platform/prefs/prefs_command.h"
#include "platform/render/canvas2d.h"
#include "platform/render/render_quality.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene/engine.h"
#include "platform/toast/toast.h"
#include "platform/ui/ui_script.h"
#include "platform/ui/ui_system.h"

namespace ot {
namespace {

constexpr double kMinimizedFramesPerSecond = 10;
// The exit status of a run whose last changes could not be saved to any file.
constexpr int kExitNotSaved = 3;

Options g_options;
bool g_quit = false;
bool g_soundOutput = false;
Renderer* g_renderer = nullptr;

// Commits the saved data once at the end of every frame. When saving stops working the player
// is told on screen, once until it works again.
class PrefsCommit : public EngineSystem {
  public:
    void endFrame() override {
        const bool saved = prefs().commit();
        if (!saved && !told_)
            showToast("Your progress cannot be saved (" + prefs().saveError() + ")");
        told_ = !saved;
    }

  private:
    bool told_ = false;
};

// A file beside the saved data, opened without following a link planted in its place (ELOOP
// then): nothing the game writes there lands outside the data folder.
bool readBeside(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return true;
}
bool writeBeside(const std::string& path, const std::string& text) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    const bool whole = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && whole;
}

// The player's window (full screen or not, and the window's place and size) lives beside the
// saved data in display.json, not in the game's preference store, whose keys are the game's
// own. One function reads the file and one writes it.
struct DisplaySettings {
    bool fullscreen = true;
    std::optional<int> x, y;  // the window's corner, when it was ever placed
    int width = 1280, height = 720;
};

DisplaySettings loadDisplaySettings(const std::string& dataDir) {
    DisplaySettings d;
    const std::string path = dataDir + "/display.json";
    std::string in;
    if (!readBeside(path, in)) {
        if (errno == ELOOP)
            logWarning(path + " is a symbolic link, which the game never follows; playing full"
                              " screen");
        return d;
    }
    try {
        const nlohmann::json j = nlohmann::json::parse(in);
        if (!j.is_object()) throw std::runtime_error("not an object");
        d.fullscreen = j.value("fullscreen", true);
        // A size or place that is not a sensible number is left out, not trusted.
        auto number = [&j](const char* key, int lo, int hi) -> std::optional<int> {
            auto it = j.find(key);
            if (it == j.end() || !it->is_number_integer()) return std::nullopt;
            const long long v = it->get<long long>();
            if (v < lo || v > hi) return std::nullopt;
            return static_cast<int>(v);
        };
        constexpr int kFar = 1 << 16;  // screen points: beyond every desktop
        const auto w = number("width", 160, kFar), h = number("height", 90, kFar);
        if (w && h) {
            d.width = *w;
            d.height = *h;
        }
        d.x = number("x", -kFar, kFar);
        d.y = number("y", -kFar, kFar);
        if (!d.x || !d.y) d.x = d.y = std::nullopt;
    } catch (const std::exception&) {
        logWarning(path + " is not valid display settings; playing full screen");
        return DisplaySettings{};
    }
    return d;
}

void saveDisplaySettings(const std::string& dataDir, const DisplaySettings& d) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    nlohmann::json j{{"fullscreen", d.fullscreen}, {"width", d.width}, {"height", d.height}};
    if (d.x && d.y) {
        j["x"] = *d.x;
        j["y"] = *d.y;
    }
    if (!writeBeside(dataDir + "/display.json", j.dump()))
        logWarning("cannot save the window's settings to " + dataDir + "/display.json" +
                   (errno == ELOOP ? " (a symbolic link, which the game never follows)" : ""));
}

// What the window is now, to be remembered.
DisplaySettings displaySettingsOf(const Window& window) {
    const Window::Bounds b = window.windowedBounds();
    DisplaySettings d;
    d.fullscreen = window.fullscreen();
    d.width = b.width;
    d.height = b.height;
    if (window.windowedPlaced()) {
        d.x = b.x;
        d.y = b.y;
    }
    return d;
}

// F12: the frame as the player sees it, as a PNG in their pictures folder, and a toast that
// says where.
void saveScreenshot(Renderer& renderer, const std::string& dataDir) {
    const std::string folder = screenshotFolder(dataDir);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const double ms = wallClockMs();
    const auto seconds = static_cast<std::time_t>(ms / 1000.0);
    const std::string path =
        (std::filesystem::path(folder) /
         screenshotFileName(seconds, static_cast<int>(ms - static_cast<double>(seconds) * 1000.0)))
            .string();
    if (renderer.screenshot(path))
        showToast("Screenshot saved to " + path);
    else
        showToast("Could not save the screenshot to " + folder);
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

bool takeScreenshot(const std::string& path) {
    if (!g_renderer) {
        std::fprintf(stderr, "overtake: no picture to take a screenshot of\n");
        return false;
    }
    return g_renderer->screenshot(path);
}

int runApp(int argc, char** argv, const AppConfig& config) {
    // A standard stream the game was started without would be taken by the first file it
    // opens (the saved data's), and what it prints would land there: such a stream reads and
    // writes nothing instead.
    const bool stdoutClosed = fcntl(STDOUT_FILENO, F_GETFD) < 0;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && ::open("/dev/null", O_RDWR) != fd) return 1;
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
    if (o.version) {
        std::printf("overtake %.*s\n", static_cast<int>(kGameVersion.size()), kGameVersion.data());
        return 0;
    }
    if (o.progress && stdoutClosed) {
        std::fprintf(stderr, "overtake: --progress writes to standard output, which is closed\n");
        return 1;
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
    setLogVerbose(o.verbose);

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
            if (!o.headless) {
                const DisplaySettings d = loadDisplaySettings(dataDir);
                wo.fullscreen = !o.windowed && d.fullscreen;
                wo.width = d.width;
                wo.height = d.height;
                wo.x = d.x;
                wo.y = d.y;
            }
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
            // The game asks for 1280 x 720 full screen as a phone would; here the player's
            // window mode stands (the canvas takes the window's shape). A settings screen's
            // window size is the player's own choice, and applies; a quality level goes to the
            // renderer at once, mid-ride too.
            Window* shown = window.get();
            const bool software = window->softwareRasteriser();
            Screen::setHandler(
                {[](int, int, bool) {},
                 [&renderer, software](int level, bool) {
                     renderer->setQuality(renderQualityFor(level, software));
                 },
                 [shown](int width, int height) { shown->setWindowedSize(width, height); }});
            if (o.quality) Screen::setQualityLevel(*o.quality);
            renderer->setQuality(renderQualityFor(Screen::qualityLevel(), software));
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
                if (config.focusChanged) config.focusChanged(engine, focused);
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
        bool screenshotAsked = false;  // F12 this frame
        BenchmarkRecorder bench;
        const double benchStart = realSeconds();
        // A live game holds the frame rate the game asks for; benchmarks and headless runs
        // go as fast as they can.
        const bool paced = window && !o.headless && !o.benchmark;
        FramePacer pacer;
        int frameCap = 0, displayHz = 0;
        if (paced) {
            frameCap = Screen::targetFrameRate();
            window->setVsync(frameCap >= 0);
            displayHz = window->displayRefreshRate();
        }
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
                        saveDisplaySettings(dataDir, displaySettingsOf(*window));
                    if (ev.type == SDL_WINDOWEVENT) displayHz = window->displayRefreshRate();
                    if (ev.type == SDL_KEYDOWN && ev.key.keysym.scancode == SDL_SCANCODE_F12 &&
                        !ev.key.repeat)
                        screenshotAsked = true;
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
                std::fprintf(stderr, "overtake: %s\n", printable(error).c_str());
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
            if (screenshotAsked && renderer) saveScreenshot(*renderer, dataDir);
            screenshotAsked = false;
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
                if (::write(STDOUT_FILENO, line, static_cast<size_t>(n)) != n) {
                    std::fprintf(stderr,
                                 "overtake: cannot write the progress to standard output (%s)\n",
                                 std::strerror(errno));
                    exitCode = 1;
                }
            }
            if (paced) {
                if (const int cap = Screen::targetFrameRate(); cap != frameCap) {
                    frameCap = cap;
                    window->setVsync(cap >= 0);  // "unlimited" is unlimited with vsync too
                }
                // Nobody sees a minimised window's frames: a few a second keep it answering.
                pacer.setRate(window->minimized()
                                  ? kMinimizedFramesPerSecond
                                  : pacedRate(frameCap, displayHz, window->vsync()));
                pacer.wait();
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
        if (!o.dumpFile.empty() && !writeTextFile(o.dumpFile, dumpJson())) {
            std::fprintf(stderr, "overtake: cannot write the dump to %s\n", o.dumpFile.c_str());
            exitCode = 1;
        }
        // The window's place and size as the player left them (a --windowed run keeps the
        // full-screen choice it found).
        if (window && !o.headless) {
            DisplaySettings d = displaySettingsOf(*window);
            if (o.windowed && !window->fullscreen())
                d.fullscreen = loadDisplaySettings(dataDir).fullscreen;
            saveDisplaySettings(dataDir, d);
        }
        Screen::setHandler({});
        if (int code = driver.finish(engine, lastFrame)) exitCode = code;
        // Closed here, so that the exit status can say when the last changes found no file.
        if (!prefs().close()) {
            std::fprintf(stderr, "overtake: your progress could not be saved to %s (%s)\n",
                         prefs().filePath().c_str(), prefs().saveError().c_str());
            if (!exitCode) exitCode = kExitNotSaved;
        }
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
