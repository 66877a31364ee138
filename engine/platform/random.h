// Seedable random numbers. Every draw of the game goes through these generators,
// so a run with a seed replays exactly; the mapping from raw draws to ranges is
// our own and the same on every platform, whichever source gives the raw draws.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

// Raw 32-bit draws from the standard library's Mersenne twister, defined exactly
// by the standard. About 5 KB of state.
class Mt19937Source {
public:
    void Seed(uint64_t seed);
    uint32_t Next() { return static_cast<uint32_t>(gen_()); }

private:
    std::mt19937 gen_;
};

// Raw 32-bit draws from a permuted congruential generator (PCG32, XSH RR): 16
// bytes of state, for parts that keep a generator each by the hundred.
class Pcg32Source {
public:
    void Seed(uint64_t seed) { Seed(seed, kStream); }
    // The published reference seeding: `stream` picks one of 2^63 sequences.
    void Seed(uint64_t initState, uint64_t stream);
    uint32_t Next();

private:
    static constexpr uint64_t kStream = 54;
    uint64_t state_ = 0;
    uint64_t increment_ = 1;
};

// Ranges and unit values over the raw draws of `Source`.
template <class Source>
class BasicRandom {
public:
    explicit BasicRandom(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed) { source_.Seed(seed); }
    int Range(int minInclusive, int maxExclusive);   // maxExclusive <= minInclusive gives minInclusive
    float Range(float minInclusive, float maxInclusive);
    float Value();                                   // [0, 1]

private:
    Source source_;
};

using Random = BasicRandom<Mt19937Source>;       // the game's draws
using SmallRandom = BasicRandom<Pcg32Source>;    // the same mapping on a small state

extern template class BasicRandom<Mt19937Source>;
extern template class BasicRandom<Pcg32Source>;

}  // namespace engine
