#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/backend.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "platform/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

namespace pimbo::engine {

namespace {

// Whether the machine has a graphics device to draw with. Without one, GL is a software
// rasteriser pretending to be a GPU: it loads a compiler, runs shaders on every pixel of every
// frame on a pool of threads, and keeps nothing between frames. SDL's own 2D software renderer
// draws this game in a fraction of the memory and time, into the window's own pixels, where a
// frame need only redraw what changed.
bool hasGraphicsDevice() {
#ifdef __EMSCRIPTEN__
    return true;  // a page draws through WebGL; SDL falls back to software where there is none
#endif
    if (const char* s = SDL_getenv("LIBGL_ALWAYS_SOFTWARE"); s && *s && std::strcmp(s, "0") != 0) return false;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return std::filesystem::exists("/dev/nvidiactl", ec);
}

// SDL_RENDER_DRIVER, when the player sets it, chooses; otherwise the device does.
bool drawInSoftware() {
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (driver && *driver) return std::strcmp(driver, "software") == 0;
    return !hasGraphicsDevice();
}

class WindowBackend : public Backend {
public:
    bool open(std::string& error, const std::string& iconFile) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_SENSOR) != 0) {
            error = SDL_GetError();
            return false;
        }
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
        // The click that brings the window to the front is already play.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // A touchscreen is read as fingers, not also as a mouse that SDL makes up from them.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
#ifdef __EMSCRIPTEN__
        const Uint32 shown = 0;  // the page's canvas is where it is
#else
        const Uint32 shown = SDL_WINDOW_HIDDEN;  // shown once it has its place on the display
#endif
        window_ = SDL_CreateWindow("pimbo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(kScreenWidth),
                                   static_cast<int>(kScreenHeight), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | shown);
        if (!window_) {
            error = SDL_GetError();
            return false;
        }
#ifndef __EMSCRIPTEN__
        placeOnDisplay();
#endif
        if (!iconFile.empty()) {
            if (SDL_Surface* icon = IMG_Load(iconFile.c_str())) {
                SDL_SetWindowIcon(window_, icon);
                SDL_FreeSurface(icon);
            }
        }
        software_ = drawInSoftware();
        if (software_) {
            // The window's pixels are the renderer's own, not a texture of a GL context.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        } else {
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            vsync_ = renderer_ != nullptr;
        }
        if (!renderer_) {
            software_ = true;
#ifdef __EMSCRIPTEN__
            // A page without WebGL: SDL's software pixels are the canvas's CSS size, so the canvas
            // must not be enlarged to the device's pixel ratio (the picture would fill a corner).
            SDL_DestroyWindow(window_);
            window_ = SDL_CreateWindow("pimbo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       static_cast<int>(kScreenWidth), static_cast<int>(kScreenHeight),
                                       SDL_WINDOW_RESIZABLE);
            if (!window_) {
                error = SDL_GetError();
                return false;
            }
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
#endif
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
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
#ifdef __EMSCRIPTEN__
        // The phone's tilt, where the browser gives it (it may ask the player first: the page asks
        // on the first tap).
        emscripten_set_deviceorientation_callback(this, EM_TRUE, &WindowBackend::oriented);
#endif
        last_ = SDL_GetPerformanceCounter();
        return true;
    }
    ~WindowBackend() override {
#ifdef __EMSCRIPTEN__
        emscripten_set_deviceorientation_callback(nullptr, EM_TRUE, nullptr);
#endif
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
#ifndef __EMSCRIPTEN__
        // (In a browser the page's animation frame paces the loop, and nothing here may wait.)
        // (The first frame waits for nothing: the window has shown nothing yet.)
        if (std::exchange(paced_, true) && (!vsync_ || !std::exchange(presented_, false))) {
            // Without vsync, or after a frame that had nothing new to show, a 60 Hz cap keeps the
            // loop from spinning.
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - last_) / freq;
            if (spent < 1.0 / 60.0) SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - spent) * 1000.0));
        }
#endif
        Uint64 now = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(now - last_) / freq;
        last_ = now;
        return dt;
    }
    bool waitForEvent(double seconds) override {
#ifdef __EMSCRIPTEN__
        (void)seconds;
        return false;  // the page paces the frames; nothing here may block
#else
        // SDL waits in whole milliseconds; the rest is slept, so quiet frames stay evenly apart.
        const Uint64 freq = SDL_GetPerformanceFrequency();
        const Uint64 until = SDL_GetPerformanceCounter() + static_cast<Uint64>(std::max(0.0, seconds) * freq);
        const int ms = static_cast<int>(std::max(0.0, seconds) * 1000.0);
        if (ms > 0 && SDL_WaitEventTimeout(nullptr, ms) == 1) return true;
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return true;
        const Uint64 now = SDL_GetPerformanceCounter();
        if (now < until) std::this_thread::sleep_for(std::chrono::duration<double>(static_cast<double>(until - now) / freq));
        return false;
#endif
    }
    void pumpEvents(Input& input, bool& quit) override {
        SDL_Event e;
        // Minimised or sent to the background: wait on events, draw nothing, and let no time pass
        // for the game (the pet's needs still follow the real clock). The frame that hears of it
        // runs first, so the game pauses and its sound stops before the wait.
#ifndef __EMSCRIPTEN__
        while (asleep_ && !quit) {
            if (SDL_WaitEvent(&e)) handle(e, input, quit);
            last_ = SDL_GetPerformanceCounter();
        }
#endif
        // SDL's poll stops at the marker its last pump left; what the wait for input saw queued
        // behind it is this frame's too, so a second pass takes it.
        for (int pass = 0; pass < 2; ++pass) {
            while (SDL_PollEvent(&e)) handle(e, input, quit);
            if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) break;
        }
        placeInFrame();
#ifdef __EMSCRIPTEN__
        if (haveOrientation_) {
            input.setTilt(orientationTilt_);
            return;
        }
        // No tilt to be had: a finger held on the left or right half of the screen tilts that way
        // (where it was at the last frame).
        if (input.primaryHeld()) {
            input.setTilt(input.primaryPosition().x < kScreenWidth / 2 ? -1.0f : 1.0f, true);
            return;
        }
#endif
        if (accelerometer_) {
            float data[3] = {0, 0, 0};
            if (SDL_SensorGetData(accelerometer_, data, 3) == 0) input.setTilt(-data[0] / SDL_STANDARD_GRAVITY);
        } else {
            const Uint8* keys = SDL_GetKeyboardState(nullptr);
            input.setTilt((keys[SDL_SCANCODE_RIGHT] ? 1.0f : 0.0f) - (keys[SDL_SCANCODE_LEFT] ? 1.0f : 0.0f), true);
        }
    }
    void present() override {
        SDL_RenderPresent(renderer_);
        presented_ = true;
    }
    void presentParts(const std::vector<SDL_Rect>& parts) override {
        if (!software_) return present();
        SDL_RenderFlush(renderer_);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        std::vector<SDL_Rect>& within = parts_;
        within.clear();
        for (SDL_Rect r : parts) {
            const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
            const int x1 = std::min(w, r.x + r.w), y1 = std::min(h, r.y + r.h);
            if (x1 > x0 && y1 > y0) within.push_back({x0, y0, x1 - x0, y1 - y0});
        }
        if (!within.empty() && SDL_UpdateWindowSurfaceRects(window_, within.data(), static_cast<int>(within.size())) != 0)
            SDL_RenderPresent(renderer_);
        presented_ = true;
    }
    bool keepsFrames() const override { return software_; }
    Uint32 pixelFormat() const override {
        if (!software_) return SDL_PIXELFORMAT_UNKNOWN;
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        return s ? s->format->format : static_cast<Uint32>(SDL_PIXELFORMAT_UNKNOWN);
    }
    bool takeRedraw() override { return std::exchange(redraw_, false); }
#ifdef __EMSCRIPTEN__
    bool hostPaced() const override { return true; }
#endif

private:
    // A finger's place on the game's screen. The renderer has already taken it into the letterboxed
    // game area (SDL's renderer normalises finger events to its logical size, clamped at the
    // edges), so it only needs scaling; taking it through the window once more put a finger on a
    // scaled or letterboxed screen off its mark, the more the further from the middle.
    static Vec2 fingerPoint(const SDL_TouchFingerEvent& f) { return {f.x * kScreenWidth, f.y * kScreenHeight}; }
    // A 960-pixel-high window with its title bar does not fit a 768-pixel laptop screen: it would
    // open with its top and bottom (the navigation bar) off the screen. The window manager's frame
    // is known only once the window is shown, so it is placed a second time when there is one.
    void placeOnDisplay() {
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &usable) != 0 || usable.w <= 0 ||
            usable.h <= 0) {
            SDL_ShowWindow(window_);
            return;
        }
        usable_ = usable;
        place({});
        SDL_ShowWindow(window_);
        framePending_ = kFrameWaits;
    }
    void place(const WindowFrame& frame) {
        const SDL_Rect at = windowPlace(usable_, frame);
        SDL_SetWindowSize(window_, at.w, at.h);
        SDL_SetWindowPosition(window_, at.x, at.y);
        platform::log("window " + std::to_string(at.w) + "x" + std::to_string(at.h) + " at " + std::to_string(at.x) +
                      "," + std::to_string(at.y) + " in a usable area of " + std::to_string(usable_.w) + "x" +
                      std::to_string(usable_.h) + " at " + std::to_string(usable_.x) + "," +
                      std::to_string(usable_.y) + ", frame " + std::to_string(frame.top) + " " +
                      std::to_string(frame.left) + " " + std::to_string(frame.bottom) + " " +
                      std::to_string(frame.right));
    }
    // The window manager tells the frame's size some events after the window is shown: the first
    // frames look for it (without holding up the start), and place the window once more with it.
    void placeInFrame() {
        if (framePending_ == 0) return;
        --framePending_;
        WindowFrame frame;
        if (SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0 ||
            (frame.top | frame.left | frame.bottom | frame.right) == 0)
            return;
        framePending_ = 0;
        place(frame);
    }
    void toggleFullscreen() {
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    void handle(const SDL_Event& e, Input& input, bool& quit) {
        switch (e.type) {
            case SDL_QUIT: quit = true; break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    input.pointerDown({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    input.pointerMove({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    input.pointerUp({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                break;
            // The first finger down is the finger until it lifts; others are ignored.
            case SDL_FINGERDOWN:
                if (finger_ < 0) {
                    finger_ = e.tfinger.fingerId;
                    input.pointerDown(fingerPoint(e.tfinger));
                }
                break;
            case SDL_FINGERMOTION:
                if (e.tfinger.fingerId == finger_) input.pointerMove(fingerPoint(e.tfinger));
                break;
            case SDL_FINGERUP:
                if (e.tfinger.fingerId == finger_) {
                    input.pointerUp(fingerPoint(e.tfinger));
                    finger_ = -1;
                }
                break;
            case SDL_KEYDOWN:
                if (e.key.repeat) break;
                switch (e.key.keysym.sym) {
                    case SDLK_ESCAPE: case SDLK_AC_BACK: input.keyDown(Key::Escape); break;
                    case SDLK_RETURN: case SDLK_KP_ENTER: case SDLK_SPACE: input.keyDown(Key::Confirm); break;
                    case SDLK_LEFT: input.keyDown(Key::Left); break;
                    case SDLK_RIGHT: input.keyDown(Key::Right); break;
                    case SDLK_F11: toggleFullscreen(); break;
                    default: break;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                asleep_ = true;
                input.setFocus(false);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                asleep_ = false;
                input.setFocus(true);
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        asleep_ = true;
                        input.setFocus(false);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: input.setFocus(false); break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_EXPOSED:
                        asleep_ = false;
                        redraw_ = true;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: redraw_ = true; break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        asleep_ = false;
                        input.setFocus(true);
                        break;
                    default: break;
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET: redraw_ = true; break;
            default: break;
        }
    }

    static constexpr int kFrameWaits = 120;  // frames: two seconds at most
    SDL_Window* window_ = nullptr;
    SDL_Rect usable_{};
    int framePending_ = 0;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Sensor* accelerometer_ = nullptr;
    bool vsync_ = false;
    bool software_ = false;
    std::vector<SDL_Rect> parts_;
    bool asleep_ = false;
    bool redraw_ = false;
    bool presented_ = false;
    bool paced_ = false;  // a frame has been paced
    SDL_FingerID finger_ = -1;
    Uint64 last_ = 0;
#ifdef __EMSCRIPTEN__
    static EM_BOOL oriented(int, const EmscriptenDeviceOrientationEvent* e, void* self) {
        auto* b = static_cast<WindowBackend*>(self);
        // gamma: degrees the phone is turned about its long axis, right side down positive. A
        // quarter turn is full tilt, as the accelerometer's reading of gravity is on a phone.
        if (e->beta == 0 && e->gamma == 0) return EM_FALSE;  // a desktop's "no sensor" reading
        b->haveOrientation_ = true;
        b->orientationTilt_ = static_cast<float>(std::sin(e->gamma * 3.14159265358979 / 180.0));
        return EM_FALSE;
    }
    bool haveOrientation_ = false;
    float orientationTilt_ = 0;
#endif
};

}  // namespace

SDL_Rect windowPlace(const SDL_Rect& usable, const WindowFrame& frame) {
    const int roomW = std::max(1, usable.w - frame.left - frame.right);
    const int roomH = std::max(1, usable.h - frame.top - frame.bottom);
    // The height sets the size (a portrait window meets the bottom of a landscape screen first);
    // the width follows at the game's own shape, and both shrink together if the width is short.
    int h = std::min(static_cast<int>(kScreenHeight), roomH);
    int w = static_cast<int>(std::lround(h * kScreenWidth / kScreenHeight));
    if (w > roomW) {
        w = roomW;
        h = static_cast<int>(std::floor(w * kScreenHeight / kScreenWidth));
    }
    w = std::max(1, w);
    h = std::max(1, h);
    return {usable.x + frame.left + (roomW - w) / 2, usable.y + frame.top + (roomH - h) / 2, w, h};
}

std::unique_ptr<Backend> makeWindowBackend(std::string& error, const std::string& iconFile) {
    auto b = std::make_unique<WindowBackend>();
    if (!b->open(error, iconFile)) return nullptr;
    return b;
}

}  // namespace pimbo::engine
