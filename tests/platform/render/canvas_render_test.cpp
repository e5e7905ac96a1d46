// The canvas as drawn: rectangles land where the 1280 x 720 layout says, rounded corners
// and clips cut where they should, text and every icon put ink on the screen; and the
// window's fitting of the canvas (letterbox, pointer mapping).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/render/canvas2d.h"
#include "platform/ui/ui_rect.h"
#include "render_fixture.h"

namespace ot::test {
namespace {

class CanvasDrawTest : public RenderFixture {
  protected:
    // Pixels in a canvas rectangle that differ from `background`.
    int inkIn(Rect r, Rgb background) const {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x)
                n += near(at(x, y), background, 8) ? 0 : 1;
        return n;
    }
};

TEST_F(CanvasDrawTest, RectsCornersAndClips) {
    Canvas2D& c = Canvas2D::current();
    c.rect({0, 0, 1280, 720}, {0, 0, 0, 1});
    c.rect({100, 100, 200, 100}, {1, 0, 0, 1});
    c.rect({400, 100, 200, 100}, {0, 1, 0, 1}, 40);
    c.rect({700, 100, 200, 100}, {1, 1, 1, 0.5f});
    c.pushClip({100, 300, 50, 50});
    c.rect({100, 300, 200, 200}, {0, 0, 1, 1});
    c.popClip();
    c.rect({100, 600, 20, 20}, {1, 1, 0, 1});  // after the pop: not clipped
    frame();
    EXPECT_TRUE(near(at(101, 101), {255, 0, 0}, 1));
    EXPECT_TRUE(near(at(298, 198), {255, 0, 0}, 1));
    EXPECT_TRUE(near(at(99, 99), {0, 0, 0}, 1));
    // Rounded: the corner pixel is empty, the middle of the edge is full.
    EXPECT_TRUE(near(at(402, 102), {0, 0, 0}, 10));
    EXPECT_TRUE(near(at(500, 101), {0, 255, 0}, 10));
    // Half-transparent white over black.
    EXPECT_TRUE(near(at(800, 150), {128, 128, 128}, 3));
    // Clipped to 50 x 50.
    EXPECT_TRUE(near(at(120, 320), {0, 0, 255}, 1));
    EXPECT_TRUE(near(at(170, 320), {0, 0, 0}, 1));
    EXPECT_TRUE(near(at(120, 370), {0, 0, 0}, 1));
    EXPECT_TRUE(near(at(110, 610), {255, 255, 0}, 1));
}

// A large box is drawn in pieces (a flat middle, a frame that works out the edge): see-through,
// it must come out even, no seam covered twice or left out, with its corners still round.
TEST_F(CanvasDrawTest, LargeSeeThroughBoxIsEvenToItsRoundedEdge) {
    Canvas2D& c = Canvas2D::current();
    c.rect({0, 0, 1280, 720}, {0, 0, 0, 1});
    c.rect({200, 200, 400, 300}, {1, 1, 1, 0.5f}, 30);
    frame();
    int uneven = 0;
    for (int y = 202; y < 498; ++y)
        for (int x = 202; x < 598; ++x) {
            // Leave out the four rounded corners.
            int dx = std::max({0, 230 - x, x - 569}), dy = std::max({0, 230 - y, y - 469});
            if (dx * dx + dy * dy > 26 * 26) continue;
            uneven += near(at(x, y), {128, 128, 128}, 2) ? 0 : 1;
        }
    EXPECT_EQ(uneven, 0);
    EXPECT_TRUE(near(at(203, 203), {0, 0, 0}, 2));  // outside the arc
    EXPECT_TRUE(near(at(199, 350), {0, 0, 0}, 2));  // beyond the edge
    EXPECT_TRUE(near(at(600, 350), {0, 0, 0}, 2));
    Rgb arc = at(208, 208);  // 45 degrees round the corner: on the arc, partly covered
    EXPECT_GT(arc.r, 3);
    EXPECT_LT(arc.r, 120);
}

// Kinds of drawing that do not overlap share draws; whatever overlaps must still come out in
// the order it was recorded, across kinds and clips: a panel recorded over a label hides it,
// the label over the panel before it shows, a clipped box over an unclipped one wins.
TEST_F(CanvasDrawTest, OverlapsKeepTheirRecordedOrderAcrossKinds) {
    Canvas2D& c = Canvas2D::current();
    c.rect({0, 0, 1280, 720}, {0, 0, 0, 1});
    c.rect({100, 100, 400, 200}, {1, 0, 0, 1}, 20);  // red panel
    c.text({100, 100, 400, 200}, "MMMM", 120, {1, 1, 1, 1}, HAlign::Center, VAlign::Middle,
           true);                                             // white over it
    c.icon({600, 100, 200, 200}, Icon::Pause, {1, 1, 0, 1});  // elsewhere
    c.rect({300, 80, 260, 240}, {0, 0, 1, 1}, 20);            // blue over the right half
    c.rect({900, 100, 200, 200}, {0, 1, 0, 1}, 20);           // green, alone
    c.pushClip({900, 100, 100, 200});
    c.rect({900, 100, 200, 200}, {1, 0, 1, 1});  // magenta, left half
    c.popClip();
    c.text({900, 100, 200, 200}, "MM", 100, {1, 1, 1, 1}, HAlign::Center, VAlign::Middle, true);
    frame();
    auto count = [&](Rect r, Rgb colour) {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x)
                n += near(at(x, y), colour, 4) ? 1 : 0;
        return n;
    };
    const Rgb white{255, 255, 255};
    EXPECT_GT(count({120, 120, 170, 160}, white), 1000);  // label shows on red
    EXPECT_EQ(count({310, 90, 240, 220}, white), 0);      // blue hides its half
    EXPECT_GT(count({310, 90, 240, 220}, {0, 0, 255}), 40000);
    EXPECT_GT(count({620, 120, 160, 160}, {255, 255, 0}), 5000);  // the icon
    EXPECT_TRUE(near(at(950, 110), {255, 0, 255}, 2));            // clipped magenta on green
    EXPECT_TRUE(near(at(1050, 110), {0, 255, 0}, 2));             // beyond the clip
    EXPECT_GT(count({900, 100, 100, 200}, white), 500);           // the label over both
    EXPECT_GT(count({1000, 100, 100, 200}, white), 500);
}

// Text over its drop shadow, drawn as one, comes out as the shadow's text and then the text
// drawn one after the other: the shadow on the right side, small sizes (the shadow's offset
// reaching past the glyph's room in the atlas) without ink from the atlas's other glyphs,
// and faded text with its shadow faded alike.
TEST_F(CanvasDrawTest, ShadowedTextMatchesItsShadowDrawnFirst) {
    struct Case {
        float size;
        Vec4 color;
        float shadowAlpha;
    };
    const Case cases[] = {{11, {1, 1, 1, 1}, 0.55f},
                          {22, {1, 0.82f, 0.2f, 1}, 0.55f},
                          {64, {0.96f, 0.97f, 1, 0.5f}, 0.275f}};
    const char* text = "Wij fog: 42.5";
    Canvas2D& c = Canvas2D::current();
    c.rect({0, 0, 1280, 720}, {0.3f, 0.4f, 0.5f, 1});
    float y = 10;
    for (const Case& k : cases) {
        const float h = k.size * 1.4f;
        c.shadowedText({10, y, 600, h}, text, k.size, k.color, k.shadowAlpha, 2);
        c.text({652, y + 2, 600, h}, text, k.size, {0, 0, 0, k.shadowAlpha});
        c.text({650, y, 600, h}, text, k.size, k.color);
        y += h + 20;
    }
    frame();
    int differing = 0, inked = 0;
    for (int py = 10; py < static_cast<int>(y); ++py)
        for (int px = 8; px < 640; ++px) {
            const Rgb a = at(px, py), b = at(px + 640, py);
            differing += near(a, b, 6) ? 0 : 1;
            inked += near(a, {77, 102, 128}, 3) ? 0 : 1;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 3000);
}

// Text up to a size is drawn from glyphs rasterised at the screen's size, kept in a cache of
// limited room: text asked for once it is full still draws (from the distance atlas), and
// what is drawn after the text blends as before it.
TEST_F(CanvasDrawTest, TextStillDrawsOnceTheGlyphCacheIsFull) {
    const char* line = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    Canvas2D& c = Canvas2D::current();
    c.rect({0, 0, 1280, 720}, {0, 0, 0, 1});
    // Sizes half a pixel apart are each rasterised anew: many times the cache's room.
    for (int i = 0; i < 80; ++i)
        c.shadowedText({0, (i % 8) * 50.0f, 1280, 100}, line, 60 + i * 0.5f, {1, 1, 1, 1}, 0.5f, 2,
                       HAlign::Left, VAlign::Top, true);
    c.text({20, 600, 1240, 60}, line, 41, {1, 0, 0, 1}, HAlign::Left, VAlign::Middle, true);
    c.rect({1200, 680, 60, 30}, {1, 1, 1, 0.5f});
    frame();
    int red = 0;
    for (int y = 590; y < 670; ++y)
        for (int x = 0; x < 1200; ++x) red += near(at(x, y), {255, 0, 0}, 40) ? 1 : 0;
    EXPECT_GT(red, 3000);
    EXPECT_TRUE(near(at(1230, 695), {128, 128, 128}, 3));  // straight alpha after the text
}

// The glyph cache's textures take turns frame by frame: glyphs first drawn in any frame
// (here the first, then a line new in the second) must look the same in every frame after,
// whichever texture the frame draws from.
TEST_F(CanvasDrawTest, TextLooksTheSameFrameAfterFrame) {
    auto draw = [](bool second) {
        Canvas2D& c = Canvas2D::current();
        c.rect({0, 0, 1280, 720}, {0.1f, 0.1f, 0.2f, 1});
        c.shadowedText({10, 10, 1200, 60}, "Distance 1234 M", 40, {1, 1, 1, 1}, 0.5f, 2);
        if (second) c.text({10, 100, 1200, 60}, "Overtakes: 57", 33, {1, 0.8f, 0.2f, 1});
    };
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < 5; ++i) {
        draw(i > 0);
        frame();
        frames.push_back(pixels);
    }
    for (int i = 2; i < 5; ++i) EXPECT_TRUE(frames[i] == frames[1]) << "frame " << i;
    draw(false);
    frame();
    EXPECT_TRUE(pixels == frames[0]);
}

TEST_F(CanvasDrawTest, TextAndEveryIconPutInkInTheirBoxes) {
    const Rgb bg{20, 30, 50};
    Canvas2D& c = Canvas2D::current();
    c.rect({0, 0, 1280, 720}, {bg.r / 255.0f, bg.g / 255.0f, bg.b / 255.0f, 1});
    const Icon icons[] = {Icon::Coin,      Icon::Lock,      Icon::Pause,      Icon::Play,
                          Icon::Gear,      Icon::ArrowLeft, Icon::ArrowRight, Icon::ArrowUp,
                          Icon::ArrowDown, Icon::Wheel,     Icon::Horn,       Icon::Check,
                          Icon::Close,     Icon::Clock,     Icon::Heart,      Icon::Star,
                          Icon::Road,      Icon::Bike,      Icon::Ad};
    const int n = static_cast<int>(std::size(icons));
    for (int i = 0; i < n; ++i) {
        Rect r{20.0f + (i % 10) * 124.0f, 20.0f + (i / 10) * 130.0f, 110, 110};
        c.rect(r, {1, 1, 1, 0.08f}, 14);
        c.icon(r, icons[i], i % 3 == 0 ? Vec4(1, 0.8f, 0.2f, 1) : Vec4(0.95f, 0.95f, 1, 1));
    }
    const Rect line{20, 300, 1240, 60};
    c.text(line, "Overtake: ride fast, pass close, earn coins!", 44, {1, 1, 1, 1}, HAlign::Left,
           VAlign::Middle, true);
    c.text({20, 370, 1240, 40},
           "Garage \xC2\xB7 Bikes \xE2\x80\xA2 Levels \xE2\x80\x94 5\xC3\x97 coins", 30,
           {0.8f, 0.9f, 1, 1});
    c.text({20, 420, 1240, 30}, "The quick brown fox jumps over the lazy dog 0123456789", 18,
           {1, 1, 1, 1});
    c.text({20, 460, 1240, 30}, "Small print at twelve", 12, {1, 1, 1, 1});
    c.text({20, 500, 1240, 200}, "1,250", 160, {1, 0.85f, 0.3f, 1}, HAlign::Right, VAlign::Bottom,
           true);
    frame();
    std::string path = ::testing::TempDir() + "overtake_canvas.png";
    renderer->screenshot(path);
    std::printf("canvas: %s\n", path.c_str());
    for (int i = 0; i < n; ++i) {
        Rect r{20.0f + (i % 10) * 124.0f, 20.0f + (i / 10) * 130.0f, 110, 110};
        EXPECT_GT(inkIn(r, bg), 110 * 110 / 8) << "icon " << i;
    }
    // Left-aligned text starts at the box's left edge and ends about where measured.
    Vec2 size = measureText("Overtake: ride fast, pass close, earn coins!", 44, true);
    EXPECT_GT(inkIn({20, 300, 40, 60}, bg), 50);
    EXPECT_GT(inkIn({20 + size.x - 40, 300, 40, 60}, bg), 20);
    EXPECT_EQ(inkIn({20 + size.x + 10, 300, 100, 60}, bg), 0);
    // Right- and bottom-aligned: ink near the box's right and bottom edges.
    EXPECT_GT(inkIn({1160, 600, 100, 100}, bg), 200);
}

// A window of any shape is filled: the canvas keeps at least 1280 x 720 and grows the other
// side, so nothing is boxed into 16:9, clicks land where they are drawn, and UI pinned to an
// edge sits at the window's edge.
TEST(WindowCanvas, WindowsOfAnyShapeAreFilledByTheCanvas) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    struct Case {
        int w, h;
        float canvasW, canvasH;
    };
    const Case cases[] = {
        {1280, 720, 1280, 720},  {1280, 800, 1280, 800},  // 16:10 grows down
        {1920, 720, 1920, 720},  {640, 360, 1280, 720},   // 21:9-ish grows across
        {1440, 1080, 1280, 960},                          // 4:3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        WindowOptions o;
        o.width = c.w;
        o.height = c.h;
        o.vsync = false;
        auto window = Window::create(o);
        if (!window) GTEST_SKIP() << "no GL context in this environment";
        EXPECT_NEAR(Canvas2D::width(), c.canvasW, 0.01f);
        EXPECT_NEAR(Canvas2D::height(), c.canvasH, 0.01f);
        const PixelRect v = window->canvasViewport();
        EXPECT_EQ(v.x, 0);
        EXPECT_EQ(v.y, 0);
        EXPECT_EQ(v.w, window->drawableWidth());
        EXPECT_EQ(v.h, window->drawableHeight());
        const Rect screen = uiScreenRect();
        EXPECT_NEAR(screen.w, c.canvasW, 0.01f);
        EXPECT_NEAR(screen.h, c.canvasH, 0.01f);
        // The window's corners and centre are the canvas's.
        const Vec2 topLeft = window->toCanvas(0, 0);
        const Vec2 mid = window->toCanvas(c.w / 2.0f, c.h / 2.0f);
        const Vec2 bottomRight = window->toCanvas(static_cast<float>(c.w), static_cast<float>(c.h));
        EXPECT_NEAR(topLeft.x, 0, 0.5f);
        EXPECT_NEAR(topLeft.y, 0, 0.5f);
        EXPECT_NEAR(mid.x, c.canvasW / 2, 0.5f);
        EXPECT_NEAR(mid.y, c.canvasH / 2, 0.5f);
        EXPECT_NEAR(bottomRight.x, c.canvasW, 0.5f);
        EXPECT_NEAR(bottomRight.y, c.canvasH, 0.5f);
    }
    EXPECT_EQ(Canvas2D::width(), Canvas2D::kWidth);  // a closed window leaves the reference
}

}  // namespace
}  // namespace ot::test
