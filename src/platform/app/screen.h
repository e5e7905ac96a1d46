// The screen as the game sees it: the device's size, the resolution the game asks for and the
// graphics quality level.
//
// Design decisions:
// - The game asks for its resolution (the main menu wants 1280 x 720, full screen) but on a
//   desktop the player's window mode wins: the request is remembered and handed to whoever
//   drives the window (the app sets a handler), which keeps the 1280 x 720 logical canvas.
// - width() and height() are the device's size until the game has asked for a resolution,
//   then the size it asked for, as a phone would report after the change. Headless runs and
//   tests see a 1920 x 1080 device unless the app tells otherwise.
// - Quality levels run from 0 ("Low") to 5 ("High"); the renderer may read the level each
//   frame. A change is remembered even with no handler. qualityNames() is the one table of
//   their names that every screen shows.
// - The frame rate the game asks for is read by the app's frame loop each frame.
#pragma once

#include <array>
#include <functional>
#include <string_view>

namespace ot {

class Screen {
  public:
    static constexpr int kQualityLevelCount = 6;
    // Names of the quality levels 0 .. 5, for option lists.
    static const std::array<std::string_view, kQualityLevelCount>& qualityNames();

    // Current screen size in pixels.
    static int width();
    static int height();
    static bool fullScreen();
    // Asks for a resolution; the handler (if any) applies it.
    static void setResolution(int width, int height, bool fullScreen);

    // Asks for the size of the game's window when it is not full screen (a settings
    // choice); the handler (if any) applies it.
    static void setWindowSize(int width, int height);

    // 0 .. kQualityLevelCount - 1.
    static int qualityLevel();
    // Sets the level (clamped to the valid range). applyExpensiveChanges: whether changes
    // that cost a hitch (anti-aliasing, shadow maps) may be applied now.
    static void setQualityLevel(int level, bool applyExpensiveChanges = true);

    // Frames per second the game asks for: 0 the display's rate (the default), a positive
    // number that many, less than 0 no limit.
    static int targetFrameRate();
    static void setTargetFrameRate(int framesPerSecond);

    // --- the app's side --------------------------------------------------------------------
    // The device's size, before the game changes anything (the app sets it at start).
    static void setDeviceSize(int width, int height);
    struct Handler {
        std::function<void(int width, int height, bool fullScreen)> resolution;
        std::function<void(int level, bool applyExpensiveChanges)> quality;
        std::function<void(int width, int height)> windowSize;
    };
    static void setHandler(Handler handler);
    // Back to a fresh 1920 x 1080 device with no request, quality 0 and the display's frame
    // rate (tests).
    static void reset();
};

}  // namespace ot
