#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/backend.h"
#include "engine/camera.h"
#include "engine/input.h"

namespace pimbo::engine {

namespace {

class WindowBackend : public Backend {
public:
    bool open(std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_SENSOR) != 0) {
            error = SDL_GetError();
            return false;
        }
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
        window_ = SDL_CreateWindow("pimbo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(kScreenWidth),
                                   static_cast<int>(kScreenHeight), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            error = SDL_GetError();
            return false;
        }
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        vsync_ = renderer_ != nullptr;
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            error = SDL_GetError();
            return false;
        }
        // Letterboxed portrait: the game always sees a 540x960 screen.
        SDL_RenderSetLogicalSize(renderer_, static_cast<int>(kScreenWidth), static_cast<int>(kScreenHeight));
        for (int i = 0; i < SDL_NumSensors(); ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
                accelerometer_ = SDL_SensorOpen(i);
                break;
            }
        last_ = SDL_GetPerformanceCounter();
        return true;
    }
    ~WindowBackend() override {
        if (accelerometer_) SDL_SensorClose(accelerometer_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
    }
    bool headless() const override { return false; }
    SDL_Renderer* renderer() override { return renderer_; }
    float pixelScale() const override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        return std::max(1.0f, std::min(w / kScreenWidth, h / kScreenHeight));
    }
    double nextFrame() override {
        Uint64 freq = SDL_GetPerformanceFrequency();
        if (!vsync_) {
            // Without vsync, a 60 Hz cap keeps the loop from spinning.
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - last_) / freq;
            if (spent < 1.0 / 60.0) SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - spent) * 1000.0));
        }
        Uint64 now = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(now - last_) / freq;
        last_ = now;
        return dt;
    }
    void pumpEvents(Input& input, bool& quit) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e, input, quit);
        // Minimised or sent to the background: wait on events, draw nothing, and let no time pass
        // for the game (the pet's needs still follow the real clock).
        while (asleep_ && !quit) {
            if (SDL_WaitEvent(&e)) handle(e, input, quit);
            last_ = SDL_GetPerformanceCounter();
        }
        if (accelerometer_) {
            float data[3] = {0, 0, 0};
            if (SDL_SensorGetData(accelerometer_, data, 3) == 0) input.setTilt(-data[0] / SDL_STANDARD_GRAVITY);
        } else {
            const Uint8* keys = SDL_GetKeyboardState(nullptr);
            input.setTilt((keys[SDL_SCANCODE_RIGHT] ? 1.0f : 0.0f) - (keys[SDL_SCANCODE_LEFT] ? 1.0f : 0.0f));
        }
    }
    void present() override { SDL_RenderPresent(renderer_); }

private:
    void handle(const SDL_Event& e, Input& input, bool& quit) {
        switch (e.type) {
            case SDL_QUIT: quit = true; break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT)
                    input.pointerDown({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                break;
            case SDL_MOUSEMOTION:
                input.pointerMove({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT)
                    input.pointerUp({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                break;
            case SDL_APP_WILLENTERBACKGROUND: asleep_ = true; break;
            case SDL_APP_DIDENTERFOREGROUND: asleep_ = false; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN) asleep_ = true;
                if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_EXPOSED)
                    asleep_ = false;
                break;
            default: break;
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Sensor* accelerometer_ = nullptr;
    bool vsync_ = false;
    bool asleep_ = false;
    Uint64 last_ = 0;
};

}  // namespace

std::unique_ptr<Backend> makeWindowBackend(std::string& error) {
    auto b = std::make_unique<WindowBackend>();
    if (!b->open(error)) return nullptr;
    return b;
}

}  // namespace pimbo::engine
