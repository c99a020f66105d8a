/*
 * Keeps a list of timed callbacks and feeds each its eased progress as scaled time passes.
 * Replacing, killing and finishing a tween all just mark it dead; dead entries are erased once no
 * tick is running, because callbacks may add or kill tweens while tick() walks the vector by
 * index. The queries skip dead entries, so a tween counts as gone as soon as it is marked.
 */
#include "engine/tween.h"

#include <algorithm>

namespace pimbo::engine {

TweenId TweenManager::add(uint64_t owner, float duration, Ease ease, std::function<void(float)> apply,
                          std::function<void()> onComplete, TweenTarget target) {
    if (target.thing) {
        bool replaced = false;
        for (auto& t : tweens_)
            if (!t.dead && t.target == target) t.dead = replaced = true;
        if (replaced && !ticking_) std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
    }
    TweenId id = nextId_++;
    tweens_.push_back({id, owner, duration, 0.0f, ease, std::move(apply), std::move(onComplete), target});
    return id;
}

void TweenManager::tick(float scaledDelta) {
    ticking_ = true;
    const size_t count = tweens_.size();  // tweens added by a callback start next frame
    for (size_t i = 0; i < count; ++i) {
        if (tweens_[i].dead) continue;
        Tween& t = tweens_[i];
        t.elapsed += scaledDelta;
        // Sixty frames of 1/60 s add up a hair short of one second in floats: allow for it.
        float progress = t.duration <= 0 || t.elapsed + 1e-5f >= t.duration ? 1.0f : t.elapsed / t.duration;
        auto apply = t.apply;  // the callback may add tweens and move the vector
        apply(progress >= 1.0f ? 1.0f : applyEase(t.ease, progress));
        // `t` may dangle once apply has grown the vector, so the tween is reached by index again.
        // One killed during its own apply does not complete.
        if (progress >= 1.0f && !tweens_[i].dead) {
            tweens_[i].dead = true;
            // Moved out before the call, since onComplete may add a tween and reallocate the
            // vector that held it. Already marked dead, this tween is no longer running in the
            // callback's eyes.
            if (auto done = std::move(tweens_[i].onComplete)) done();
        }
    }
    ticking_ = false;
    std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
}

void TweenManager::kill(TweenId id) {
    for (auto& t : tweens_)
        if (t.id == id) t.dead = true;
    if (!ticking_) std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
}

void TweenManager::killOwner(uint64_t owner) {
    for (auto& t : tweens_)
        if (t.owner == owner) t.dead = true;
    if (!ticking_) std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
}

void TweenManager::killAll() {
    for (auto& t : tweens_) t.dead = true;
    // During a tick the entries stay, marked dead, and the loop passes over those it has not
    // reached.
    if (!ticking_) tweens_.clear();
}

bool TweenManager::isRunning(TweenId id) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return t.id == id && !t.dead; });
}

size_t TweenManager::count() const {
    return std::count_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return !t.dead; });
}

}  // namespace pimbo::engine
