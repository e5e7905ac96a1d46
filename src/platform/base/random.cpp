/*
 * Generates the random sequence by stepping one 64-bit state; the range and value helpers draw
 * from nextU32, so each draw shifts what follows.
 */
#include "platform/base/random.h"

namespace ot {

// PCG32: small, fast and identical on every platform, so seeded rides replay anywhere.
void Random::setSeed(uint64_t seed) {
    state_ = 0;
    // The increment must be odd for the state to run through its full period.
    inc_ = (seed << 1u) | 1u;
    nextU32();
    state_ += 0x853c49e6748fea9bULL ^ seed;
    nextU32();
}

uint32_t Random::nextU32() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    // The mask keeps the shift below 32 when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

int Random::range(int minInclusive, int maxExclusive) {
    // An empty range uses up no draw.
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened to 64 bits because the span can exceed an int. For range(3, 7) the span is 4, and a
    // draw of 10 gives 3 + 2 = 5.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<int64_t>(nextU32() % span));
}

float Random::value() { return static_cast<float>(nextU32()) / 4294967295.0f; }

float Random::range(float min, float max) { return min + (max - min) * value(); }

Random& globalRandom() {
    static Random random(1);
    return random;
}

}  // namespace ot
