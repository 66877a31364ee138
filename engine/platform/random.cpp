#include "engine/platform/random.h"

#include <algorithm>

namespace engine {

// Both halves of the seed feed the generator, so seeds that differ only in their
// high 32 bits give different sequences. std::seed_seq and mt19937 are defined
// exactly by the standard, hence the same sequence everywhere.
void Random::Seed(uint64_t seed) {
    std::seed_seq seq{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32)};
    gen_.seed(seq);
}

uint32_t Random::Next32() { return static_cast<uint32_t>(gen_()); }

// [minInclusive, maxExclusive): draws that fall in the incomplete last block of
// the 2^32 range are drawn again, so every result is equally likely.
int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint64_t span = static_cast<uint64_t>(int64_t{maxExclusive} - int64_t{minInclusive});
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t r;
    do r = Next32();
    while (r >= limit);
    return static_cast<int>(int64_t{minInclusive} + static_cast<int64_t>(r % span));
}

// [minInclusive, maxInclusive]: both ends can come out. Rounding of the float
// arithmetic is clamped so that no result leaves the range.
float Random::Range(float minInclusive, float maxInclusive) {
    const float v = minInclusive + (maxInclusive - minInclusive) * Value();
    const auto [lo, hi] = std::minmax(minInclusive, maxInclusive);
    return std::clamp(v, lo, hi);
}

// [0, 1]: both 0 and 1 can come out.
float Random::Value() { return static_cast<float>(Next32()) / 4294967295.0f; }

}  // namespace engine
