#pragma once
// Tweens: a value moved from where it is to a target over a duration of scaled time.
// Each ends exactly on its target; killAll() clears every running tween of the scene. A tween made
// for a target (a thing and one of its properties) replaces the one running on that same target.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/ease.h"

namespace pimbo::engine {

using TweenId = uint64_t;

// Which value of a thing a tween moves. Position covers the x alone as well (moveXTo), and colour
// covers the opacity (a fade is a colour tween of its alpha): each writes over the other.
enum class TweenProperty { Position, Scale, Rotation, AnchoredPosition, Color, Volume };

// What a tween moves: the thing (an object or a component) and its property. A default target is
// none: such tweens (a plain value handed to a function) never replace each other.
struct TweenTarget {
    const void* thing = nullptr;
    TweenProperty property = TweenProperty::Position;
    bool operator==(const TweenTarget&) const = default;
};

class TweenManager {
public:
    // `apply` receives the eased progress 0..1 (exactly 1 on the last call); `owner` is the object whose
    // removal kills the tween. A tween already running on `target` is killed (its onComplete never
    // runs) and the new one starts from where that one left the value.
    TweenId add(uint64_t owner, float duration, Ease ease, std::function<void(float)> apply,
                std::function<void()> onComplete = {}, TweenTarget target = {});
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
        TweenTarget target;
        bool dead = false;
    };
    std::vector<Tween> tweens_;
    TweenId nextId_ = 1;
    bool ticking_ = false;
};

}  // namespace pimbo::engine
