#pragma once
// Tweens: a value moved from where it is to a target over a duration of scaled time.
// Each ends exactly on its target; killAll() clears every running tween of the scene.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/ease.h"

namespace pimbo::engine {

using TweenId = uint64_t;

class TweenManager {
public:
    // `apply` receives the eased progress 0..1 (exactly 1 on the last call); `owner` is the object whose
    // removal kills the tween.
    TweenId add(uint64_t owner, float duration, Ease ease, std::function<void(float)> apply,
                std::function<void()> onComplete = {});
    void tick(float scaledDelta);
    void kill(TweenId id);
    void killOwner(uint64_t owner);
    void killAll();
    bool isRunning(TweenId id) const;
    size_t count() const;

private:
    struct Tween {
        TweenId id;
        uint64_t owner;
        float duration;
        float elapsed;
        Ease ease;
        std::function<void(float)> apply;
        std::function<void()> onComplete;
        bool dead = false;
    };
    std::vector<Tween> tweens_;
    TweenId nextId_ = 1;
    bool ticking_ = false;
};

}  // namespace pimbo::engine
