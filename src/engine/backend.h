#pragma once
// Where frames come from and go to: a real window, or nothing at all (headless runs and tests).
#include <SDL.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pimbo::platform {
class FakeClock;
}

namespace pimbo::engine {

class Input;

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool headless() const = 0;
    // The renderer frames are drawn with; null when nothing is drawn.
    virtual SDL_Renderer* renderer() = 0;
    virtual float pixelScale() const { return 1.0f; }
    // Waits for the next frame and returns the real seconds since the previous one.
    virtual double nextFrame() = 0;
    // Waits up to `seconds` for a device event (a tap, a key, the window's close), leaving it to
    // the next pumpEvents; true when one came before the time was up.
    virtual bool waitForEvent(double seconds) {
        if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        return false;
    }
    // Feeds this frame's device events to the input; sets `quit` when the player closes the game.
    virtual void pumpEvents(Input& input, bool& quit) = 0;
    virtual void present() = 0;
    // Shows only these parts (output pixels) of the frame, where the rest is as last shown.
    virtual void presentParts(const std::vector<SDL_Rect>&) { present(); }
    // Whether the renderer's pixels stay from one frame to the next, so a frame need only be
    // drawn where it changed.
    virtual bool keepsFrames() const { return false; }
    // The pixel format frames are drawn in, when the backend knows it.
    virtual Uint32 pixelFormat() const { return SDL_PIXELFORMAT_UNKNOWN; }
    // Whether what was presented is gone (uncovered, resized, the device reset) and the next
    // frame must be drawn whole; asking clears it.
    virtual bool takeRedraw() { return false; }
    // Whether the host calls each frame at a pace of its own (a browser's animation frames), so
    // the engine must never wait for a frame's time: the host leaves out the quiet frames instead
    // (Engine::frameDue).
    virtual bool hostPaced() const { return false; }
};

// Frames of exactly 1/60 s with no device; draws on an offscreen surface when `render` is set.
// The fake local clock, when given, advances with the frames.
std::unique_ptr<Backend> makeHeadlessBackend(bool render, platform::FakeClock* clock);

// The game as players run it: a resizable, letterboxed 540x960 portrait window, vsync, with
// `iconFile` (a picture SDL2_image reads) as its icon. Focus and visibility, keys, mouse and the
// first finger of a touchscreen reach the input. Returns null (with SDL's reason in `error`) when
// no window can be opened.
std::unique_ptr<Backend> makeWindowBackend(std::string& error, const std::string& iconFile = {});

// The window manager's frame around a window, in pixels on each side.
struct WindowFrame {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// Where the window's inside goes on a display whose usable area (without panels and docks) is
// `usable`: at the game's own 540x960, or, where that does not fit with its frame, the largest
// portrait of the same shape that does; centred in the area either way.
SDL_Rect windowPlace(const SDL_Rect& usable, const WindowFrame& frame);

}  // namespace pimbo::engine
