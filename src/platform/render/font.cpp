/*
 * Loads the regular and bold DejaVu faces through stb_truetype and turns their outlines into
 * pixels in two ways. Constructing a Font reads the file and fills a glyph table with metrics in
 * ems, so layout works at any size. FontAtlas::get() then packs distance fields of both faces into
 * one image and writes the texture coordinates back into those same tables, so the coordinates
 * mean something only after it has run. Font::bake() skips the atlas and rasterises one glyph at
 * an exact pixel size. A face that fails to load still measures text with placeholder advances.
 */
#include "platform/render/font.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/base/assets.h"
#include "platform/base/log.h"

namespace ot {

namespace {

constexpr const char* kSystemDir = "/usr/share/fonts/truetype/dejavu/";

// What the atlas holds: ASCII, Latin-1 and the symbols the game's texts use.
std::vector<uint32_t> glyphSet() {
    std::vector<uint32_t> set;
    // ASCII goes in first and in order, because Font::glyph() indexes it directly by codepoint -
    // 32.
    for (uint32_t c = 32; c < 127; ++c) set.push_back(c);
    for (uint32_t c = 160; c < 256; ++c) set.push_back(c);
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u,
                       0x20ACu, 0x2190u, 0x2191u, 0x2192u, 0x2193u, 0x2605u, 0x2713u, 0x221Eu})
        set.push_back(c);
    return set;
}

// An empty file counts as a failure, so the caller moves on to its next path.
bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !out.empty();
}

}  // namespace

// The font info keeps pointing into the file's bytes, so the vector must not change after
// stbtt_InitFont. Living on the heap, a Face stays put when the pointer to it is moved into the
// Font.
struct Font::Face {
    std::vector<uint8_t> file;  // stb_truetype reads the font from here
    stbtt_fontinfo info{};
    // Multiplies font units into ems: with 2048 units an em, an advance of 1024 becomes 0.5.
    float unitsToEm = 1;
};

Font::~Font() = default;

// The first call loads both faces, whichever one it asks for; each is read, and a failure logged,
// once.
Font& Font::get(bool bold) {
    static Font regular(false);
    static Font boldFace(true);
    return bold ? boldFace : regular;
}

Font::Font(bool bold) {
    std::string name = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    auto face = std::make_unique<Face>();
    std::string path = kSystemDir + name;
    bool read = readFile(path, face->file);
    if (!read) {
        path = assetPath("fonts/" + name);
        read = readFile(path, face->file);
    }
    if (read && stbtt_InitFont(&face->info, face->file.data(),
                               stbtt_GetFontOffsetForIndex(face->file.data(), 0))) {
        face->unitsToEm = stbtt_ScaleForMappingEmToPixels(&face->info, 1.0f);
        int asc, desc, gap;
        stbtt_GetFontVMetrics(&face->info, &asc, &desc, &gap);
        ascent_ = asc * face->unitsToEm;
        // stb_truetype gives the descent as a negative number below the baseline; here it is
        // stored as a positive depth.
        descent_ = -desc * face->unitsToEm;
        lineGap_ = gap * face->unitsToEm;
        int x0, y0, x1, y1;
        if (stbtt_GetCodepointBox(&face->info, 'H', &x0, &y0, &x1, &y1))
            capHeight_ = y1 * face->unitsToEm;
        loaded_ = true;
    } else {
        std::string message = "font: cannot read ";
        message += kSystemDir;
        message += name + " or " + path + " (install fonts-dejavu-core); text will not be drawn";
        logError(message);
    }

    // Glyph metrics and atlas quads (the atlas fills in the texture coordinates).
    const float pxScale = face->unitsToEm * FontAtlas::kPixelsPerEm;
    for (uint32_t cp : glyphSet()) {
        Glyph g;
        g.codepoint = cp;
        if (loaded_) {
            g.index = stbtt_FindGlyphIndex(&face->info, static_cast<int>(cp));
            // '?' is kept even without an outline of its own, so the fallback entry exists
            // whatever the font holds.
            if (g.index == 0 && cp != '?') continue;  // not in the font: drawn as '?'
            int adv, lsb;
            stbtt_GetGlyphHMetrics(&face->info, g.index, &adv, &lsb);
            g.advance = adv * face->unitsToEm;
            int ix0, iy0, ix1, iy1;
            stbtt_GetGlyphBitmapBox(&face->info, g.index, pxScale, pxScale, &ix0, &iy0, &ix1, &iy1);
            if (ix1 > ix0 && iy1 > iy0) {
                const int p = FontAtlas::kPadding;
                g.visible = true;
                g.x0 = (ix0 - p) / FontAtlas::kPixelsPerEm;
                g.x1 = (ix1 + p) / FontAtlas::kPixelsPerEm;
                // The flip makes y0 the bottom and y1 the top, measured up from the baseline. With
                // a padding of 4, a bitmap box from -30 to 0 gives y0 = -4 and y1 = 34, before the
                // division into ems.
                g.y0 = -(iy1 + p) / FontAtlas::kPixelsPerEm;  // bitmap y runs down
                g.y1 = -(iy0 - p) / FontAtlas::kPixelsPerEm;
            }
        } else {
            g.advance = cp == ' ' ? 0.32f : 0.62f;
        }
        glyphs_.push_back(g);
    }
    auto q = std::lower_bound(glyphs_.begin(), glyphs_.end(), uint32_t('?'),
                              [](const Glyph& g, uint32_t c) { return g.codepoint < c; });
    fallbackIndex_ = static_cast<size_t>(q - glyphs_.begin());
    face_ = std::move(face);
}

const Glyph& Font::glyph(uint32_t codepoint) const {
    if (codepoint >= 32 && codepoint < 127 && glyphs_.size() >= 95) {
        const Glyph& g = glyphs_[codepoint - 32];  // ASCII is the table's start
        // A character the font lacks was left out of the table and shifts the later ones down a
        // slot, hence the check before trusting the index.
        if (g.codepoint == codepoint) return g;
    }
    auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), codepoint,
                               [](const Glyph& g, uint32_t c) { return g.codepoint < c; });
    if (it != glyphs_.end() && it->codepoint == codepoint) return *it;
    return glyphs_[fallbackIndex_];
}

float Font::kerning(const Glyph& left, const Glyph& right) const {
    if (!loaded_) return 0;
    return stbtt_GetGlyphKernAdvance(&face_->info, left.index, right.index) * face_->unitsToEm;
}

// Writes two bytes a pixel, ink coverage then shadow coverage, in a box that holds both; left and
// top place that box relative to the pen, y down. Shift and shadow offset are in pixels. When it
// returns false, out is untouched.
bool Font::bake(const Glyph& g, float pixelsPerEm, float shiftX, float shadowOffset,
                BakedGlyph& out) const {
    if (!loaded_ || !g.visible || pixelsPerEm <= 0) return false;
    const stbtt_fontinfo& info = face_->info;
    const float scale = face_->unitsToEm * pixelsPerEm;
    // The ink's box, then the shadow's: its whole pixels of offset move the box, the rest is
    // rasterised in as a shift of the outline.
    int gx0, gy0, gx1, gy1;
    stbtt_GetGlyphBitmapBoxSubpixel(&info, g.index, scale, scale, shiftX, 0, &gx0, &gy0, &gx1,
                                    &gy1);
    if (gx1 <= gx0 || gy1 <= gy0) return false;
    const bool shadow = shadowOffset > 0;
    const float sx = shiftX + shadowOffset, sy = shadowOffset;
    // With a shift of 0.25 and a shadow offset of 1.5, sx is 1.75: the box moves 1 whole pixel and
    // the outline is rasterised 0.75 further.
    const int ox = static_cast<int>(std::floor(sx)), oy = static_cast<int>(std::floor(sy));
    int hx0 = gx0, hy0 = gy0, hx1 = gx1, hy1 = gy1;
    if (shadow) {
        stbtt_GetGlyphBitmapBoxSubpixel(&info, g.index, scale, scale, sx - ox, sy - oy, &hx0, &hy0,
                                        &hx1, &hy1);
        hx0 += ox, hx1 += ox, hy0 += oy, hy1 += oy;
    }
    out.left = std::min(gx0, hx0);
    out.top = std::min(gy0, hy0);
    out.width = std::max(gx1, hx1) - out.left;
    out.height = std::max(gy1, hy1) - out.top;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height * 2, 0);
    std::vector<uint8_t> plane(static_cast<size_t>(out.width) * out.height);
    // stb_truetype writes one byte a pixel, so each layer is drawn into a plane of the joint box's
    // size and then interleaved. The stride is the joint width, which lets the smaller ink or
    // shadow box sit at its own offset inside.
    auto draw = [&](int x0, int y0, int x1, int y1, float shx, float shy, int channel) {
        std::fill(plane.begin(), plane.end(), uint8_t(0));
        uint8_t* at = plane.data() + (y0 - out.top) * out.width + (x0 - out.left);
        stbtt_MakeGlyphBitmapSubpixel(&info, at, x1 - x0, y1 - y0, out.width, scale, scale, shx,
                                      shy, g.index);
        for (size_t i = 0; i < plane.size(); ++i) out.pixels[i * 2 + channel] = plane[i];
    };
    draw(gx0, gy0, gx1, gy1, shiftX, 0, 0);
    if (shadow) draw(hx0, hy0, hx1, hy1, sx - ox, sy - oy, 1);
    return true;
}

float Font::lineWidth(std::string_view line) const {
    float width = 0;
    // Assigned, not summed: the last glyph's pen plus its advance is the width, and an empty line
    // stays 0.
    forEachGlyph(line, [&](const Glyph& g, float pen) { width = pen + g.advance; });
    return width;
}

// Decodes one UTF-8 sequence at i, which must be inside s, and moves i past it. A bad lead byte, a
// cut-off sequence or a wrong continuation byte yields '?' and skips a single byte, so a caller's
// loop always advances.
uint32_t nextCodepoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t b = byte(i);
    if (b < 0x80) {
        ++i;
        return b;
    }
    int extra = (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + extra >= s.size()) {
        ++i;
        return '?';
    }
    // The mask keeps the lead byte's payload bits. For E2 82 AC, extra is 2 and the mask 0x0F:
    // 0x2, then 0x82, then 0x20AC.
    uint32_t cp = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        uint8_t c = byte(i + k);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return '?';
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += extra + 1;
    return cp;
}

const FontAtlas& FontAtlas::get() {
    static FontAtlas atlas = [] {
        FontAtlas a;
        a.width = 1024;
        a.height = 1024;
        a.pixels.assign(static_cast<size_t>(a.width) * a.height, 0);
        // Shelf packing, tallest glyphs first so shelves stay full.
        struct Item {
            Font* font;
            Glyph* glyph;
            int w, h;
        };
        std::vector<Item> items;
        for (bool bold : {false, true}) {
            Font& f = Font::get(bold);
            if (!f.loaded_) continue;
            for (Glyph& g : f.glyphs_) {
                if (!g.visible) continue;
                // Recovers the whole-pixel size, padding included, from the em box; the half
                // absorbs float error before truncation.
                int w = static_cast<int>((g.x1 - g.x0) * kPixelsPerEm + 0.5f);
                int h = static_cast<int>((g.y1 - g.y0) * kPixelsPerEm + 0.5f);
                items.push_back({&f, &g, w, h});
            }
        }
        std::sort(items.begin(), items.end(), [](const Item& l, const Item& r) {
            return l.h != r.h ? l.h > r.h : l.glyph->codepoint < r.glyph->codepoint;
        });
        const float pxScale = kPixelsPerEm;
        int x = 1, y = 1, shelf = 0;
        for (Item& it : items) {
            // One texel stays empty between neighbours and at the borders. At x = 1000 a glyph 30
            // wide would need 1031 of 1024 columns, so it opens a new shelf.
            if (x + it.w + 1 > a.width) {
                x = 1;
                y += shelf + 1;
                shelf = 0;
            }
            if (y + it.h + 1 > a.height) {
                a.height *= 2;
                // The width never changes, so growing only appends rows and the glyphs already
                // copied keep their places.
                a.pixels.resize(static_cast<size_t>(a.width) * a.height, 0);
            }
            Font::Face& face = *it.font->face_;
            int w = 0, h = 0, xoff = 0, yoff = 0;
            // The outline maps to 128 and the value falls to 0 at kPadding pixels outside; half
            // that distance outside gives 64.
            unsigned char* sdf =
                stbtt_GetGlyphSDF(&face.info, face.unitsToEm * pxScale, it.glyph->index, kPadding,
                                  128, 128.0f / kPadding, &w, &h, &xoff, &yoff);
            if (sdf) {
                // The smaller of the two sizes bounds the copy, keeping it inside the cell
                // reserved for the glyph.
                for (int row = 0; row < std::min(h, it.h); ++row)
                    std::copy_n(sdf + row * w, std::min(w, it.w),
                                a.pixels.begin() + (static_cast<size_t>(y + row) * a.width + x));
                stbtt_FreeSDF(sdf, nullptr);
            }
            // Pixel positions for now: the atlas may still grow taller.
            it.glyph->u0 = static_cast<float>(x);
            it.glyph->u1 = static_cast<float>(x + it.w);
            it.glyph->v0 = static_cast<float>(y);  // texture row 0 = glyph top
            it.glyph->v1 = static_cast<float>(y + it.h);
            x += it.w + 1;
            shelf = std::max(shelf, it.h);
        }
        // Only now is the height final: row 512 is 0.5 of a 1024-row atlas but 0.25 once it has
        // doubled.
        for (Item& it : items) {
            it.glyph->u0 /= a.width;
            it.glyph->u1 /= a.width;
            it.glyph->v0 /= a.height;
            it.glyph->v1 /= a.height;
        }
        return a;
    }();
    return atlas;
}

}  // namespace ot
