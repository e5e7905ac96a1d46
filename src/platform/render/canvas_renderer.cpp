#include "platform/render/canvas_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/font.h"
#include "platform/render/gl.h"

namespace ot {

using namespace gl;

namespace {

const char* kVertex = R"(
in vec2 aPos;
in vec4 aColor;
in vec4 aA;
in vec4 aB;
in float aKind;
uniform vec2 uCanvas;  // canvas size in reference pixels
out vec2 vPos;
flat out vec4 vColor;
out vec4 vA;
flat out vec4 vB;
flat out float vKind;
void main() {
    vPos = aPos;
    vColor = aColor;
    vA = aA;
    vB = aB;
    vKind = aKind;
    gl_Position = vec4(aPos.x / uCanvas.x * 2.0 - 1.0, 1.0 - aPos.y / uCanvas.y * 2.0, 0.0, 1.0);
}
)";

// Boxes: every rectangle, disc, ring and stroke is a rounded box, turned for strokes. Its
// vertices put each point in the box's own frame (along and across its axis, from its
// centre, in screen pixels) so a pixel only folds that into a corner and measures: d is the
// signed distance in screen pixels, negative inside. llvmpipe pays for both sides of a
// branch on every pixel, hence the kinds of drawing in programs of their own and the
// outline as a max.
const char* kBoxVertex = R"(
in vec2 aPos;
in vec4 aColor;
in vec4 aA;  // centre, half size (canvas pixels)
in vec4 aB;  // corner radius, outline width (0 = filled), axis
uniform vec2 uCanvas;
uniform float uPixel;  // canvas pixels per screen pixel
out vec2 vP;
flat out vec4 vColor;
flat out vec4 vShape;  // half size less the radius, radius, outline width (a filled box: vast)
void main() {
    vec2 rel = (aPos - aA.xy) / uPixel;
    vP = vec2(dot(rel, aB.zw), dot(rel, vec2(-aB.w, aB.z)));
    vShape = vec4(aA.zw - aB.x, aB.x, aB.y > 0.0 ? aB.y : 1e6) / uPixel;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uCanvas.x * 2.0 - 1.0, 1.0 - aPos.y / uCanvas.y * 2.0, 0.0, 1.0);
}
)";

const char* kBoxFragment = R"(
in vec2 vP;
flat in vec4 vColor;
flat in vec4 vShape;
out vec4 fragColor;
void main() {
    vec2 q = abs(vP) - vShape.xy;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
    d = max(d, -d - vShape.w);  // an outline keeps the band inside the edge
    fragColor = vec4(vColor.rgb, vColor.a * clamp(0.5 - d, 0.0, 1.0));
}
)";

// The inside of a large box, where its shape no longer matters: the colour as it stands.
const char* kFlatFragment = R"(
flat in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

const char* kLabelFragment = R"(
in vec2 vPos;
flat in vec4 vColor;
in vec4 vA;  // atlas position
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    // The atlas has no mipmaps: a sample at level 0 spares the rasteriser working out a
    // level for every pixel.
    float s = textureLod(uAtlas, vA.xy, 0.0).r;
    float w = max(fwidth(s), 1e-4);
    fragColor = vec4(vColor.rgb, vColor.a * clamp((s - 0.5) / w + 0.5, 0.0, 1.0));
}
)";

// A glyph and its black drop shadow in one: vA holds the glyph's atlas position and the
// shadow's (the same glyph sampled where the shadow's offset puts it), vB the glyph's atlas
// box, outside which neither has ink; vKind the shadow's opacity. The glyph goes over its
// shadow as two draws one after the other would put it.
const char* kShadowedTextFragment = R"(
flat in vec4 vColor;
in vec4 vA;
flat in vec4 vB;
flat in float vKind;
uniform sampler2D uAtlas;
out vec4 fragColor;
float inBox(vec2 uv) {
    vec2 inside = step(vB.xy, uv) * step(uv, vB.zw);
    return inside.x * inside.y;
}
void main() {
    float s = textureLod(uAtlas, vA.xy, 0.0).r;  // level 0, as in the plain text program
    float t = textureLod(uAtlas, vA.zw, 0.0).r;
    float ink = vColor.a * inBox(vA.xy) * clamp((s - 0.5) / max(fwidth(s), 1e-4) + 0.5, 0.0, 1.0);
    float shade = vKind * inBox(vA.zw) * clamp((t - 0.5) / max(fwidth(t), 1e-4) + 0.5, 0.0, 1.0);
    float a = ink + shade * (1.0 - ink);
    fragColor = vec4(vColor.rgb * (ink / max(a, 1e-6)), a);
}
)";

// Text rasterised at the screen's size (each of the quad's pixels on one texel): red the
// glyph's coverage, green its shadow's, vKind the shadow's opacity. Written premultiplied
// (its draws blend so), the glyph over its shadow.
const char* kBakedTextFragment = R"(
flat in vec4 vColor;
in vec4 vA;  // texel position in the glyph cache
flat in float vKind;
uniform sampler2D uGlyphs;
out vec4 fragColor;
void main() {
    vec2 c = texelFetch(uGlyphs, ivec2(vA.xy), 0).rg;
    float ink = vColor.a * c.r;
    float a = ink + vKind * c.g * (1.0 - ink);
    fragColor = vec4(vColor.rgb * ink, a);
}
)";

// Convex quads (a triangle repeats its last corner): the distance to each side's line is
// the same straight function of position all over the quad, so the vertices work out all
// four and a pixel takes the largest (screen pixels, negative inside).
const char* kPolygonVertex = R"(
in vec2 aPos;
in vec4 aColor;
in vec4 aA;  // corners a, b
in vec4 aB;  // corners c, d
uniform vec2 uCanvas;
uniform float uPixel;
out vec4 vEdges;
flat out vec4 vColor;
float edgeDistance(vec2 p, vec2 q0, vec2 q1, float s) {
    vec2 e = q1 - q0;
    float len2 = dot(e, e);
    return len2 < 1e-8 ? -1e9 : dot(p - q0, vec2(e.y, -e.x)) * inversesqrt(len2) * s / uPixel;
}
void main() {
    vec2 a = aA.xy, b = aA.zw, c = aB.xy, e = aB.zw;
    float s = sign((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    vEdges = vec4(edgeDistance(aPos, a, b, s), edgeDistance(aPos, b, c, s),
                  edgeDistance(aPos, c, e, s), edgeDistance(aPos, e, a, s));
    vColor = aColor;
    gl_Position = vec4(aPos.x / uCanvas.x * 2.0 - 1.0, 1.0 - aPos.y / uCanvas.y * 2.0, 0.0, 1.0);
}
)";

const char* kPolygonFragment = R"(
in vec4 vEdges;
flat in vec4 vColor;
out vec4 fragColor;
void main() {
    float d = max(max(vEdges.x, vEdges.y), max(vEdges.z, vEdges.w));
    fragColor = vec4(vColor.rgb, vColor.a * clamp(0.5 - d, 0.0, 1.0));
}
)";

// The five-pointed star: vA its centre, outer radius and how far in its inner corners lie.
const char* kStarFragment = R"(
in vec2 vPos;
flat in vec4 vColor;
in vec4 vA;
uniform float uPixel;
out vec4 fragColor;
float sdStar5(vec2 p, float r, float rf) {
    const vec2 k1 = vec2(0.809016994375, -0.587785252292);
    const vec2 k2 = vec2(-0.809016994375, -0.587785252292);
    p.x = abs(p.x);
    p -= 2.0 * max(dot(k1, p), 0.0) * k1;
    p -= 2.0 * max(dot(k2, p), 0.0) * k2;
    p.x = abs(p.x);
    p.y -= r;
    vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
    float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
    return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
void main() {
    vec2 q = vPos - vA.xy;
    float d = sdStar5(vec2(q.x, -q.y), vA.z, vA.w);
    fragColor = vec4(vColor.rgb, vColor.a * clamp(0.5 - d / uPixel, 0.0, 1.0));
}
)";

// The detail shade of an icon: darker on light colours, lighter on dark ones.
Vec4 accentOf(Vec4 c) {
    float lum = 0.3f * c.x + 0.59f * c.y + 0.11f * c.z;
    Vec3 rgb = lum > 0.45f ? Vec3(c) * 0.62f : glm::mix(Vec3(c), Vec3(1.0f), 0.45f);
    return {rgb, c.w};
}

Rect clipIntersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

CanvasRenderer::CanvasRenderer(bool gles) {
    const char* fragments[kPrograms] = {kBoxFragment,  kLabelFragment,        kPolygonFragment,
                                        kFlatFragment, kShadowedTextFragment, kBakedTextFragment,
                                        kStarFragment};
    const char* vertices[kPrograms] = {kBoxVertex, kVertex, kPolygonVertex, kVertex,
                                       kVertex,    kVertex, kVertex};
    const char* names[kPrograms] = {"canvas box",  "canvas text",          "canvas polygon",
                                    "canvas flat", "canvas shadowed text", "canvas baked text",
                                    "canvas star"};
    for (int i = 0; i < kPrograms; ++i) {
        programs_[i] = buildProgram(names[i], vertices[i], fragments[i], gles,
                                    {"aPos", "aColor", "aA", "aB", "aKind"});
        if (!programs_[i]) return;
        uCanvas_[i] = glGetUniformLocation(programs_[i], "uCanvas");
        uPixel_[i] = glGetUniformLocation(programs_[i], "uPixel");
        uAtlas_[i] =
            glGetUniformLocation(programs_[i], i == BakedTextProgram ? "uGlyphs" : "uAtlas");
    }
    glGenTextures(2, glyphTextures_);
    for (GLuint t : glyphTextures_) {
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, kCacheSize, kCacheSize, 0, GL_RG, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glyphsBehind_.reserve(256);
    glyphsBehindPixels_.reserve(64 * 1024);
    baked_.reserve(1024);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, pos));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, color));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, a));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, b));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, kind));
    glBindVertexArray(0);
    vertices_.reserve(6 * 1024);
    batches_.reserve(64);
    clipStack_.reserve(8);
    ok_ = true;
}

CanvasRenderer::~CanvasRenderer() {
    if (!gl::loaded()) return;
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    glDeleteTextures(2, glyphTextures_);
    for (GLuint p : programs_)
        if (p) glDeleteProgram(p);
}

void CanvasRenderer::shape(float x0, float y0, float x1, float y1, Vec4 color, Vec4 a, Vec4 b,
                           Program program, float kind) {
    // A screen pixel of margin for the smoothed edge: it fades out half a pixel outside.
    quadOf(x0 - pixel_, y0 - pixel_, x1 + pixel_, y1 + pixel_, color, a, b, program, kind);
}

void CanvasRenderer::quadOf(float x0, float y0, float x1, float y1, Vec4 color, Vec4 a, Vec4 b,
                            Program program, float kind) {
    Vertex v00{{x0, y0}, color, a, b, kind}, v10{{x1, y0}, color, a, b, kind};
    Vertex v11{{x1, y1}, color, a, b, kind}, v01{{x0, y1}, color, a, b, kind};
    place(program, x0, y0, x1, y1, {v00, v10, v11, v00, v11, v01});
}

void CanvasRenderer::place(Program program, float x0, float y0, float x1, float y1,
                           const Vertex (&v)[6], bool joinCover) {
    auto overlaps = [&](const Rect& r) {
        return x0 < r.x + r.w && r.x < x1 && y0 < r.y + r.h && r.y < y1;
    };
    auto sameClip = [](const Rect& a, const Rect& b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    };
    size_t target = batchCount_;
    for (size_t i = batchCount_; i-- > 0;) {
        const Batch& b = batches_[i];
        if (b.program == program && sameClip(b.clip, clip_)) {
            target = i;
            break;
        }
        if (std::any_of(b.covers.begin(), b.covers.end(), overlaps)) break;
    }
    if (target == batchCount_) {
        if (batches_.size() == batchCount_) batches_.emplace_back();
        Batch& b = batches_[batchCount_++];
        b.program = program;
        b.clip = clip_;
        b.vertices.clear();
        b.covers.clear();
        b.lastCommand = -1;
    }
    Batch& b = batches_[target];
    b.vertices.insert(b.vertices.end(), std::begin(v), std::end(v));
    if (joinCover && b.lastCommand == command_) {
        Rect& c = b.covers.back();
        const float cx0 = std::min(c.x, x0), cy0 = std::min(c.y, y0);
        c = {cx0, cy0, std::max(c.x + c.w, x1) - cx0, std::max(c.y + c.h, y1) - cy0};
    } else {
        b.covers.push_back({x0, y0, x1 - x0, y1 - y0});
        b.lastCommand = command_;
    }
}

void CanvasRenderer::roundRect(Rect r, Vec4 color, float radius, float outline) {
    if (r.w <= 0 || r.h <= 0 || color.w <= 0) return;
    Vec2 half(r.w * 0.5f, r.h * 0.5f);
    radius = clamp(radius, 0.0f, std::min(half.x, half.y));
    const Vec4 a{r.x + half.x, r.y + half.y, half.x, half.y}, b{radius, outline, 1, 0};
    // Inside a box its edge is far: the middle of a large one is drawn flat (or not at all
    // inside an outline) and only the frame around it works out the distance to the edge.
    // The core keeps a pixel clear of the edge and, at rounded corners, of the arc.
    const float clear = outline > 0 ? outline + pixel_ : pixel_;
    const float inset =
        radius > clear ? radius - (radius - clear) * 0.70710678f + pixel_ * 0.5f : clear;
    const float x0 = r.x - pixel_, y0 = r.y - pixel_, x1 = r.x + r.w + pixel_,
                y1 = r.y + r.h + pixel_;
    const float cx0 = r.x + inset, cy0 = r.y + inset, cx1 = r.x + r.w - inset,
                cy1 = r.y + r.h - inset;
    if (r.w * r.h < kSplitArea || cx1 - cx0 < 8 || cy1 - cy0 < 8) {
        shape(r.x, r.y, r.x + r.w, r.y + r.h, color, a, b, BoxProgram);
        return;
    }
    // The middle, then the frame: bands above and below across the whole width, then left
    // and right.
    if (outline <= 0) quadOf(cx0, cy0, cx1, cy1, color, a, b, FlatProgram);
    quadOf(x0, y0, x1, cy0, color, a, b, BoxProgram);
    quadOf(x0, cy1, x1, y1, color, a, b, BoxProgram);
    quadOf(x0, cy0, cx0, cy1, color, a, b, BoxProgram);
    quadOf(cx1, cy0, x1, cy1, color, a, b, BoxProgram);
}

void CanvasRenderer::text(const Canvas2D::Command& c, std::string_view s) {
    const Font& font = Font::get(c.bold);
    if (!font.loaded() || c.fontSize <= 0 || c.color.w <= 0) return;
    const float size = c.fontSize;
    int lines = 1 + static_cast<int>(std::count(s.begin(), s.end(), '\n'));
    float blockH = (font.lineHeight() + (lines - 1) * font.lineSpacing()) * size;
    float top = c.valign == VAlign::Top      ? c.rect.y
                : c.valign == VAlign::Bottom ? c.rect.y + c.rect.h - blockH
                                             : c.rect.y + (c.rect.h - blockH) * 0.5f;
    // A glyph's atlas box reaches its distance field's whole padding past the outline; its
    // quad keeps only the pixel the smoothed edge needs (it fades out half a pixel outside
    // the outline; the atlas box is already rounded out to whole atlas pixels).
    const float inset =
        std::max(0.0f, FontAtlas::kPadding / FontAtlas::kPixelsPerEm - pixel_ / size);  // ems
    // Up to a size the glyphs are rasterised at the screen's size, larger ones drawn from
    // the distance atlas.
    const bool baked = glyphTextures_[0] && size / pixel_ <= kMaxBakedEm;
    size_t start = 0;
    for (int line = 0; line < lines; ++line) {
        size_t end = s.find('\n', start);
        std::string_view text = s.substr(start, end == std::string_view::npos ? end : end - start);
        start = end == std::string_view::npos ? s.size() : end + 1;
        float width = font.lineWidth(text) * size;
        float left = c.halign == HAlign::Left    ? c.rect.x
                     : c.halign == HAlign::Right ? c.rect.x + c.rect.w - width
                                                 : c.rect.x + (c.rect.w - width) * 0.5f;
        float baseline = top + (line * font.lineSpacing() + font.ascent()) * size;
        font.forEachGlyph(text, [&](const Glyph& g, float pen) {
            if (!g.visible) return;
            if (baked && bakedGlyph(c, font, g, left + pen * size, baseline)) return;
            const float du = (g.u1 - g.u0) * inset / (g.x1 - g.x0);
            const float dv = (g.v1 - g.v0) * inset / (g.y1 - g.y0);
            const float u0 = g.u0 + du, u1 = g.u1 - du, v0 = g.v0 + dv, v1 = g.v1 - dv;
            float x0 = left + (pen + g.x0 + inset) * size, x1 = left + (pen + g.x1 - inset) * size;
            float y0 = baseline - (g.y1 - inset) * size, y1 = baseline - (g.y0 + inset) * size;
            if (c.shadowAlpha <= 0) {
                Vec4 b(0);
                Vertex v00{{x0, y0}, c.color, {u0, v0, 0, 0}, b, 0};
                Vertex v10{{x1, y0}, c.color, {u1, v0, 0, 0}, b, 0};
                Vertex v11{{x1, y1}, c.color, {u1, v1, 0, 0}, b, 0};
                Vertex v01{{x0, y1}, c.color, {u0, v1, 0, 0}, b, 0};
                place(TextProgram, x0, y0, x1, y1, {v00, v10, v11, v00, v11, v01}, true);
                return;
            }
            // One quad over the glyph and its shadow; the atlas positions run on past the
            // glyph's box at the same rate, the shader keeps each to the box.
            const float o = c.shadowOffset;
            const float ux = (u1 - u0) / (x1 - x0), vy = (v1 - v0) / (y1 - y0);
            const float X0 = std::min(x0, x0 + o), X1 = std::max(x1, x1 + o);
            const float Y0 = std::min(y0, y0 + o), Y1 = std::max(y1, y1 + o);
            const Vec4 box{std::min(u0, u1), std::min(v0, v1), std::max(u0, u1), std::max(v0, v1)};
            auto corner = [&](float x, float y) {
                const float u = u0 + (x - x0) * ux, v = v0 + (y - y0) * vy;
                return Vertex{{x, y}, c.color, {u, v, u - o * ux, v - o * vy}, box, c.shadowAlpha};
            };
            Vertex v00 = corner(X0, Y0), v10 = corner(X1, Y0), v11 = corner(X1, Y1),
                   v01 = corner(X0, Y1);
            place(ShadowedTextProgram, X0, Y0, X1, Y1, {v00, v10, v11, v00, v11, v01}, true);
        });
    }
}

const CanvasRenderer::BakedSlot* CanvasRenderer::bakedSlot(const Font& font, const Glyph& g,
                                                           bool bold, int em8, int phase4,
                                                           int shadow4) {
    const uint64_t key = (uint64_t(bold) << 63) | (uint64_t(g.index & 0xFFFFF) << 40) |
                         (uint64_t(em8 & 0xFFFF) << 24) | (uint64_t(phase4 & 3) << 16) |
                         uint64_t(shadow4 & 0xFFFF);
    auto it = baked_.find(key);
    if (it != baked_.end()) return &it->second;
    if (cacheFull_) return nullptr;  // no more this frame
    BakedSlot slot;
    if (!font.bake(g, em8 / 8.0f, phase4 / 4.0f, shadow4 / 4.0f, scratch_)) {
        slot.w = 0;  // nothing to draw: remembered, so it is not tried again
        return &baked_.emplace(key, slot).first->second;
    }
    const int w = scratch_.width, h = scratch_.height;
    if (shelfX_ + w + 1 > kCacheSize) {
        shelfX_ = 0;
        shelfY_ += shelfH_ + 1;
        shelfH_ = 0;
    }
    if (w + 1 > kCacheSize || shelfY_ + h + 1 > kCacheSize) {
        cacheFull_ = true;
        return nullptr;
    }
    slot = {static_cast<int16_t>(shelfX_),
            static_cast<int16_t>(shelfY_),
            static_cast<int16_t>(w),
            static_cast<int16_t>(h),
            static_cast<int16_t>(scratch_.left),
            static_cast<int16_t>(scratch_.top)};
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    uploadGlyph(glyphTextures_[glyphCurrent_], slot, scratch_.pixels.data());
    glyphsBehind_.push_back({slot, glyphsBehindPixels_.size()});
    glyphsBehindPixels_.insert(glyphsBehindPixels_.end(), scratch_.pixels.begin(),
                               scratch_.pixels.begin() + static_cast<std::ptrdiff_t>(w * h * 2));
    return &baked_.emplace(key, slot).first->second;
}

void CanvasRenderer::uploadGlyph(uint32_t texture, const BakedSlot& slot, const uint8_t* pixels) {
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, slot.x, slot.y, slot.w, slot.h, GL_RG, GL_UNSIGNED_BYTE,
                    pixels);
    glActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

bool CanvasRenderer::bakedGlyph(const Canvas2D::Command& c, const Font& font, const Glyph& g,
                                float penX, float baseline) {
    // The pen to a quarter of a screen pixel across, the baseline to a whole one: each
    // quad pixel then lands on one texel of its glyph's rasterised image.
    const float quarters = std::floor(penX / pixel_ * 4 + 0.5f);
    const int whole = static_cast<int>(std::floor(quarters / 4));
    const int phase = static_cast<int>(quarters) - whole * 4;
    const int row = static_cast<int>(std::floor(baseline / pixel_ + 0.5f));
    const int em8 = static_cast<int>(c.fontSize / pixel_ * 8 + 0.5f);
    const int shadow4 =
        c.shadowAlpha > 0 ? std::max(0, static_cast<int>(c.shadowOffset / pixel_ * 4 + 0.5f)) : 0;
    const BakedSlot* slot = bakedSlot(font, g, c.bold, em8, phase, shadow4);
    if (!slot) return false;
    if (slot->w == 0) return true;
    const float x0 = (whole + slot->left) * pixel_, y0 = (row + slot->top) * pixel_;
    const float x1 = x0 + slot->w * pixel_, y1 = y0 + slot->h * pixel_;
    const float u0 = slot->x, v0 = slot->y, u1 = u0 + slot->w, v1 = v0 + slot->h;
    const float shade = shadow4 > 0 ? c.shadowAlpha : 0;
    const Vec4 b(0);
    Vertex v00{{x0, y0}, c.color, {u0, v0, 0, 0}, b, shade};
    Vertex v10{{x1, y0}, c.color, {u1, v0, 0, 0}, b, shade};
    Vertex v11{{x1, y1}, c.color, {u1, v1, 0, 0}, b, shade};
    Vertex v01{{x0, y1}, c.color, {u0, v1, 0, 0}, b, shade};
    place(BakedTextProgram, x0, y0, x1, y1, {v00, v10, v11, v00, v11, v01}, true);
    return true;
}

void CanvasRenderer::icon(Rect r, Icon icon, Vec4 color) {
    if (icon == Icon::None || color.w <= 0) return;
    // A unit square (y down) fitted and centred in the rectangle.
    const float s = std::min(r.w, r.h);
    const Vec2 o(r.x + (r.w - s) * 0.5f, r.y + (r.h - s) * 0.5f);
    const Vec4 accent = accentOf(color);
    auto P = [&](float x, float y) { return o + Vec2(x, y) * s; };
    auto disc = [&](float x, float y, float radius, Vec4 col, float ring = 0) {
        Vec2 c = P(x, y);
        float rr = radius * s;
        roundRect({c.x - rr, c.y - rr, rr * 2, rr * 2}, col, rr, ring * s);
    };
    // A stroke with round ends: a box turned along the stroke, its corners fully rounded.
    auto seg = [&](float x0, float y0, float x1, float y1, float halfWidth, Vec4 col) {
        Vec2 a = P(x0, y0), b = P(x1, y1);
        float w = halfWidth * s;
        Vec2 d = b - a;
        float len = glm::length(d);
        Vec2 axis = len > 1e-4f ? d / len : Vec2(1, 0);
        Vec2 mid = (a + b) * 0.5f;
        shape(std::min(a.x, b.x) - w, std::min(a.y, b.y) - w, std::max(a.x, b.x) + w,
              std::max(a.y, b.y) + w, col, {mid.x, mid.y, len * 0.5f + w, w},
              {w, 0, axis.x, axis.y}, BoxProgram);
    };
    auto quad = [&](Vec2 a, Vec2 b, Vec2 c, Vec2 d, Vec4 col) {
        a = P(a.x, a.y);
        b = P(b.x, b.y);
        c = P(c.x, c.y);
        d = P(d.x, d.y);
        Vec2 lo = glm::min(glm::min(a, b), glm::min(c, d));
        Vec2 hi = glm::max(glm::max(a, b), glm::max(c, d));
        shape(lo.x, lo.y, hi.x, hi.y, col, {a.x, a.y, b.x, b.y}, {c.x, c.y, d.x, d.y},
              PolygonProgram);
    };
    auto tri = [&](Vec2 a, Vec2 b, Vec2 c, Vec4 col) { quad(a, b, c, c, col); };
    auto box = [&](float x, float y, float w, float h, float radius, Vec4 col, float line = 0) {
        roundRect({o.x + x * s, o.y + y * s, w * s, h * s}, col, radius * s, line * s);
    };
    // An arrow pointing right, turned by `turns` quarter turns clockwise (screen).
    auto arrow = [&](int turns) {
        auto rot = [&](Vec2 p) {
            Vec2 q = p - Vec2(0.5f);
            for (int i = 0; i < turns; ++i) q = Vec2(-q.y, q.x);
            return q + Vec2(0.5f);
        };
        Vec2 a = rot({0.14f, 0.5f}), b = rot({0.56f, 0.5f});
        seg(a.x, a.y, b.x, b.y, 0.085f, color);
        tri(rot({0.48f, 0.16f}), rot({0.48f, 0.84f}), rot({0.9f, 0.5f}), color);
    };

    switch (icon) {
    case Icon::None:
        break;
    case Icon::Coin:
        disc(0.5f, 0.5f, 0.46f, color);
        disc(0.5f, 0.5f, 0.36f, accent, 0.06f);
        seg(0.5f, 0.34f, 0.5f, 0.66f, 0.05f, accent);
        break;
    case Icon::Lock:
        disc(0.5f, 0.38f, 0.23f, color, 0.085f);
        box(0.17f, 0.42f, 0.66f, 0.5f, 0.08f, color);
        disc(0.5f, 0.61f, 0.07f, accent);
        seg(0.5f, 0.62f, 0.5f, 0.75f, 0.035f, accent);
        break;
    case Icon::Pause:
        box(0.2f, 0.14f, 0.2f, 0.72f, 0.05f, color);
        box(0.6f, 0.14f, 0.2f, 0.72f, 0.05f, color);
        break;
    case Icon::Play:
        tri({0.24f, 0.12f}, {0.24f, 0.88f}, {0.9f, 0.5f}, color);
        break;
    case Icon::Gear:
        for (int i = 0; i < 8; ++i) {
            float a = i * kPi / 4;
            float c = std::cos(a), sn = std::sin(a);
            seg(0.5f + c * 0.3f, 0.5f + sn * 0.3f, 0.5f + c * 0.41f, 0.5f + sn * 0.41f, 0.075f,
                color);
        }
        disc(0.5f, 0.5f, 0.36f, color, 0.2f);
        break;
    case Icon::ArrowRight:
        arrow(0);
        break;
    case Icon::ArrowDown:
        arrow(1);
        break;
    case Icon::ArrowLeft:
        arrow(2);
        break;
    case Icon::ArrowUp:
        arrow(3);
        break;
    case Icon::Wheel:
        disc(0.5f, 0.5f, 0.47f, color, 0.13f);
        for (int i = 0; i < 5; ++i) {
            float a = -kPi / 2 + i * 2 * kPi / 5;
            seg(0.5f, 0.5f, 0.5f + std::cos(a) * 0.33f, 0.5f + std::sin(a) * 0.33f, 0.035f, color);
        }
        disc(0.5f, 0.5f, 0.1f, color);
        break;
    case Icon::Horn:
        box(0.08f, 0.39f, 0.2f, 0.22f, 0.04f, color);
        quad({0.26f, 0.38f}, {0.62f, 0.16f}, {0.62f, 0.84f}, {0.26f, 0.62f}, color);
        seg(0.74f, 0.36f, 0.86f, 0.27f, 0.035f, color);
        seg(0.76f, 0.5f, 0.92f, 0.5f, 0.035f, color);
        seg(0.74f, 0.64f, 0.86f, 0.73f, 0.035f, color);
        break;
    case Icon::Check:
        seg(0.14f, 0.52f, 0.4f, 0.78f, 0.085f, color);
        seg(0.4f, 0.78f, 0.86f, 0.24f, 0.085f, color);
        break;
    case Icon::Close:
        seg(0.2f, 0.2f, 0.8f, 0.8f, 0.085f, color);
        seg(0.8f, 0.2f, 0.2f, 0.8f, 0.085f, color);
        break;
    case Icon::Clock:
        disc(0.5f, 0.5f, 0.45f, color, 0.08f);
        seg(0.5f, 0.5f, 0.5f, 0.22f, 0.045f, color);
        seg(0.5f, 0.5f, 0.7f, 0.6f, 0.045f, color);
        disc(0.5f, 0.5f, 0.06f, color);
        break;
    case Icon::Heart:
        disc(0.3f, 0.37f, 0.21f, color);
        disc(0.7f, 0.37f, 0.21f, color);
        tri({0.11f, 0.42f}, {0.89f, 0.42f}, {0.5f, 0.86f}, color);
        break;
    case Icon::Star: {
        Vec2 c = P(0.5f, 0.53f);
        float rr = 0.48f * s;
        shape(c.x - rr, c.y - rr, c.x + rr, c.y + rr, color, {c.x, c.y, rr, 0.42f}, Vec4(0),
              StarProgram);
        break;
    }
    case Icon::Road:
        quad({0.36f, 0.08f}, {0.64f, 0.08f}, {0.94f, 0.92f}, {0.06f, 0.92f}, color);
        seg(0.5f, 0.16f, 0.5f, 0.26f, 0.025f, accent);
        seg(0.5f, 0.38f, 0.5f, 0.52f, 0.032f, accent);
        seg(0.5f, 0.66f, 0.5f, 0.84f, 0.04f, accent);
        break;
    case Icon::Bike:                            // a motorcycle in profile, riding right
        disc(0.2f, 0.7f, 0.17f, color, 0.08f);  // fat tyres
        disc(0.8f, 0.7f, 0.17f, color, 0.08f);
        disc(0.2f, 0.7f, 0.045f, color);
        disc(0.8f, 0.7f, 0.045f, color);
        seg(0.2f, 0.7f, 0.44f, 0.6f, 0.035f, color);                                // swing arm
        seg(0.8f, 0.7f, 0.69f, 0.36f, 0.035f, color);                               // front fork
        seg(0.62f, 0.3f, 0.74f, 0.27f, 0.03f, color);                               // handlebar
        quad({0.38f, 0.44f}, {0.62f, 0.38f}, {0.7f, 0.5f}, {0.46f, 0.56f}, color);  // tank
        quad({0.14f, 0.42f}, {0.42f, 0.44f}, {0.42f, 0.5f}, {0.2f, 0.5f}, color);   // seat
        box(0.38f, 0.52f, 0.2f, 0.14f, 0.03f, color);                               // engine
        seg(0.3f, 0.62f, 0.46f, 0.66f, 0.03f, accent);                              // exhaust
        break;
    case Icon::Ad:
        box(0.05f, 0.2f, 0.9f, 0.6f, 0.12f, color, 0.075f);
        tri({0.42f, 0.35f}, {0.42f, 0.65f}, {0.66f, 0.5f}, color);
        break;
    }
}

void CanvasRenderer::draw(const Canvas2D& canvas, PixelRect viewport, uint32_t atlasTexture) {
    if (!ok_) return;
    vertices_.clear();
    batchCount_ = 0;
    clipStack_.clear();
    command_ = 0;
    const float canvasW = Canvas2D::width(), canvasH = Canvas2D::height();
    const Rect full{0, 0, canvasW, canvasH};
    clip_ = full;
    pixel_ = viewport.w > 0 ? canvasW / static_cast<float>(viewport.w) : 1.0f;
    // The glyph cache starts over for a new screen size, or (not too often) once it ran out
    // of room and some text had to fall back on the atlas.
    ++frame_;
    // This frame's glyph texture is the one the frame before last drew from, long finished;
    // it first takes the glyphs baked into the other one since.
    glyphCurrent_ ^= 1;
    for (const GlyphBehind& g : glyphsBehind_)
        uploadGlyph(glyphTextures_[glyphCurrent_], g.slot, glyphsBehindPixels_.data() + g.offset);
    glyphsBehind_.clear();
    glyphsBehindPixels_.clear();
    if (pixel_ != bakedPixel_ || (cacheFull_ && frame_ - lastReset_ > 120)) {
        baked_.clear();
        shelfX_ = shelfY_ = shelfH_ = 0;
        cacheFull_ = false;
        bakedPixel_ = pixel_;
        lastReset_ = frame_;
    }
    for (const Canvas2D::Command& c : canvas.commands()) {
        ++command_;
        switch (c.kind) {
        case Canvas2D::Command::Rect:
            roundRect(c.rect, c.color, c.radius);
            break;
        case Canvas2D::Command::Icon:
            icon(c.rect, c.icon, c.color);
            break;
        case Canvas2D::Command::Text:
            text(c, canvas.textOf(c));
            break;
        case Canvas2D::Command::ClipPush:
            clipStack_.push_back(clip_);
            clip_ = clipIntersect(clip_, c.rect);
            break;
        case Canvas2D::Command::ClipPop:
            if (!clipStack_.empty()) {
                clip_ = clipStack_.back();
                clipStack_.pop_back();
            } else {
                clip_ = full;
            }
            break;
        }
    }
    if (batchCount_ == 0) return;
    for (size_t i = 0; i < batchCount_; ++i) {
        Batch& b = batches_[i];
        b.first = vertices_.size();
        vertices_.insert(vertices_.end(), b.vertices.begin(), b.vertices.end());
    }

    // Fresh storage every frame: writing into the buffer the previous frame still draws from
    // would make the driver wait for it.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);

    for (int i = 0; i < kPrograms; ++i) {
        glUseProgram(programs_[i]);
        glUniform2f(uCanvas_[i], canvasW, canvasH);
        if (uPixel_[i] >= 0) glUniform1f(uPixel_[i], pixel_);
        if (uAtlas_[i] >= 0) glUniform1i(uAtlas_[i], i == BakedTextProgram ? 1 : 0);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, glyphTextures_[glyphCurrent_]);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glBindVertexArray(vao_);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    const float sx = viewport.w / canvasW, sy = viewport.h / canvasH;
    int current = -1;
    for (size_t i = 0; i < batchCount_; ++i) {
        const Batch& b = batches_[i];
        if (b.clip.w <= 0 || b.clip.h <= 0) continue;
        if (b.program != current) {
            // Baked text comes out premultiplied.
            if ((b.program == BakedTextProgram) != (current == BakedTextProgram))
                glBlendFuncSeparate(b.program == BakedTextProgram ? GL_ONE : GL_SRC_ALPHA,
                                    GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            current = b.program;
            glUseProgram(programs_[current]);
        }
        int x0 = viewport.x + static_cast<int>(std::floor(b.clip.x * sx));
        int x1 = viewport.x + static_cast<int>(std::ceil((b.clip.x + b.clip.w) * sx));
        int y0 = viewport.y + viewport.h - static_cast<int>(std::ceil((b.clip.y + b.clip.h) * sy));
        int y1 = viewport.y + viewport.h - static_cast<int>(std::floor(b.clip.y * sy));
        glScissor(x0, y0, x1 - x0, y1 - y0);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first),
                     static_cast<GLsizei>(b.vertices.size()));
    }
    glBindVertexArray(0);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
}

}  // namespace ot
