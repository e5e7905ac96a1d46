#include "platform/render/window.h"

#include <SDL.h>

#include <algorithm>
#include <string_view>

#include "platform/base/log.h"
#include "platform/render/gl.h"
#include "platform/render/raster_threads.h"

namespace ot {

namespace {

struct ContextKind {
    int profile, major, minor;
    const char* name;
};
constexpr ContextKind kContextKinds[] = {
    {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, "OpenGL 3.3 core"},
    {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, "OpenGL ES 3.0"},
};

void setAttributes(const ContextKind& kind) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kind.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kind.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kind.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

}  // namespace

std::unique_ptr<Window> Window::create(const WindowOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logError(std::string("window: cannot start SDL video: ") + SDL_GetError());
        return nullptr;
    }
    // Video and the GL library stay loaded for the whole process once a window has opened:
    // unloading the GL driver between windows gains nothing and leaves the driver's own
    // allocations orphaned, which the leak checker rightly reports.
    static const bool kKeptLoaded = [] {
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        SDL_GL_LoadLibrary(nullptr);
        return true;
    }();
    (void)kKeptLoaded;
    std::unique_ptr<Window> w(new Window());
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    std::string failures;
    for (const ContextKind& kind : kContextKinds) {
        setAttributes(kind);
        w->window_ =
            SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(1, options.width), std::max(1, options.height), flags);
        if (!w->window_) {
            failures += std::string(kind.name) + ": window: " + SDL_GetError() + "; ";
            continue;
        }
        w->context_ = SDL_GL_CreateContext(w->window_);
        if (w->context_) {
            w->gles_ = kind.profile == SDL_GL_CONTEXT_PROFILE_ES;
            break;
        }
        failures += std::string(kind.name) + ": " + SDL_GetError() + "; ";
        SDL_DestroyWindow(w->window_);
        w->window_ = nullptr;
    }
    if (!w->context_) {
        logError("window: no OpenGL context (" + failures + "video driver " +
                 (SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none") + ")");
        return nullptr;  // the destructor quits the video subsystem
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    const char* missing = nullptr;
    if (!gl::loadFunctions(&missing)) {
        logError(std::string("window: the GL driver lacks ") + missing);
        return nullptr;
    }
    // The software rasteriser's threads, each on a core of its own (see raster_threads.h).
    if (int placed = spreadRasterThreads(); placed > 0)
        logInfo("window: the software rasteriser's " + std::to_string(placed) +
                " threads keep to a core each");
    if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync)
        logInfo(std::string("window: no vsync: ") + SDL_GetError());
    w->fullscreen_ = options.fullscreen;
    const char* driver = SDL_GetCurrentVideoDriver();
    w->offscreen_ = driver && std::string_view(driver) == "offscreen";
    w->focused_ = true;
    auto str = [](GLenum e) {
        const GLubyte* s = gl::glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    const std::string rendererName = str(GL_RENDERER);
    w->software_ = rendererName.find("llvmpipe") != std::string::npos ||
                   rendererName.find("softpipe") != std::string::npos;
    w->glDescription_ = rendererName + " | " + str(GL_VERSION);
    w->refreshSize();
    logInfo("window: " + std::to_string(w->drawableW_) + "x" + std::to_string(w->drawableH_) +
            " on " + SDL_GetCurrentVideoDriver() + ", " + w->glDescription_);
    return w;
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::refreshSize() {
    SDL_GetWindowSize(window_, &windowW_, &windowH_);
    SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
}

void Window::pumpEvents(const std::function<void(const SDL_Event&)>& handler) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            quitRequested_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                refreshSize();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
                if (focused_) {
                    focused_ = false;
                    if (onFocusChanged) onFocusChanged(false);
                }
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
                if (!focused_) {
                    focused_ = true;
                    if (onFocusChanged) onFocusChanged(true);
                }
                break;
            default:
                break;
            }
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) setFullscreen(!fullscreen_);
            break;
        default:
            break;
        }
        if (handler) handler(e);
    }
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
    // An offscreen surface's swap shows nothing, so the driver never closes the frame: its
    // commands pile up (a frame's worth of memory every frame) until something reads the
    // picture and waits for all of them at once. Finishing here ends each frame as a
    // display's swap does, unless a renderer already keeps one frame in flight (it then
    // overlaps drawing one frame with preparing the next).
    if (offscreen_ && !framesPaced_) gl::glFinish();
}

void Window::setFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        logWarning(std::string("window: cannot change full screen: ") + SDL_GetError());
        return;
    }
    fullscreen_ = on;
    refreshSize();
}

PixelRect Window::canvasViewport() const {
    float scale = std::min(drawableW_ / Canvas2D::kWidth, drawableH_ / Canvas2D::kHeight);
    PixelRect r;
    r.w = std::max(1, static_cast<int>(Canvas2D::kWidth * scale + 0.5f));
    r.h = std::max(1, static_cast<int>(Canvas2D::kHeight * scale + 0.5f));
    r.x = (drawableW_ - r.w) / 2;
    r.y = (drawableH_ - r.h) / 2;
    return r;
}

Vec2 Window::toCanvas(float windowX, float windowY) const {
    // Window points to drawable pixels, then into the canvas (y down on both).
    float sx = windowW_ > 0 ? static_cast<float>(drawableW_) / windowW_ : 1.0f;
    float sy = windowH_ > 0 ? static_cast<float>(drawableH_) / windowH_ : 1.0f;
    PixelRect v = canvasViewport();
    float px = windowX * sx - v.x;
    float py = windowY * sy - (drawableH_ - v.y - v.h);
    return {px * Canvas2D::kWidth / v.w, py * Canvas2D::kHeight / v.h};
}

}  // namespace ot
