// Draws a Canvas2D's commands with GL: rounded rectangles, the vector icons and text, all as
// quads whose pixels evaluate a signed distance (a shape's edge, or a glyph's from the font
// atlas), so every edge is smooth at any window size without multisampling.
//
// Design decisions:
// - One vertex buffer per frame and one draw per clip region; recording order is drawing
//   order (later commands paint over earlier ones).
// - Icons are composed of a few primitives (discs, rings, segments, triangles, quads, a
//   star) in a unit square fitted into the command's rectangle; details take a darker (on
//   light colours) or lighter (on dark ones) shade of the icon's colour.
// - Colours are screen colours with straight alpha.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/canvas2d.h"
#include "platform/render/window.h"

namespace ot {

class CanvasRenderer {
  public:
    explicit CanvasRenderer(bool gles);
    ~CanvasRenderer();
    CanvasRenderer(const CanvasRenderer&) = delete;
    CanvasRenderer& operator=(const CanvasRenderer&) = delete;

    bool ok() const { return program_ != 0; }
    // Draws the canvas over `viewport` (drawable pixels), text from the font atlas texture.
    void draw(const Canvas2D& canvas, PixelRect viewport, uint32_t atlasTexture);
    // Quads drawn by the last draw (for the stats).
    size_t lastQuadCount() const { return vertices_.size() / 6; }

  private:
    struct Vertex {
        Vec2 pos;    // canvas pixels
        Vec4 color;  // straight alpha
        Vec4 a;      // shape data (text: atlas uv)
        Vec4 b;
        float kind;
    };
    struct Batch {
        size_t first = 0, count = 0;
        Rect clip;
    };
    enum Kind { RoundRect = 0, Text = 1, Segment = 2, Disc = 3, Triangle = 4, Star = 5, Quad = 6 };

    void shape(float x0, float y0, float x1, float y1, Vec4 color, Vec4 a, Vec4 b, Kind kind);
    void roundRect(Rect r, Vec4 color, float radius, float outline = 0);
    void text(const Canvas2D::Command& c, std::string_view s);
    void icon(Rect r, Icon icon, Vec4 color);
    void flushBatch(const Rect& clip);

    uint32_t program_ = 0, vao_ = 0, vbo_ = 0;
    size_t vboCapacity_ = 0;
    int uViewport_ = -1, uAtlas_ = -1;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    std::vector<Rect> clipStack_;
    size_t batchStart_ = 0;
};

}  // namespace ot
