// Seedable random numbers. Every draw of the game goes through this generator, so
// a run with a seed replays exactly; the mapping from raw draws to ranges is our
// own and the same on every platform.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    int Range(int minInclusive, int maxExclusive);   // maxExclusive <= minInclusive gives minInclusive
    float Range(float minInclusive, float maxInclusive);
    float Value();                                   // [0, 1]

private:
    uint32_t Next32();
    std::mt19937 gen_;
};

}  // namespace engine
