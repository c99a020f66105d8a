#pragma once
// The comfort setting "calm motion": nothing sways, bounces or overshoots for decoration, and
// transitions take longer. Read where each motion is made, so a change shows at once.
//
//   moveXTo(rooms, x, transitionSeconds(engine(), 0.25f));
//   if (!calmMotion(engine())) turn("head", 2.5f * sway);
#include "engine/engine.h"
#include "platform/settings.h"

namespace pimbo::engine {

// How much longer a transition takes with calm motion.
inline constexpr float kCalmTransitionSlower = 2.0f;

inline bool calmMotion(const Engine& engine) {
    const auto* settings = engine.service<platform::Settings>();
    return settings && settings->calmMotion();
}

// A transition's length, longer when the motion is calm.
inline float transitionSeconds(const Engine& engine, float seconds) {
    return calmMotion(engine) ? seconds * kCalmTransitionSlower : seconds;
}

}  // namespace pimbo::engine
