#pragma once
// The random number source: whole numbers in a half-open range, real numbers in a closed range.
//
// The numbers come from a 64-bit Mersenne Twister through this file's own mapping (not the
// standard library's distributions), so a seed gives the same sequence on every platform.
#include <cstdint>
#include <random>

namespace pimbo::platform {

class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}

    // min ≤ value < maxExclusive, every value equally likely; min when the range is empty.
    int range(int minInclusive, int maxExclusive);
    // min ≤ value ≤ max; min when max ≤ min.
    float range(float minInclusive, float maxInclusive);
    double range(double minInclusive, double maxInclusive);

    void reseed(std::uint64_t seed) { engine_.seed(seed); }

private:
    std::mt19937_64 engine_;
};

// The process-wide source, seeded from std::random_device unless seedDefaultRandom() was
// called (the --seed option). For the frame loop's thread.
Random& defaultRandom();
void seedDefaultRandom(std::uint64_t seed);

}  // namespace pimbo::platform
