#pragma once
// Touches, the primary press and device tilt, as the game reads them each frame.
// Backends and automation scripts feed it; both go through the same path.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/math.h"

namespace pimbo::engine {

enum class TouchPhase { Began, Moved, Stationary, Ended };

// What took the press that is down (or was let go this frame). The runtime settles it as the press
// begins: screen UI first, then the topmost world object that takes presses; a press neither took
// is free. A component that reads touches itself acts only on a free press, so a touch on a panel,
// a button or a dragged food never reaches what lies below.
enum class PressTaker { None, Ui, World };

// The keys the game answers to. Escape: pause in a game, else close the open panel or notice;
// Confirm (Enter, Space): the open panel's main button, or the first touch of a game; Left and
// Right: a step to that side where a game takes one (game 5 jumps left or right on keyPressed;
// game 3 reads the held arrows as tilt()); Fullscreen (F11): the window's, not the game's.
enum class Key { Escape, Confirm, Left, Right, Fullscreen };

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
    // `stepped`: the tilt comes in whole steps (held arrow keys, a finger held on one side of the
    // screen) rather than from a sensor, so a game that steers by it eases into it.
    void setTilt(float x, bool stepped = false) {
        tilt_ = x < -1 ? -1 : (x > 1 ? 1 : x);
        tiltStepped_ = stepped;
    }
    void keyDown(Key key) { fedKeys_.push_back(key); }
    // The window gained or lost the player's attention (focus, hidden, minimised).
    void setFocus(bool focused) { fedFocus_ = focused; }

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
    bool tiltStepped() const { return tiltStepped_; }
    bool keyPressed(Key key) const;        // went down this frame
    bool focused() const { return focused_; }
    bool focusLost() const { return focusLost_; }      // this frame
    bool focusGained() const { return focusGained_; }  // this frame

    PressTaker pressTaker() const { return taker_; }
    uint64_t pressTakerId() const { return takerId_; }  // the UI element or world object that took it
    bool pressFree() const { return taker_ == PressTaker::None; }
    // A press that went down this frame and that neither the UI nor a world object took.
    bool freePress() const { return pressedThisFrame_ && pressFree(); }
    // The runtime's: who takes the current press (also when it is handed over mid-gesture).
    void setPressTaker(PressTaker taker, uint64_t id) {
        taker_ = taker;
        takerId_ = taker == PressTaker::None ? 0 : id;
    }

private:
    struct Fed {
        enum Kind { Down, Move, Up } kind;
        Vec2 at;
    };
    std::vector<Fed> fed_;
    std::vector<Key> fedKeys_, keys_;
    int fedFocus_ = -1;  // -1: no change fed
    bool focused_ = true, focusLost_ = false, focusGained_ = false;
    std::vector<Touch> touches_;
    bool held_ = false, pressedThisFrame_ = false, releasedThisFrame_ = false;
    Vec2 position_, lastPosition_;
    float tilt_ = 0;
    bool tiltStepped_ = false;
    PressTaker taker_ = PressTaker::None;
    uint64_t takerId_ = 0;
};

}  // namespace pimbo::engine
