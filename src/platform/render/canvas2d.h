// The 2D draw list of a frame: the UI and overlays record shapes and text here on the
// reference canvas (origin top-left, y down); the renderer draws them over the scene, scaled
// to the window. Recording allocates nothing in steady state.
//
// The canvas is 1280 x 720 on a 16:9 screen and takes the screen's shape elsewhere: it keeps
// at least 1280 x 720 and grows the other side (1280 x 800 on a 16:10 screen, 1680 x 720 on
// a 21:9 one), so it fills any screen with no bars, and UI anchored to an edge sits at that
// edge.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/math.h"

namespace ot {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// Built-in vector icons drawn by the renderer.
enum class Icon {
    None,
    Coin,
    Lock,
    Pause,
    Play,
    Gear,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    ArrowDown,
    Wheel,
    Horn,
    Check,
    Close,
    Clock,
    Heart,
    Star,
    Road,
    Bike,
    Ad
};

class Canvas2D {
  public:
    static constexpr float kWidth = 1280, kHeight = 720;  // the smallest canvas, 16:9

    // The canvas of the current screen, in reference pixels.
    static float width();
    static float height();
    // Shapes the canvas after a drawable of this many pixels (nothing for an empty one).
    static void fitTo(int pixelWidth, int pixelHeight);

    struct Command {
        enum Kind { Rect, Icon, Text, ClipPush, ClipPop } kind;
        ot::Rect rect;
        Vec4 color;
        float radius = 0;  // corner radius for rects
        ot::Icon icon = ot::Icon::None;
        uint32_t textOffset = 0, textLength = 0;  // into the text buffer
        float fontSize = 0;                       // pixels on the reference canvas
        HAlign halign = HAlign::Left;
        VAlign valign = VAlign::Middle;
        bool bold = false;
        // Text: a black drop shadow this opaque, this far right and down (0: none).
        float shadowAlpha = 0, shadowOffset = 0;
    };

    void clear();
    void rect(Rect r, Vec4 color, float radius = 0);
    void icon(Rect r, Icon icon, Vec4 color);
    void text(Rect box, std::string_view text, float fontSize, Vec4 color, HAlign h = HAlign::Left,
              VAlign v = VAlign::Middle, bool bold = false);
    // Text over a black drop shadow `offset` pixels right and down: the same picture as the
    // shadow's text and then the text, drawn at the cost of one.
    void shadowedText(Rect box, std::string_view text, float fontSize, Vec4 color,
                      float shadowAlpha, float offset, HAlign h = HAlign::Left,
                      VAlign v = VAlign::Middle, bool bold = false);
    void pushClip(Rect r);
    void popClip();

    const std::vector<Command>& commands() const { return commands_; }
    std::string_view textOf(const Command& c) const {
        return std::string_view(text_).substr(c.textOffset, c.textLength);
    }

    // The canvas of the current frame. The renderer draws it at the end of its render phase
    // and then clears it, so whatever is recorded after one frame's render (update, late
    // update of the next frame) shows in the next frame. A run without a renderer (headless)
    // must clear it once per frame itself.
    static Canvas2D& current();

  private:
    std::vector<Command> commands_;
    std::string text_;
};

// Width and height in reference pixels of a line of text at a font size (font metrics are
// available headless too). The font size is the em size; a line is about 1.16 ems tall.
// Text with newlines measures its widest line and all its lines.
Vec2 measureText(std::string_view text, float fontSize, bool bold = false);

}  // namespace ot
