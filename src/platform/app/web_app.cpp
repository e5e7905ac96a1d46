// The app in a browser (the WebAssembly build), in place of app.cpp: the same systems and
// content, driven by the browser one frame at a time.
//
// Design decisions:
// - The browser owns the loop: emscripten_set_main_loop calls frame() once per display
//   frame (requestAnimationFrame). Everything a frame needs lives in one WebRun on the heap,
//   made once; frame() keeps nothing on its stack between calls.
// - Saved data lives in an IndexedDB-backed folder. Its files are read into the page's
//   memory before the first frame (the browser answers asynchronously, so the first frames
//   only wait), and after every frame that changed a file the folder is written back, so a
//   closed tab loses at most that frame (web_page.h).
// - What the browser refuses until the player has touched the page (sound, full screen,
//   landscape lock, the motion sensors' permission) is asked for from the first tap, by the
//   page's own handlers (web/overtake.js).
// - The tilt is the device's motion sensor, turned into the game's reading for the screen's
//   orientation (device_tilt.h); a keyboard or gamepad still steers as on the desktop.
// - There is nothing to quit to: the garage hides its Quit button (platform_caps.h) and a
//   quit request is ignored.
#ifdef __EMSCRIPTEN__

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/app/app.h"
#include "platform/app/dump.h"
#include "platform/app/screen.h"
#include "platform/app/web_page.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_system.h"
#include "platform/base/assets.h"
#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/input/device_tilt.h"
#include "platform/input/input.h"
#include "platform/input/sdl_input.h"
#include "platform/physics/physics.h"
#include "platform/prefs/pref_store.h"
#include "platform/render/render_quality.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_system.h"

namespace ot {
namespace {

Options g_options;
bool g_soundOutput = false;
AppConfig g_config;
bool g_storeLoaded = false;

// The latest motion reading, written by the browser's devicemotion events between frames.
struct Motion {
    Vec3 accelerationIncludingGravity{0, 0, 0};
    bool seen = false;
} g_motion;

// Commits the saved data at the end of every frame; the page writes the folder back after it.
class PrefsCommit : public EngineSystem {
  public:
    void endFrame() override { prefs().commit(); }
};

// Everything the frames share, in the order it is made (as app.cpp makes it).
struct WebRun {
    Engine engine;
    Input input{engine};
    PhysicsWorld physics{engine};
    UiSystem ui{engine};
    AudioSystem audio{engine};
    AudioDevice device;
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    PrefsCommit commit;
    CanvasMapper toCanvas;
    double lastFrame = 0;
    int canvasW = 0, canvasH = 0;  // the drawable size last given to the window
    double cssW = 1, cssH = 1;     // the canvas's size on the page
    bool focused = true;
    bool soundAllowed = false;  // the page's audio context runs (after the first tap)
    bool markedGarage = false, markedRide = false;
};
WebRun* g_run = nullptr;

// The page's console has its own levels: 0 log, 1 warn, 2 error.
void sendLogToConsole(LogLevel level, std::string_view text) {
    if (level == LogLevel::Debug && !g_options.verbose) return;
    if (g_options.quiet && level == LogLevel::Info) return;
    const int console = level == LogLevel::Error ? 2 : level == LogLevel::Warning ? 1 : 0;
    web::consoleLine(console, std::string(text).c_str());
}

EM_BOOL onMotion(int, const EmscriptenDeviceMotionEvent* e, void*) {
    // Only the reading with gravity is used; supportedFields is not to be trusted here.
    g_motion.accelerationIncludingGravity = {static_cast<float>(e->accelerationIncludingGravityX),
                                             static_cast<float>(e->accelerationIncludingGravityY),
                                             static_cast<float>(e->accelerationIncludingGravityZ)};
    g_motion.seen = true;
    return EM_FALSE;
}

// The canvas's pixels follow the page's size and pixel ratio (capped, see web_page.h);
// checked every frame, applied only on a change.
void fitCanvas(WebRun& run) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    const CanvasPixels px = canvasPixels(cssW, cssH, emscripten_get_device_pixel_ratio());
    run.cssW = cssW > 0 ? cssW : 1;
    run.cssH = cssH > 0 ? cssH : 1;
    if (px.width == run.canvasW && px.height == run.canvasH) return;
    run.canvasW = px.width;
    run.canvasH = px.height;
    // The window is made without SDL's high-DPI flag, so its size is the canvas's pixels; the
    // page's style keeps the canvas's size on screen. SDL reports the change as a resize.
    SDL_SetWindowSize(run.window->sdlWindow(), px.width, px.height);
}

bool start() {
    const Options& o = g_options;
    std::string dataDir = o.dataDir.empty() ? std::string(web::kDataDir) : o.dataDir;
    prefs().open(dataDir);
    globalRandom().setSeed(o.seed.value_or(static_cast<unsigned long>(wallClockMs())));
    auto run = std::make_unique<WebRun>();
    run->engine.addSystem(&run->input);
    run->engine.addSystem(&run->physics);
    run->engine.addSystem(&run->ui);
    run->engine.addSystem(&run->audio);
    // The page's audio context starts suspended until the first tap; OpenAL plays into it
    // from the start and is heard from then on.
    if (run->device.open()) run->audio.attachDevice(&run->device);
    g_soundOutput = run->device.isOpen();
    if (g_config.registerContent) g_config.registerContent(run->engine);

    WindowOptions wo;
    wo.fullscreen = false;  // the page asks for full screen from a tap
    wo.resizable = false;   // the canvas's size is set here, from the page's
    wo.vsync = true;
    run->window = Window::create(wo);
    if (!run->window) {
        logError("cannot open the game's canvas (see above)");
        return false;
    }
    run->renderer = std::make_unique<Renderer>(run->engine, *run->window);
    // The page sets the canvas's size; the game's resolution and window-size requests have
    // nothing to change. A quality level goes to the renderer at once, as on the desktop.
    Renderer* renderer = run->renderer.get();
    const bool software = run->window->softwareRasteriser();
    Screen::setHandler({[](int, int, bool) {},
                        [renderer, software](int level, bool) {
                            renderer->setQuality(renderQualityFor(level, software));
                        },
                        {}});
    renderer->setQuality(renderQualityFor(Screen::qualityLevel(), software));
    run->engine.addSystem(&run->commit);
    Window* window = run->window.get();
    run->toCanvas = [window](Vec2 p) { return window->toCanvas(p.x, p.y); };
    // Until the first tap the browser keeps the sound stopped, and every sound started
    // meanwhile only earns a console warning: the device stays paused until then.
    run->device.setPaused(true);
    window->onFocusChanged = [r = run.get()](bool focused) {
        r->focused = focused;
        r->device.setPaused(!focused || !r->soundAllowed);
        if (!focused) r->input.releaseAll();
        // A tab left for another pauses the ride, as a window left on the desktop does.
        if (g_config.focusChanged) g_config.focusChanged(r->engine, focused);
    };
    emscripten_set_devicemotion_callback(nullptr, EM_FALSE, onMotion);

    std::string scene = o.scene.empty() ? g_config.startScene : o.scene;
    if (!run->engine.hasScene(scene)) {
        logError("unknown scene \"" + scene + "\"");
        return false;
    }
    run->engine.loadSceneNow(scene);
    fitCanvas(*run);
    run->lastFrame = realSeconds();
    g_run = run.release();  // lives as long as the page
    return true;
}

void frame() {
    if (!g_run) {
        if (!g_storeLoaded) return;  // the saved data is still on its way
        try {
            if (!start()) emscripten_cancel_main_loop();
        } catch (const std::exception& e) {
            logError(e.what());
            emscripten_cancel_main_loop();
        }
        return;
    }
    WebRun& run = *g_run;
    fitCanvas(run);
    run.window->pumpEvents([&run](const SDL_Event& ev) {
        applySdlEvent(run.input, ev, run.toCanvas);
        if (ev.type == SDL_TEXTINPUT) run.ui.textInput(ev.text.text);
    });
    if (!run.soundAllowed && web::soundRunning()) {
        run.soundAllowed = true;
        run.device.setPaused(!run.focused);
    }
    if (g_motion.seen)
        run.input.feedAcceleration(
            tiltFromDeviceMotion(g_motion.accelerationIncludingGravity, web::screenAngle()));
    if (g_config.beforeFrame) g_config.beforeFrame(run.engine);
    const double now = realSeconds();
    const float dt = static_cast<float>(now - run.lastFrame);
    run.lastFrame = now;
    run.engine.step(dt);
    run.window->swap();
    web::syncStoreIfChanged();
    // The page and its tests read when the first garage and ride frames were drawn.
    const std::string& scene = run.engine.activeSceneName();
    if (!run.markedGarage && scene == "Garage") {
        run.markedGarage = true;
        web::markFrame("garage");
    }
    if (!run.markedRide && scene.starts_with("Level")) {
        run.markedRide = true;
        web::markFrame("ride");
    }
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void ot_web_store_loaded() {
    g_storeLoaded = true;
}

// The page's automation: where a control is on the page, and the game's state, so a test in
// the browser taps what a player would tap and checks what was saved.

// JSON {"x","y","w","h"} in page pixels from the canvas's top-left corner, of the active
// object at `path`, or of row N of the open drop-down list for "#list/N"; "null" otherwise.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ot_web_locate(const char* path) {
    static std::string out;
    out = "null";
    if (!g_run || !path) return out.c_str();
    Rect r;
    const std::string_view p(path);
    if (p.starts_with("#list/")) {
        if (!g_run->ui.openDropdown()) return out.c_str();
        r = g_run->ui.listRowRect(std::atoi(path + 6));
    } else {
        SceneObject* o = g_run->engine.findByPath(p);
        if (!o || !o->activeInHierarchy()) return out.c_str();
        r = uiRectOf(*o);
    }
    // Canvas units to drawable pixels (the canvas is fitted inside, origin bottom-left), then
    // to page pixels.
    const Window& w = *g_run->window;
    const PixelRect v = w.canvasViewport();
    const double sx = v.w / double(Canvas2D::width()), sy = v.h / double(Canvas2D::height());
    const double top = w.drawableHeight() - v.y - v.h;
    const double toCssX = g_run->cssW / w.drawableWidth(),
                 toCssY = g_run->cssH / w.drawableHeight();
    out = nlohmann::json{{"x", (v.x + r.x * sx) * toCssX},
                         {"y", (top + r.y * sy) * toCssY},
                         {"w", r.w * sx * toCssX},
                         {"h", r.h * sy * toCssY}}
              .dump();
    return out.c_str();
}

// The running game as JSON, as the desktop's --dump writes it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ot_web_dump() {
    static std::string out;
    if (!g_run) return "null";
    out = dumpJson();
    return out.c_str();
}

const Options& appOptions() {
    return g_options;
}

bool soundOutputOpen() {
    return g_soundOutput;
}

void requestQuit() {
    logInfo("a page cannot quit; the game goes on");
}

int runApp(int argc, char** argv, const AppConfig& config) {
    setLogSink(sendLogToConsole);
    std::vector<std::string> args(argv + 1, argv + argc);
    OptionsResult parsed = parseOptions(args);
    if (!parsed.error.empty()) {
        logError("overtake: " + parsed.error);
        return 2;
    }
    g_options = parsed.options;
    g_config = config;
    setAssetsDir(std::string(web::kAssetsDir));
    web::mountStore(web::kDataDir);
    // Never returns: the browser calls frame() from now on, and main()'s stack is gone.
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}

}  // namespace ot

#endif  // __EMSCRIPTEN__
