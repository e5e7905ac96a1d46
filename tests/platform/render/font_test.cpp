// Text metrics without a GL context (what the UI lays out with) and the UTF-8 reader.
#include <gtest/gtest.h>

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
