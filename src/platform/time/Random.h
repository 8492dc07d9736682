#pragma once
// A seeded random source with the same sequence on every platform (xoshiro256**).

#include <cstdint>

namespace trovanix {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);
    std::uint64_t nextU64();
    // Uniform in [0, 1].
    float value();
    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);

private:
    std::uint64_t s_[4]{};
};

}  // namespace trovanix
