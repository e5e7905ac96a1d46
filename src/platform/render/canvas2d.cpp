/*
 * Records draw commands in order, with the characters of all texts in one shared buffer, and
 * measures text from font metrics. The canvas size is one value for the whole process, which fitTo
 * sets and every canvas shares.
 */
#include "platform/render/canvas2d.h"

#include <algorithm>

#include "platform/render/font.h"

namespace ot {
namespace {
Vec2 g_canvasSize{Canvas2D::kWidth, Canvas2D::kHeight};
}  // namespace

float Canvas2D::width() {
    return g_canvasSize.x;
}
float Canvas2D::height() {
    return g_canvasSize.y;
}

void Canvas2D::fitTo(int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return;
    const float w = static_cast<float>(pixelWidth), h = static_cast<float>(pixelHeight);
    // Compares the two shapes by cross-multiplying. 1280 x 800 pixels give 921600 against 1024000,
    // so the height grows to 1280 * 800 / 1280 = 800.
    if (w * kHeight >= h * kWidth)
        g_canvasSize = {kHeight * w / h, kHeight};  // wider than 16:9: the width grows
    else
        g_canvasSize = {kWidth, kWidth * h / w};  // taller: the height grows
}

void Canvas2D::clear() {
    commands_.clear();
    text_.clear();
}

void Canvas2D::rect(Rect r, Vec4 color, float radius) {
    Command c{Command::Rect, r, color};
    c.radius = radius;
    commands_.push_back(c);
}

void Canvas2D::icon(Rect r, Icon icon, Vec4 color) {
    Command c{Command::Icon, r, color};
    c.icon = icon;
    commands_.push_back(c);
}

void Canvas2D::text(Rect box, std::string_view s, float fontSize, Vec4 color, HAlign h, VAlign v,
                    bool bold) {
    Command c{Command::Text, box, color};
    // An offset stays valid when the buffer moves as it grows, which a pointer or view would not.
    // It must be taken before the append.
    c.textOffset = static_cast<uint32_t>(text_.size());
    c.textLength = static_cast<uint32_t>(s.size());
    c.fontSize = fontSize;
    c.halign = h;
    c.valign = v;
    c.bold = bold;
    text_.append(s);
    commands_.push_back(c);
}

void Canvas2D::shadowedText(Rect box, std::string_view s, float fontSize, Vec4 color,
                            float shadowAlpha, float offset, HAlign h, VAlign v, bool bold) {
    text(box, s, fontSize, color, h, v, bold);
    // text() has just pushed its command, so the last one is this text's.
    commands_.back().shadowAlpha = shadowAlpha;
    commands_.back().shadowOffset = offset;
}

void Canvas2D::pushClip(Rect r) {
    commands_.push_back(Command{Command::ClipPush, r, {}});
}
void Canvas2D::popClip() {
    commands_.push_back(Command{Command::ClipPop, {}, {}});
}

Canvas2D& Canvas2D::current() {
    static Canvas2D canvas;
    return canvas;
}

}  // namespace ot

namespace ot {

Vec2 measureText(std::string_view text, float fontSize, bool bold) {
    const Font& font = Font::get(bold);
    float width = 0;
    int lines = 1;
    size_t start = 0;
    // A newline at the end counts as one more, empty line: "a\n" measures two lines.
    for (;;) {
        size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        width = std::max(width, font.lineWidth(line));
        if (end == std::string_view::npos) break;
        ++lines;
        start = end + 1;
    }
    // The first line takes the full line height and each further one adds the line spacing, in ems
    // until scaled by the font size.
    float height = font.lineHeight() + (lines - 1) * font.lineSpacing();
    return {width * fontSize, height * fontSize};
}

}  // namespace ot
