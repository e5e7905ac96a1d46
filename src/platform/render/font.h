// The game's two faces, DejaVu Sans and DejaVu Sans Bold: metrics for laying out text
// (available headless, no GL needed) and a signed-distance glyph atlas the renderer uploads
// once and draws at any size, on the canvas and in the world.
//
// Design decisions:
// - Sizes are em sizes: a font size of 32 means 32 reference pixels per em, so a capital
//   letter is about 0.73 x 32 tall. Metrics below are in ems.
// - Text is UTF-8. The atlas holds ASCII, Latin-1 and the few symbols the game's texts use;
//   any other character draws as '?'.
// - The font files are read from DejaVu's system folder (fonts-dejavu-core), else from
//   assets/fonts/. Without them text still lays out with rough fixed metrics and draws
//   nothing, after one log line.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace ot {

struct Glyph {
    uint32_t codepoint = 0;
    int index = 0;         // glyph index in the font file
    float advance = 0;     // ems
    float x0 = 0, y0 = 0;  // quad corners relative to the pen on the baseline, ems, y up
    float x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0;  // atlas coordinates of the quad (v0 at y1, the top)
    float u1 = 0, v1 = 0;
    bool visible = false;  // has an image in the atlas (false for spaces)
};

// A glyph's coverage rasterised for the screen: red its ink, green its drop shadow's (the
// same ink moved right and down), one byte each, rows top down. (left, top) is where the
// top-left pixel lies from the pen's whole pixel on the baseline, y down.
struct BakedGlyph {
    int width = 0, height = 0;
    int left = 0, top = 0;
    std::vector<uint8_t> pixels;  // width x height pairs
};

class Font {
  public:
    // The regular or bold face (loaded on first use). Never null: without the file it
    // answers with fallback metrics and `loaded()` is false.
    static Font& get(bool bold);

    bool loaded() const { return loaded_; }
    float ascent() const { return ascent_; }    // ems above the baseline
    float descent() const { return descent_; }  // ems below the baseline (positive)
    float lineGap() const { return lineGap_; }
    float capHeight() const { return capHeight_; }
    // Height of one line and the distance between baselines, ems.
    float lineHeight() const { return ascent_ + descent_; }
    float lineSpacing() const { return ascent_ + descent_ + lineGap_; }

    // The glyph of a codepoint ('?' for one the font set lacks).
    const Glyph& glyph(uint32_t codepoint) const;
    // Extra advance between two glyphs, ems.
    float kerning(const Glyph& left, const Glyph& right) const;
    // Width of one line (no newlines) in ems.
    float lineWidth(std::string_view line) const;

    // Rasterises a glyph at `pixelsPerEm`, its pen `shiftX` (0..1) pixels right of a whole
    // pixel, with its shadow `shadowOffset` pixels right and down (0: no shadow channel
    // ink). False for an invisible glyph or without the font.
    bool bake(const Glyph& g, float pixelsPerEm, float shiftX, float shadowOffset,
              BakedGlyph& out) const;

    // Calls fn(glyph, penX) for each glyph of one line, penX in ems from the line start.
    template <class Fn> void forEachGlyph(std::string_view line, Fn&& fn) const;

    ~Font();

  private:
    struct Face;  // the stb_truetype state, kept out of this header
    explicit Font(bool bold);
    friend struct FontAtlas;

    bool loaded_ = false;
    float ascent_ = 0.93f, descent_ = 0.24f, lineGap_ = 0.0f, capHeight_ = 0.73f;
    std::unique_ptr<Face> face_;
    std::vector<Glyph> glyphs_;  // sorted by codepoint
    size_t fallbackIndex_ = 0;   // '?'
};

// The signed-distance atlas of both faces: one 8-bit channel, 0.5 on the outline, rising
// inside. Built on first use (a fraction of a second) and kept for the run.
struct FontAtlas {
    static constexpr float kPixelsPerEm = 40;  // atlas resolution
    static constexpr int kPadding = 5;         // distance field reach, atlas pixels
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    static const FontAtlas& get();
};

// Decodes the next UTF-8 codepoint at `i`, advancing it; bad bytes read as '?'.
uint32_t nextCodepoint(std::string_view s, size_t& i);

template <class Fn> void Font::forEachGlyph(std::string_view line, Fn&& fn) const {
    float pen = 0;
    const Glyph* prev = nullptr;
    for (size_t i = 0; i < line.size();) {
        const Glyph& g = glyph(nextCodepoint(line, i));
        if (prev) pen += kerning(*prev, g);
        fn(g, pen);
        pen += g.advance;
        prev = &g;
    }
}

}  // namespace ot
