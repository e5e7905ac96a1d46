#include "platform/audio/packed_pcm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace ot {
namespace {

constexpr size_t B = PackedPcm::kBlock;

std::vector<int16_t> make(size_t n, const std::function<int16_t(size_t)>& f) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = f(i);
    return s;
}

uint32_t noise(size_t i) {  // a fixed hash: full-scale noise that no predictor helps
    uint64_t x = (i + 1) * 0x9E3779B97F4A7C15ull;
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    return static_cast<uint32_t>(x >> 32);
}

// Every kind of signal comes back bit for bit, at lengths around the block size.
TEST(PackedPcm, GivesBackExactlyWhatWasPacked) {
    struct Case {
        const char* name;
        std::function<int16_t(size_t)> f;
    };
    const Case cases[] = {
        {"silence", [](size_t) { return int16_t{0}; }},
        {"tone", [](size_t i) { return static_cast<int16_t>(12000 * std::sin(0.031 * i)); }},
        {"noise", [](size_t i) { return static_cast<int16_t>(noise(i)); }},
        // Full-scale swings between the extremes: the largest residuals a predictor can make.
        {"extremes", [](size_t i) { return static_cast<int16_t>(i % 3 ? -32768 : 32767); }},
        {"steps", [](size_t i) { return static_cast<int16_t>((i / 700) % 2 ? 30000 : -30000); }},
        // Rare spikes in silence: runs of zero bits of every length, ending anywhere in the
        // reader's window.
        {"spikes",
         [](size_t i) { return static_cast<int16_t>(noise(i) % 61 ? 0 : noise(i) % 4000); }},
    };
    for (const Case& c : cases)
        for (size_t n : {size_t{0}, size_t{1}, size_t{3}, B - 1, B, B + 1, 3 * B + 17, 64 * B}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(n) + " samples");
            const std::vector<int16_t> s = make(n, c.f);
            const PackedPcm p = PackedPcm::pack(s);
            ASSERT_EQ(p.size(), n);
            std::vector<int16_t> back(n, 1234);
            p.read(0, n, back.data());
            ASSERT_EQ(back, s);
        }
}

// Any range reads back on its own, across block edges and at the very end: a stream seeks
// anywhere and reads a chunk at a time.
TEST(PackedPcm, AnyRangeReadsBackOnItsOwn) {
    const std::vector<int16_t> s = make(5 * B + 100, [](size_t i) {
        return static_cast<int16_t>(9000 * std::sin(0.01 * i) + (noise(i) % 512));
    });
    const PackedPcm p = PackedPcm::pack(s);
    struct Range {
        size_t first, count;
    };
    for (const Range r :
         {Range{0, 1}, Range{B - 1, 2}, Range{B, B}, Range{B / 2, 3 * B}, Range{5 * B, 100},
          Range{s.size() - 1, 1}, Range{s.size(), 0}, Range{1234, 2756}}) {
        SCOPED_TRACE(std::to_string(r.first) + " + " + std::to_string(r.count));
        std::vector<int16_t> got(r.count);
        p.read(r.first, r.count, got.data());
        ASSERT_TRUE(std::equal(got.begin(), got.end(), s.begin() + static_cast<long>(r.first)));
    }
}

// The point of packing: music-like signals take well under their plain size, and noise
// that cannot be packed costs little more than plain.
TEST(PackedPcm, PackedSizeFollowsTheSignal) {
    const size_t n = 40 * B;
    const auto tone = make(n, [](size_t i) {
        return static_cast<int16_t>(9000 * std::sin(0.02 * i) + 3000 * std::sin(0.13 * i));
    });
    const auto hiss = make(n, [](size_t i) { return static_cast<int16_t>(noise(i)); });
    EXPECT_LT(PackedPcm::pack(tone).bytes(), n * 2 / 2);
    EXPECT_LT(PackedPcm::pack(hiss).bytes(), n * 2 * 11 / 10);
}

}  // namespace
}  // namespace ot
