// Fingers on the window build's screen, resized and letterboxed: a touch lands on the game's
// screen where the finger is. SDL's offscreen video driver gives a real window and renderer
// without a display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/backend.h"
#include "engine/input.h"

namespace pimbo::engine {
namespace {

struct WindowCase {
    const char* label;
    int windowW, windowH;
    float gameX, gameY;  // where the finger is meant to be, on the 540x960 game screen
};

class WindowFingers : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowFingers, ATouchLandsWhereTheFingerIsOnTheGameScreen) {
    const WindowCase& c = GetParam();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    std::string error;
    auto backend = makeWindowBackend(error);
    if (!backend) GTEST_SKIP() << "no offscreen window: " << error;
    SDL_Window* window = SDL_RenderGetWindow(backend->renderer());
    SDL_SetWindowSize(window, c.windowW, c.windowH);
    Input input;
    bool quit = false;
    backend->pumpEvents(input, quit);

    // The window's letterbox: the game's screen scaled to fit, centred.
    const float scale = std::min(c.windowW / 540.0f, c.windowH / 960.0f);
    const float left = (c.windowW - 540 * scale) / 2, top = (c.windowH - 960 * scale) / 2;
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 7;
    e.tfinger.x = (left + c.gameX * scale) / c.windowW;  // as the system reports it: a share of the window
    e.tfinger.y = (top + c.gameY * scale) / c.windowH;
    SDL_PushEvent(&e);
    backend->pumpEvents(input, quit);
    input.beginFrame();

    ASSERT_TRUE(input.primaryPressed());
    EXPECT_NEAR(input.primaryPosition().x, c.gameX, 1.0f);
    EXPECT_NEAR(input.primaryPosition().y, c.gameY, 1.0f);
    backend.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowFingers,
                         ::testing::Values(WindowCase{"ownSize", 540, 960, 270, 795},
                                           WindowCase{"scaled", 810, 1440, 270, 795},
                                           WindowCase{"barsAtTheSides", 1000, 1400, 60, 900},
                                           WindowCase{"barsAboveAndBelow", 390 * 3, 844 * 3, 500, 40}),
                         [](const auto& i) { return std::string(i.param.label); });

}  // namespace
}  // namespace pimbo::engine
