/*
 * Runs the engine without a window, at a fixed time step, optionally drawing with SDL's software
 * renderer on an offscreen surface. The renderer stays null when drawing is off or the surface
 * cannot be made.
 */
#include <SDL.h>

#include "engine/backend.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "platform/local_time.h"

namespace pimbo::engine {

namespace {

class HeadlessBackend : public Backend {
public:
    HeadlessBackend(bool render, platform::FakeClock* clock) : clock_(clock) {
        if (render) {
            surface_ = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(kScreenWidth), static_cast<int>(kScreenHeight),
                                                      32, SDL_PIXELFORMAT_RGBA32);
            if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
        }
    }
    ~HeadlessBackend() override {
        // The renderer draws into the surface, so it is destroyed first.
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    bool headless() const override { return true; }
    SDL_Renderer* renderer() override { return renderer_; }
    // The first call leaves the clock alone, as no frame has passed yet: after 61 calls it has
    // advanced 60 frames, or one second. The returned step is the same either way.
    double nextFrame() override {
        // Every frame lasts exactly 1/60 s, and the fake local clock moves with it.
        if (clock_ && frames_++ > 0) clock_->advance(kFrame);
        return kFrame;
    }
    // Input comes from scripts and tests; only a request to quit (a stop signal) comes as an event.
    void pumpEvents(Input&, bool& quit) override {
        if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
        SDL_PumpEvents();
        SDL_Event e;
        // Takes at most one quit event and leaves other types in the queue. It never sets `quit`
        // back to false.
        if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0) quit = true;
    }
    void present() override {}
    bool keepsFrames() const override { return true; }
    Uint32 pixelFormat() const override { return surface_ ? surface_->format->format : static_cast<Uint32>(SDL_PIXELFORMAT_UNKNOWN); }

private:
    static constexpr double kFrame = 1.0 / 60.0;
    // Not owned: it may be null, and otherwise must outlive the calls to nextFrame.
    platform::FakeClock* clock_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    long long frames_ = 0;
};

}  // namespace

std::unique_ptr<Backend> makeHeadlessBackend(bool render, platform::FakeClock* clock) {
    return std::make_unique<HeadlessBackend>(render, clock);
}

}  // namespace pimbo::engine
