// Seeded random numbers. One generator serves the whole run so a seed replays a ride;
// systems that must not disturb it (content decoration) take their own Random.
#pragma once

#include <cstdint>

namespace ot {

class Random {
public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);
    uint32_t nextU32();
    // Whole number in [minInclusive, maxExclusive); returns min when the range is empty.
    int range(int minInclusive, int maxExclusive);
    // Float in [min, max], both ends included.
    float range(float min, float max);
    // Float in [0, 1].
    float value();

private:
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

// The run's generator (seeded by --seed).
Random& globalRandom();

}  // namespace ot
