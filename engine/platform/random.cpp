#include "engine/platform/random.h"

#include <algorithm>

namespace engine {

// Both halves of the seed feed the generator, so seeds that differ only in their
// high 32 bits give different sequences. std::seed_seq and mt19937 are defined
// exactly by the standard, hence the same sequence everywhere.
void Mt19937Source::Seed(uint64_t seed) {
    std::seed_seq seq{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32)};
    gen_.seed(seq);
}

void Pcg32Source::Seed(uint64_t initState, uint64_t stream) {
    state_ = 0;
    increment_ = (stream << 1) | 1;
    Next();
    state_ += initState;
    Next();
}

uint32_t Pcg32Source::Next() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + increment_;
    const auto xorShifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
    const auto rotation = static_cast<uint32_t>(old >> 59);
    return (xorShifted >> rotation) | (xorShifted << ((32 - rotation) & 31));
}

// [minInclusive, maxExclusive): draws that fall in the incomplete last block of
// the 2^32 range are drawn again, so every result is equally likely.
template <class Source>
int BasicRandom<Source>::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint64_t span = static_cast<uint64_t>(int64_t{maxExclusive} - int64_t{minInclusive});
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t r;
    do r = source_.Next();
    while (r >= limit);
    return static_cast<int>(int64_t{minInclusive} + static_cast<int64_t>(r % span));
}

// [minInclusive, maxInclusive]: both ends can come out. Rounding of the float
// arithmetic is clamped so that no result leaves the range.
template <class Source>
float BasicRandom<Source>::Range(float minInclusive, float maxInclusive) {
    const float v = minInclusive + (maxInclusive - minInclusive) * Value();
    const auto [lo, hi] = std::minmax(minInclusive, maxInclusive);
    return std::clamp(v, lo, hi);
}

// [0, 1]: both 0 and 1 can come out.
template <class Source>
float BasicRandom<Source>::Value() {
    return static_cast<float>(source_.Next()) / 4294967295.0f;
}

template class BasicRandom<Mt19937Source>;
template class BasicRandom<Pcg32Source>;

}  // namespace engine
