// The race screens' number formats read exactly as printf's "%.1f" and "%02lld" would write them,
// for the values a ride shows and the awkward ones: halves that round, negative zero, the
// largest floats, infinities and NaN.
#include "ui/race/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace {

std::string printed(const char* format, auto value) {
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, format, value);
    return std::string(buf, static_cast<size_t>(n));
}

TEST(NumberText, OneDecimalReadsAsPrintfWrites) {
    const float lim = std::numeric_limits<float>::max();
    std::vector<float> values = {
        0.0f,    -0.0f,  0.05f,    0.15f,     0.25f,
        0.35f,   2.45f,  -0.04f,   -0.05f,    99.95f,
        123.45f, 1e-30f, -1e-30f,  1e7f,      3e9f,
        lim,     -lim,   INFINITY, -INFINITY, std::numeric_limits<float>::denorm_min()};
    // Speeds and wheelie times as a ride shows them, and anything in between.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> ride(0.0f, 400.0f);
    for (int i = 0; i < 20000; ++i) values.push_back(ride(rng));
    for (float v : values)
        EXPECT_EQ(std::string(ot::race_text::fixed1(v).view()),
                  printed("%.1f", static_cast<double>(v)))
            << v;
    // NaN: printf's spelling, sign and all.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(std::string(ot::race_text::fixed1(nan).view()), printed("%.1f", double(nan)));
}

TEST(NumberText, TwoDigitsReadAsPrintfWrites) {
    for (long long v :
         {0LL, 5LL, 9LL, 10LL, 59LL, 99LL, 100LL, 12345LL, -1LL, -9LL, -10LL,
          std::numeric_limits<long long>::max(), std::numeric_limits<long long>::min()})
        EXPECT_EQ(std::string(ot::race_text::twoDigits(v).view()), printed("%02lld", v)) << v;
}

}  // namespace
