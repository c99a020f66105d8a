#pragma once
// Touches, the primary press and device tilt, as the game reads them each frame.
// Backends and automation scripts feed it; both go through the same path.
#include <vector>

#include "engine/math.h"

namespace pimbo::engine {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;       // 540x960 screen pixels, y down
    Vec2 deltaPosition;  // since the last frame
};

class Input {
public:
    // Feeding, between frames.
    void pointerDown(Vec2 screen);
    void pointerMove(Vec2 screen);
    void pointerUp(Vec2 screen);
    void setTilt(float x) { tilt_ = x < -1 ? -1 : (x > 1 ? 1 : x); }

    // Called by the engine at the start of a frame: turns what was fed into this frame's state.
    void beginFrame();

    // Reading, during a frame.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int i) const { return touches_[static_cast<size_t>(i)]; }
    bool primaryPressed() const { return pressedThisFrame_; }    // went down this frame
    bool primaryHeld() const { return held_; }
    bool primaryReleased() const { return releasedThisFrame_; }  // went up this frame
    Vec2 primaryPosition() const { return position_; }
    float tilt() const { return tilt_; }  // -1 .. 1, left to right

private:
    struct Fed {
        enum Kind { Down, Move, Up } kind;
        Vec2 at;
    };
    std::vector<Fed> fed_;
    std::vector<Touch> touches_;
    bool held_ = false, pressedThisFrame_ = false, releasedThisFrame_ = false;
    Vec2 position_, lastPosition_;
    float tilt_ = 0;
};

}  // namespace pimbo::engine
