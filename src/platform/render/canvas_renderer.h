// Draws a Canvas2D's commands with GL: rounded rectangles, the vector icons and text, as
// quads whose pixels evaluate a signed distance (a shape's edge, or a large glyph's from the
// font atlas), so every edge is smooth at any window size without multisampling.
//
// Design decisions:
// - One vertex buffer per frame and one draw per batch (a program and a clip region); what
//   overlaps is drawn in recording order (later commands paint over earlier ones), what does
//   not may share a draw with earlier quads of its kind.
// - Icons are composed of a few primitives (discs, rings, strokes, triangles, quads, a
//   star) in a unit square fitted into the command's rectangle; details take a darker (on
//   light colours) or lighter (on dark ones) shade of the icon's colour.
// - Text up to kMaxBakedEm screen pixels an em is drawn from glyphs rasterised at the
//   screen's size on first use (with their drop shadow beside the ink in the same texel),
//   its pen on a quarter of a screen pixel and its baseline on a whole one: a pixel costs
//   one texel and no edge. The cache starts over with the screen's size; once full in a
//   frame the rest of the text takes the atlas.
// - The cache is two textures, taken in turn frame by frame, so a new glyph never goes into
//   a texture the frame still being drawn reads: the software rasteriser would finish that
//   frame and this one's scene first (a 12 ms stall on two cores, every few frames while
//   the ride's figures change). A glyph goes into this frame's texture at once and into the
//   other one at the start of the next frame.
// - Colours are screen colours with straight alpha.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/render/canvas2d.h"
#include "platform/render/font.h"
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
    // Boxes (rectangles, discs, rings, strokes), text, polygons (triangles, quads), the flat
    // middles of large boxes, text over its own drop shadow (one quad a glyph for both: the
    // shadow costs no extra triangles and each pixel is blended once), text from the glyph
    // cache, and the star.
    enum Program {
        BoxProgram,
        TextProgram,
        PolygonProgram,
        FlatProgram,
        ShadowedTextProgram,
        BakedTextProgram,
        StarProgram,
        kPrograms
    };
    // Boxes at least this large (canvas pixels) draw their middle flat.
    static constexpr float kSplitArea = 1600;
    // A draw: one program, one clip, its quads in recording order. A quad joins the latest
    // batch of its program and clip unless something drawn after that batch (in a later
    // batch) overlaps it, so the order of every pair of overlapping quads is kept and the
    // frame takes a handful of draws instead of one per change of program.
    struct Batch {
        int program = 0;
        Rect clip;
        std::vector<Vertex> vertices;
        // What the batch covers: its quads' boxes, a text's glyphs joined in one box.
        std::vector<Rect> covers;
        int lastCommand = -1;
        size_t first = 0;  // into the frame's vertex buffer, once the frame is gathered
    };

    void shape(float x0, float y0, float x1, float y1, Vec4 color, Vec4 a, Vec4 b, Program program,
               float kind = 0);
    // One quad as it stands (shape() adds the margin for the smoothed edge).
    void quadOf(float x0, float y0, float x1, float y1, Vec4 color, Vec4 a, Vec4 b, Program program,
                float kind = 0);
    void roundRect(Rect r, Vec4 color, float radius, float outline = 0);
    void text(const Canvas2D::Command& c, std::string_view s);
    void icon(Rect r, Icon icon, Vec4 color);

    // Where a glyph at an em size (eighths of a screen pixel), pen phase (quarters) and
    // shadow offset (quarters, 0 none) lies in the glyph cache, rasterised on first use;
    // null when the cache has no room left. A slot of no width has nothing to draw.
    struct BakedSlot {
        int16_t x = 0, y = 0, w = 0, h = 0, left = 0, top = 0;
    };
    const BakedSlot* bakedSlot(const Font& font, const Glyph& g, bool bold, int em8, int phase4,
                               int shadow4);
    // Places a glyph of a text command from the cache; false when it must take the atlas.
    bool bakedGlyph(const Canvas2D::Command& c, const Font& font, const Glyph& g, float penX,
                    float baseline);
    // Puts a glyph's pixels (RG rows of slot.w) into its slot of a texture.
    void uploadGlyph(uint32_t texture, const BakedSlot& slot, const uint8_t* pixels);
    // Adds one quad (six vertices) to the batch it belongs in.
    void place(Program program, float x0, float y0, float x1, float y1, const Vertex (&v)[6],
               bool joinCover = false);

    bool ok_ = false;
    uint32_t programs_[kPrograms] = {};
    int uCanvas_[kPrograms] = {};
    int uPixel_[kPrograms] = {};
    int uAtlas_[kPrograms] = {};
    uint32_t vao_ = 0, vbo_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;  // kept across frames for their storage
    size_t batchCount_ = 0;       // in use this frame
    std::vector<Rect> clipStack_;
    Rect clip_;
    int command_ = 0;  // the command being drawn
    // Glyphs rasterised at the screen's size for text up to kMaxBakedEm screen pixels an
    // em: one texel a pixel, the shadow in the same texel, no edge to work out.
    static constexpr int kCacheSize = 1024;
    static constexpr float kMaxBakedEm = 100;
    uint32_t glyphTextures_[2] = {};
    int glyphCurrent_ = 0;  // the texture this frame draws from
    // Glyphs the other texture has yet to take, their pixels (RG rows) in glyphsBehindPixels_.
    struct GlyphBehind {
        BakedSlot slot;
        size_t offset;
    };
    std::vector<GlyphBehind> glyphsBehind_;
    std::vector<uint8_t> glyphsBehindPixels_;
    std::unordered_map<uint64_t, BakedSlot> baked_;
    BakedGlyph scratch_;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;  // packing the cache in shelves
    bool cacheFull_ = false;
    float bakedPixel_ = 0;  // the pixel size the cache holds
    int64_t frame_ = 0, lastReset_ = 0;
    float pixel_ = 1;  // canvas pixels per drawable pixel
};

}  // namespace ot
