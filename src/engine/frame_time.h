#pragma once
#include <cstdint>

namespace pimbo::engine {

// The frame's clock. Scaled values stop when timeScale is 0; unscaled ones never do.
struct FrameTime {
    double time = 0;            // scaled seconds since the game started
    double unscaledTime = 0;
    float deltaTime = 0;        // this frame's scaled duration
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    uint64_t frameCount = 0;
    static constexpr float kFixedStep = 1.0f / 60.0f;  // physics step, in scaled seconds
};

}  // namespace pimbo::engine
