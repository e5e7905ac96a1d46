// Text metrics without a GL context (what the UI lays out with), glyphs rasterised for the
// screen, and the UTF-8 reader.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/render/canvas2d.h"
#include "platform/render/font.h"

namespace ot {
namespace {

TEST(MeasureText, GrowsWithTextAndSize) {
    ASSERT_TRUE(Font::get(false).loaded()) << "fonts-dejavu-core is not installed";
    Vec2 one = measureText("8", 20), three = measureText("888", 20), big = measureText("888", 40);
    EXPECT_GT(one.x, 5);
    EXPECT_NEAR(three.x, 3 * one.x, 0.01f);  // digits are the same width
    EXPECT_NEAR(big.x, 2 * three.x, 0.01f);
    EXPECT_NEAR(big.y, 2 * three.y, 0.01f);
    EXPECT_NEAR(one.y, 20 * 1.164f, 0.5f);  // one line is about 1.16 ems
    EXPECT_GT(measureText("Garage", 20).x, measureText("Gara", 20).x);
    EXPECT_GT(measureText("WWW", 20, true).x, measureText("WWW", 20, false).x);
    EXPECT_EQ(measureText("", 20).x, 0);
    EXPECT_NEAR(measureText("", 20).y, one.y, 1e-4);
    // Several lines: the widest line, and each extra line adds the line spacing.
    Vec2 lines = measureText("88\n8888\n8", 20);
    EXPECT_NEAR(lines.x, 4 * one.x, 0.01f);
    EXPECT_NEAR(lines.y, one.y + 2 * 20 * Font::get(false).lineSpacing(), 0.01f);
    // Kerning pulls some pairs together.
    EXPECT_LT(measureText("AV", 40).x, measureText("A", 40).x + measureText("V", 40).x);
    // A character outside the font set measures as '?'.
    EXPECT_NEAR(measureText("\xE4\xB8\xAD", 20).x, measureText("?", 20).x, 1e-4);
}

// A glyph rasterised for the screen: its ink stands on the baseline at its pixel size, the
// pen's fraction of a pixel moves it right, and the shadow channel holds the same ink
// moved right and down by the offset (nothing there without a shadow).
TEST(BakedGlyph, InkSitsOnTheBaselineAndTheShadowIsItMovedRightAndDown) {
    const Font& font = Font::get(true);
    ASSERT_TRUE(font.loaded()) << "fonts-dejavu-core is not installed";
    const Glyph& h = font.glyph('H');
    // Where the ink is, in pixels from the pen on the baseline (y down), with its weight.
    struct Ink {
        double x = 0, y = 0, total = 0;
        int top = 1 << 20, bottom = -(1 << 20);
    };
    auto inkOf = [](const BakedGlyph& b, int channel) {
        Ink ink;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) {
                const int v = b.pixels[(static_cast<size_t>(y) * b.width + x) * 2 + channel];
                if (v == 0) continue;
                ink.x += (b.left + x + 0.5) * v;
                ink.y += (b.top + y + 0.5) * v;
                ink.total += v;
                if (v > 128) ink.top = std::min(ink.top, b.top + y);
                if (v > 128) ink.bottom = std::max(ink.bottom, b.top + y);
            }
        if (ink.total > 0) ink.x /= ink.total, ink.y /= ink.total;
        return ink;
    };
    struct Case {
        float em, shift, shadow;
    };
    const Case cases[] = {{22, 0, 2}, {34, 0.5f, 2}, {64, 0.25f, 3}, {16, 0.75f, 0}};
    BakedGlyph plain, b;
    ASSERT_TRUE(font.bake(h, 34, 0, 0, plain));
    for (const Case& k : cases) {
        ASSERT_TRUE(font.bake(h, k.em, k.shift, k.shadow, b)) << k.em;
        ASSERT_EQ(b.pixels.size(), static_cast<size_t>(b.width) * b.height * 2);
        const Ink ink = inkOf(b, 0), shade = inkOf(b, 1);
        // A capital stands from the baseline up to its cap height.
        EXPECT_NEAR(ink.bottom, -1, 1) << k.em;
        EXPECT_NEAR(ink.top, -font.capHeight() * k.em, 1.5) << k.em;
        if (k.shadow == 0) {
            EXPECT_EQ(shade.total, 0) << k.em;
            continue;
        }
        EXPECT_NEAR(shade.total, ink.total, ink.total * 0.01) << k.em;
        EXPECT_NEAR(shade.x - ink.x, k.shadow, 0.05) << k.em;
        EXPECT_NEAR(shade.y - ink.y, k.shadow, 0.05) << k.em;
    }
    // Half a pixel of pen moves the ink half a pixel right.
    BakedGlyph shifted;
    ASSERT_TRUE(font.bake(h, 34, 0.5f, 0, shifted));
    EXPECT_NEAR(inkOf(shifted, 0).x - inkOf(plain, 0).x, 0.5, 0.05);
    EXPECT_FALSE(font.bake(font.glyph(' '), 34, 0, 2, b));  // a space has nothing to draw
}

TEST(Utf8, DecodesAndReplacesBadBytes) {
    struct Case {
        std::string text;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"Ab", {'A', 'b'}},
        {"\xC3\x97", {0xD7}},               // multiplication sign
        {"\xE2\x80\x94!", {0x2014, '!'}},   // em dash
        {"\xF0\x9F\x8F\x8D", {0x1F3CD}},    // four bytes
        {"\xC3", {'?'}},                    // cut short
        {"\x80x", {'?', 'x'}},              // stray continuation byte
        {"\xE2\x28\xA1", {'?', '(', '?'}},  // bad continuation
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> got;
        for (size_t i = 0; i < c.text.size();) got.push_back(nextCodepoint(c.text, i));
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

}  // namespace
}  // namespace ot
