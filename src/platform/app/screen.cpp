/*
 * Keeps the game's screen requests in one shared state and passes them to the handler functions
 * the app has set. The setters for resolution and quality store first and call second, so a
 * handler that reads Screen sees the new values.
 */
#include "platform/app/screen.h"

#include <algorithm>

namespace ot {
namespace {

struct ScreenState {
    int deviceWidth = 1920, deviceHeight = 1080;
    int width = 1920, height = 1080;
    bool fullScreen = true;
    int quality = 0;
    int targetFrameRate = 0;
    Screen::Handler handler;
};

// Built on first use, so it does not depend on the start-up order of other files.
ScreenState& state() {
    static ScreenState s;
    return s;
}

}  // namespace

const std::array<std::string_view, Screen::kQualityLevelCount>& Screen::qualityNames() {
    static const std::array<std::string_view, kQualityLevelCount> names{
        "Low", "Low+", "Medium-", "Medium", "Medium+", "High"};
    return names;
}

int Screen::width() {
    return state().width;
}
int Screen::height() {
    return state().height;
}
bool Screen::fullScreen() {
    return state().fullScreen;
}

void Screen::setResolution(int width, int height, bool fullScreen) {
    ScreenState& s = state();
    s.width = width;
    s.height = height;
    s.fullScreen = fullScreen;
    if (s.handler.resolution) s.handler.resolution(width, height, fullScreen);
}

void Screen::setWindowSize(int width, int height) {
    // Nothing is stored, so width() and height() stay as they were and the request is lost without
    // a handler.
    if (const auto& apply = state().handler.windowSize) apply(width, height);
}

int Screen::qualityLevel() {
    return state().quality;
}

void Screen::setQualityLevel(int level, bool applyExpensiveChanges) {
    ScreenState& s = state();
    // A level of 9 becomes 5 and -1 becomes 0; the handler gets the clamped level.
    s.quality = std::clamp(level, 0, kQualityLevelCount - 1);
    if (s.handler.quality) s.handler.quality(s.quality, applyExpensiveChanges);
}

int Screen::targetFrameRate() {
    return state().targetFrameRate;
}

void Screen::setTargetFrameRate(int framesPerSecond) {
    state().targetFrameRate = framesPerSecond;
}

void Screen::setDeviceSize(int width, int height) {
    ScreenState& s = state();
    // Overwrites an earlier resolution request too.
    s.deviceWidth = s.width = width;
    s.deviceHeight = s.height = height;
}

void Screen::setHandler(Handler handler) {
    state().handler = std::move(handler);
}

void Screen::reset() {
    // Drops the handler as well.
    state() = ScreenState{};
}

}  // namespace ot
