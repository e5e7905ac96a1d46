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
#ifndef __EMSCRIPTEN__  // a browser gives WebGL2, which is GLES 3.0
    {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, "OpenGL 3.3 core"},
#endif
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

// Whether a good part of the rectangle (its title bar's corner region at least) lies on a
// display: a window restored onto a display since unplugged would be out of reach.
bool onSomeDisplay(int x, int y, int width, int height) {
    const SDL_Rect grip{x, y, std::min(width, 200), std::min(height, 60)};
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect bounds, overlap;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_IntersectRect(&grip, &bounds, &overlap) &&
            overlap.w * overlap.h * 2 >= grip.w * grip.h)
            return true;
    }
    return false;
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
    Uint32 flags = SDL_WINDOW_OPENGL;
#ifndef __EMSCRIPTEN__  // in a page the app sizes the canvas in pixels itself
    flags |= SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Windowed: where the player left it, when that is still on a display. Full screen: on
    // the display itself, so that with no window manager to move it (none honours the
    // full-screen request then) the window is still where the game draws and is clicked.
    const int width = std::max(1, options.width), height = std::max(1, options.height);
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w0 = width, h0 = height;
    w->windowed_ = {0, 0, width, height};
    if (options.x && options.y && onSomeDisplay(*options.x, *options.y, width, height)) {
        w->windowed_.x = *options.x;
        w->windowed_.y = *options.y;
        w->windowedPlaced_ = true;
        x = *options.x;
        y = *options.y;
    }
    // Full screen on the display the window was last on.
    int screen = 0;
    for (int i = 0, n = SDL_GetNumVideoDisplays(); w->windowedPlaced_ && i < n; ++i) {
        SDL_Rect bounds;
        const SDL_Point corner{w->windowed_.x, w->windowed_.y};
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&corner, &bounds)) screen = i;
    }
    SDL_Rect display;
    if (options.fullscreen && SDL_GetDisplayBounds(screen, &display) == 0) {
        x = display.x;
        y = display.y;
        w0 = display.w;
        h0 = display.h;
    }
    std::string failures;
    for (const ContextKind& kind : kContextKinds) {
        setAttributes(kind);
        w->window_ = SDL_CreateWindow(options.title.c_str(), x, y, w0, h0, flags);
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
    w->setVsync(options.vsync);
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
    Canvas2D::fitTo(static_cast<int>(Canvas2D::kWidth), static_cast<int>(Canvas2D::kHeight));
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::refreshSize() {
    SDL_GetWindowSize(window_, &windowW_, &windowH_);
    SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
    Canvas2D::fitTo(drawableW_, drawableH_);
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
                rememberWindowedBounds();
                break;
            case SDL_WINDOWEVENT_MOVED:
                rememberWindowedBounds();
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

bool Window::setVsync(bool on) {
    if (on && vsyncRefused_) return false;
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) {
        if (on) {
            logInfo(std::string("window: no vsync: ") + SDL_GetError() +
                    "; the game holds the frame rate itself");
            vsyncRefused_ = true;
        }
        vsync_ = false;
        return !on;
    }
    vsync_ = on;
    return true;
}

void Window::setWindowedSize(int width, int height) {
    SDL_Rect usable;
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        width = std::min(width, usable.w);
        height = std::min(height, usable.h);
    }
    width = std::max(1, width);
    height = std::max(1, height);
    windowed_.width = width;
    windowed_.height = height;
    if (fullscreen_) return;  // taken on leaving full screen
    SDL_SetWindowSize(window_, width, height);
    refreshSize();
}

void Window::rememberWindowedBounds() {
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if (fullscreen_ ||
        (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)))
        return;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
    windowedPlaced_ = true;
}

bool Window::minimized() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
}

int Window::displayRefreshRate() const {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate;
}

void Window::setFullscreen(bool on) {
    if (on == fullscreen_) return;
    if (on) {
        // Covers the display first: with no window manager nothing else moves the window,
        // and a window left where it was would show the game cut off and take clicks
        // where they do not land. Under a window manager the full-screen state rules anyway.
        rememberWindowedBounds();
        SDL_Rect display;
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) == 0) {
            SDL_SetWindowPosition(window_, display.x, display.y);
            SDL_SetWindowSize(window_, display.w, display.h);
        }
    }
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        logWarning(std::string("window: cannot change full screen: ") + SDL_GetError());
        return;
    }
    fullscreen_ = on;
    if (!on) {
        // Back to the windowed place (the one opened with, when the game started full screen).
        SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
        if (windowedPlaced_)
            SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        else
            SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    refreshSize();
}

// The canvas takes the drawable's shape (Canvas2D::fitTo), so it covers all of it.
PixelRect Window::canvasViewport() const {
    return PixelRect{0, 0, std::max(1, drawableW_), std::max(1, drawableH_)};
}

Vec2 Window::toCanvas(float windowX, float windowY) const {
    // Window points to drawable pixels, then into the canvas (y down on both).
    float sx = windowW_ > 0 ? static_cast<float>(drawableW_) / windowW_ : 1.0f;
    float sy = windowH_ > 0 ? static_cast<float>(drawableH_) / windowH_ : 1.0f;
    PixelRect v = canvasViewport();
    float px = windowX * sx - v.x;
    float py = windowY * sy - (drawableH_ - v.y - v.h);
    return {px * Canvas2D::width() / v.w, py * Canvas2D::height() / v.h};
}

}  // namespace ot
