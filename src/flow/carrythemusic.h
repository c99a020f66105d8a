#pragma once
// The background music, on one object that survives scene changes: it plays on through home, hub
// and shop, stops for good in a mini-game, and fades out for good when the pet falls asleep.
#include "engine/component.h"

namespace pimbo::engine {
class AudioSource;
}

namespace pimbo::flow {

class carrythemusic : public engine::Component {
public:
    // The one surviving copy in this run of the game.
    static inline carrythemusic* instance = nullptr;
    static constexpr float kFadeSeconds = 2.5f;

    engine::AudioSource* musicsource = nullptr;
    bool played = false;

    // Runs before any other component of its scene, so a second copy is gone before it does anything.
    int startOrder() const override { return engine::start_order::kDataKeeper - 100; }
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    engine::Sequence fadeOut();
};

}  // namespace pimbo::flow
