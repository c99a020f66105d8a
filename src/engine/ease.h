#pragma once
// Ease functions: t in 0..1 to an eased 0..1, each exact at both ends.

namespace pimbo::engine {

enum class Ease { Linear, OutQuad, InQuad, InOutQuad, OutBack, OutCubic, InOutSine };

constexpr float applyEase(Ease e, float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (e) {
        case Ease::Linear: return t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InQuad: return t * t;
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::OutCubic: { float u = 1 - t; return 1 - u * u * u; }
        case Ease::OutBack: {
            constexpr float c1 = 1.70158f, c3 = c1 + 1;
            float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
        case Ease::InOutSine: return t * t * (3 - 2 * t);  // smoothstep: close to a sine, and constexpr
    }
    return t;
}

}  // namespace pimbo::engine
