// The game window: an SDL2 window with an OpenGL 3.3 core context (GLES 3.0 where that is
// all there is), the 1280 x 720 logical canvas fitted into it, and the event pump.
//
// Use:
//   auto window = Window::create(options);   // null, with the reason logged, on failure
//   Renderer renderer(engine, *window);       // see renderer.h
//   while (!window->quitRequested()) {
//       window->pumpEvents([&](const SDL_Event& e) { ... });  // input, UI
//       engine.step(dt);                      // the renderer draws in the render phase
//       window->swap();
//   }
//
// Design decisions:
// - The game lays out everything on a canvas of at least 1280 x 720 that takes the window's
//   shape (canvas2d.h): it fills the drawable area with no bars, and the 3D view widens or
//   heightens with it. `canvasViewport()` is that area in drawable pixels, `toCanvas()` maps
//   window coordinates (mouse, touch) onto the canvas.
// - Headless runs use SDL's `offscreen` video driver (SDL_VIDEODRIVER=offscreen): the same
//   code renders through EGL on Mesa with no display, and screenshots read the frame back.
// - F11 toggles full screen (desktop resolution, no mode change) inside pumpEvents; the
//   key is still forwarded so the app may remember the player's choice.
// - Focus loss and gain are reported through onFocusChanged, so the app can pause sound
//   and release held input while the player is elsewhere.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/render/canvas2d.h"

struct SDL_Window;
union SDL_Event;

namespace ot {

struct WindowOptions {
    std::string title = "Overtake";
    int width = 1280;  // window size when windowed, in screen points
    int height = 720;
    // Where the window's top-left corner goes when windowed, in screen points; unset, or off
    // every display, it is centred.
    std::optional<int> x, y;
    bool fullscreen = false;  // desktop full screen; --windowed clears it
    bool vsync = true;        // off for benchmarks
    bool resizable = true;
};

// A rectangle in drawable pixels, origin bottom-left (GL's convention).
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

class Window {
  public:
    // Opens the window and its GL context. Null on failure, after logging why (no video
    // driver, no GL 3.3 / GLES 3.0, a missing GL function).
    static std::unique_ptr<Window> create(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Polls every pending event. Quit, resize, focus and F11 are handled here first; then
    // each event goes to `handler` (may be empty).
    void pumpEvents(const std::function<void(const SDL_Event&)>& handler);
    // Presents the frame drawn since the last swap.
    void swap();

    bool quitRequested() const { return quitRequested_; }
    void requestQuit() { quitRequested_ = true; }

    bool fullscreen() const { return fullscreen_; }
    void setFullscreen(bool on);
    // The size of the window when it is not full screen, in screen points: applied now in a
    // window, on leaving full screen otherwise. Kept inside the display's usable area.
    void setWindowedSize(int width, int height);
    // Where the window is and how big, when not full screen (the last such place while it is
    // full screen), in screen points.
    struct Bounds {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Bounds windowedBounds() const { return windowed_; }
    // Whether windowedBounds() holds a place (else the window was only ever centred).
    bool windowedPlaced() const { return windowedPlaced_; }
    bool hasFocus() const { return focused_; }
    bool minimized() const;
    // Called with false when the window loses input focus (or is minimised), true when it
    // comes back.
    std::function<void(bool focused)> onFocusChanged;

    // Size of the GL drawable in pixels (differs from the window size on high-DPI screens).
    int drawableWidth() const { return drawableW_; }
    int drawableHeight() const { return drawableH_; }
    // Where the logical canvas lies in the drawable.
    PixelRect canvasViewport() const;
    // Canvas position of a point in window coordinates (SDL mouse and touch events).
    Vec2 toCanvas(float windowX, float windowY) const;

    // Asks the swap to wait for the display (or not). False when the driver refuses; the
    // app then holds the frame rate itself.
    bool setVsync(bool on);
    bool vsync() const { return vsync_; }
    // The refresh rate of the window's display in Hz, 0 when it does not say.
    int displayRefreshRate() const;

    // Set by the renderer while it limits the frames in flight itself (see swap()).
    void setFramesPaced(bool paced) { framesPaced_ = paced; }

    // True when the context is GLES (shaders get the ES header).
    bool isGLES() const { return gles_; }
    // True on a software rasteriser (Mesa's llvmpipe or softpipe): pixels cost CPU time.
    bool softwareRasteriser() const { return software_; }
    // "renderer | version" of the GL driver, for the log.
    const std::string& glDescription() const { return glDescription_; }
    SDL_Window* sdlWindow() const { return window_; }

  private:
    Window() = default;
    void refreshSize();
    void rememberWindowedBounds();  // after a move or resize while windowed

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool quitRequested_ = false;
    bool fullscreen_ = false;
    bool focused_ = true;
    bool gles_ = false;
    bool software_ = false;
    bool offscreen_ = false;  // SDL's offscreen driver: nothing is presented
    bool framesPaced_ = false;
    bool vsync_ = false;         // the swap waits for the display
    bool vsyncRefused_ = false;  // the driver said no once: not asked again
    int windowW_ = 0, windowH_ = 0;
    Bounds windowed_;              // the place to come back to from full screen
    bool windowedPlaced_ = false;  // windowed_ holds a position (else: centre on leaving)
    int drawableW_ = 0, drawableH_ = 0;
    std::string glDescription_;
};

}  // namespace ot
