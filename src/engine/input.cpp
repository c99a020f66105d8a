#include "engine/input.h"

namespace pimbo::engine {

void Input::pointerDown(Vec2 screen) { fed_.push_back({Fed::Down, screen}); }
void Input::pointerMove(Vec2 screen) { fed_.push_back({Fed::Move, screen}); }
void Input::pointerUp(Vec2 screen) { fed_.push_back({Fed::Up, screen}); }

bool Input::keyPressed(Key key) const { return std::find(keys_.begin(), keys_.end(), key) != keys_.end(); }

void Input::beginFrame() {
    keys_.swap(fedKeys_);
    fedKeys_.clear();
    focusLost_ = focusGained_ = false;
    if (fedFocus_ >= 0 && (fedFocus_ == 1) != focused_) {
        focused_ = fedFocus_ == 1;
        (focused_ ? focusGained_ : focusLost_) = true;
    }
    fedFocus_ = -1;
    pressedThisFrame_ = false;
    releasedThisFrame_ = false;
    lastPosition_ = position_;
    bool sawDown = false;
    size_t i = 0;
    for (; i < fed_.size(); ++i) {
        const Fed& f = fed_[i];
        if (f.kind == Fed::Down) {
            if (held_) continue;
            // A new press after this frame's release waits for the next frame, so the release
            // reaches the first target before the second press is routed.
            if (releasedThisFrame_) break;
            held_ = true;
            pressedThisFrame_ = true;
            sawDown = true;
            position_ = lastPosition_ = f.at;
        } else if (f.kind == Fed::Move) {
            position_ = f.at;
        } else if (held_) {
            // A release fed in the frame of its press waits for the next frame, so a quick tap
            // still shows as a press and then a release.
            if (sawDown) break;
            held_ = false;
            releasedThisFrame_ = true;
            position_ = f.at;
        }
    }
    fed_.erase(fed_.begin(), fed_.begin() + static_cast<long>(i));
    // A new press is unclaimed until the runtime routes it; with no press left, nothing holds it.
    if (pressedThisFrame_ || (!held_ && !releasedThisFrame_)) setPressTaker(PressTaker::None, 0);
    touches_.clear();
    if (held_ || releasedThisFrame_) {
        Touch t;
        t.position = position_;
        t.deltaPosition = position_ - lastPosition_;
        t.phase = pressedThisFrame_ ? TouchPhase::Began
                  : releasedThisFrame_ ? TouchPhase::Ended
                  : (t.deltaPosition == Vec2{}) ? TouchPhase::Stationary
                                                : TouchPhase::Moved;
        touches_.push_back(t);
    }
}

}  // namespace pimbo::engine
