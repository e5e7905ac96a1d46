// The page around the browser build: its saved-data folder, its console, its tabs, the
// screen's orientation and the canvas's size. The page's side is web/overtake.js.
//
// Design decisions:
// - The saved data is a folder in the page's memory backed by IndexedDB. mountStore() reads
//   it in (the browser answers later: ot_web_store_loaded() is called when it has); after
//   each frame syncStoreIfChanged() writes it back if a file in it changed, one write at a
//   time (a change during a write is written when that one ends). Leaving the page writes it
//   back too.
// - The canvas renders at the page's size times the device's pixel ratio, with the ratio
//   capped at kMaxPixelRatio and the pixels at kMaxCanvasPixels: a phone's 3x screen would
//   otherwise draw nine times the pixels of its page for little to see.
// - canvasPixels() builds on both targets, so the desktop suite checks it; the rest exists
//   only in the browser build.
#pragma once

namespace ot {

struct CanvasPixels {
    int width = 1, height = 1;
};

inline constexpr double kMaxPixelRatio = 2.0;
inline constexpr double kMaxCanvasPixels = 1920.0 * 1080.0;

// The drawable size for a canvas shown at cssWidth x cssHeight page pixels on a screen of
// `pixelRatio` device pixels per page pixel. At least 1 x 1; the aspect is kept.
CanvasPixels canvasPixels(double cssWidth, double cssHeight, double pixelRatio);

namespace web {

inline constexpr const char* kDataDir = "/save";
inline constexpr const char* kAssetsDir = "/assets";

// Mounts the IndexedDB-backed folder at `dir` and starts reading it in.
void mountStore(const char* dir);
// Writes the folder back if a file in it changed since the last write.
void syncStoreIfChanged();
// One line on the browser's console: level 0 info (console.log), 1 warning, 2 error.
void consoleLine(int level, const char* text);
// The screen's rotation from the device's natural orientation, degrees (0, 90, 180, 270).
int screenAngle();
// Records that the first frame of `what` ("garage", "ride") was drawn, for the page's tests.
void markFrame(const char* what);
// Whether the page's sound runs (browsers start it only from a tap or a key).
bool soundRunning();
// Opens `uri` (already checked) in a new tab; false when the browser blocked it.
bool openInNewTab(const char* uri);

}  // namespace web
}  // namespace ot
