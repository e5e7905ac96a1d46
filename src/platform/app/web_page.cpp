/*
 * Turns the canvas's size on the page into a drawable size by plain arithmetic, and in the browser
 * build hands each web:: call straight to the page's script, keeping no state here.
 */
#include "platform/app/web_page.h"

#include <algorithm>
#include <cmath>

namespace ot {

CanvasPixels canvasPixels(double cssWidth, double cssHeight, double pixelRatio) {
    // Written as negated tests so that NaN also ends here, as 1 x 1.
    if (!(cssWidth > 0) || !(cssHeight > 0)) return {};
    // A NaN or infinite ratio counts as 1; zero or less clamps to 0, which the next line makes 1.
    double ratio = std::clamp(std::isfinite(pixelRatio) ? pixelRatio : 1.0, 0.0, kMaxPixelRatio);
    if (ratio <= 0) ratio = 1.0;
    double w = cssWidth * ratio, h = cssHeight * ratio;
    if (w * h > kMaxCanvasPixels) {
        // The root spreads the cut over both sides: 1920 x 1080 at ratio 2 is 3840 x 2160, four
        // times the cap, so each side halves.
        const double shrink = std::sqrt(kMaxCanvasPixels / (w * h));
        w *= shrink;
        h *= shrink;
    }
    return {std::max(1, static_cast<int>(std::lround(w))),
            std::max(1, static_cast<int>(std::lround(h)))};
}

}  // namespace ot

#ifdef __EMSCRIPTEN__

// Defined in web/overtake.js.
extern "C" {
// C linkage keeps these names unmangled, so the linker can match them to the script's functions.
void ot_js_mount_store(const char* dir);
void ot_js_sync_store_if_changed();
void ot_js_console_line(int level, const char* text);
int ot_js_screen_angle();
void ot_js_mark_frame(const char* what);
int ot_js_open_in_new_tab(const char* uri);
int ot_js_sound_running();
}

namespace ot::web {

void mountStore(const char* dir) {
    ot_js_mount_store(dir);
}
void syncStoreIfChanged() {
    ot_js_sync_store_if_changed();
}
void consoleLine(int level, const char* text) {
    ot_js_console_line(level, text);
}
int screenAngle() {
    return ot_js_screen_angle();
}
void markFrame(const char* what) {
    ot_js_mark_frame(what);
}
bool soundRunning() {
    return ot_js_sound_running() != 0;
}
bool openInNewTab(const char* uri) {
    return ot_js_open_in_new_tab(uri) != 0;
}

}  // namespace ot::web

#endif  // __EMSCRIPTEN__
