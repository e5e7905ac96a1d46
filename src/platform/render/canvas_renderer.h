// Draws a Canvas2D's commands with GL: rounded rectangles, the vector icons and text, all as
// quads whose pixels evaluate a signed distance (a shape's edge, or a glyph's from the font
// atlas), so every edge is smooth at any window size without multisampling.
//
// Design decisions:
// - One vertex buffer per frame and one draw per run of commands sharing a program and a
//   clip region; recording order is drawing order (later commands paint over earlier ones).
// - Icons are composed of a few primitives (discs, rings, strokes, triangles, quads, a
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

    bool ok() const { return ok_; }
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
    // Boxes (rectangles, discs, rings, strokes), text, polygons (triangles, quads, the star),
    // and the flat middles of large boxes.
    enum Program { BoxProgram, TextProgram, PolygonProgram, FlatProgram, kPrograms };
    // Boxes at least this large (canvas pixels) draw their middle flat.
    static constexpr float kSplitArea = 1600;
    struct Batch {
        size_t first = 0, count = 0;
        Rect clip;
        int program = 0;
    };

    void shape(float x0, float y0, float x1, float y1, Vec4 color, Vec4 a, Vec4 b, Program program,
               float kind = 0);
    // One quad as it stands (shape() adds the margin for the smoothed edge).
    void quadOf(float x0, float y0, float x1, float y1, Vec4 color, Vec4 a, Vec4 b, Program program,
                float kind = 0);
    void roundRect(Rect r, Vec4 color, float radius, float outline = 0);
    void text(const Canvas2D::Command& c, std::string_view s);
    void icon(Rect r, Icon icon, Vec4 color);
    // Closes the run of vertices drawn with the current program and clip.
    void flushBatch();

    bool ok_ = false;
    uint32_t programs_[kPrograms] = {};
    int uCanvas_[kPrograms] = {-1, -1, -1, -1};
    int uAtlas_ = -1;
    uint32_t vao_ = 0, vbo_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    std::vector<Rect> clipStack_;
    Rect clip_;
    Program program_ = BoxProgram;
    size_t batchStart_ = 0;
    float pixel_ = 1;  // canvas pixels per drawable pixel
};

}  // namespace ot
