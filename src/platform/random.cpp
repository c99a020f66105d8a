/*
 * Each range() shapes raw 64-bit engine output itself: integers by rejection and remainder, reals
 * by scaling the top bits to 0 … 1. An integer call may use several draws, a real one uses one,
 * and an empty range uses none, so changing any call shifts the later sequence.
 */
#include "platform/random.h"

#include <algorithm>

namespace pimbo::platform {

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first because the span from INT_MIN to INT_MAX does not fit an int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Draws below the threshold would make the low values more likely; draw again.
    const std::uint64_t threshold = (0 - span) % span;
    std::uint64_t draw;
    // The threshold is 2^64 mod span: for span 10 it is 6, so draws 0 … 5 are repeated and each
    // remainder is left with equally many draws.
    do draw = engine_();
    while (draw < threshold);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(draw % span));
}

float Random::range(float minInclusive, float maxInclusive) {
    // Written as a negation so that a NaN bound also returns the minimum.
    if (!(maxInclusive > minInclusive)) return minInclusive;
    constexpr std::uint64_t kSteps = (std::uint64_t{1} << 24) - 1;  // 0 and 1 both reachable
    // The shift leaves 24 bits, which a float holds exactly.
    float unit = static_cast<float>(engine_() >> 40) / static_cast<float>(kSteps);
    // Rounding in the scaling could land just past a bound; the clamp keeps the range closed.
    return std::clamp(minInclusive + (maxInclusive - minInclusive) * unit, minInclusive, maxInclusive);
}

double Random::range(double minInclusive, double maxInclusive) {
    if (!(maxInclusive > minInclusive)) return minInclusive;
    constexpr std::uint64_t kSteps = (std::uint64_t{1} << 53) - 1;
    double unit = static_cast<double>(engine_() >> 11) / static_cast<double>(kSteps);
    return std::clamp(minInclusive + (maxInclusive - minInclusive) * unit, minInclusive, maxInclusive);
}

Random& defaultRandom() {
    static Random source{[] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }()};
    return source;
}

void seedDefaultRandom(std::uint64_t seed) { defaultRandom().reseed(seed); }

}  // namespace pimbo::platform
