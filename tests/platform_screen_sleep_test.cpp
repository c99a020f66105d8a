/*
 * Checks that the SDL form drives SDL's screen saver the opposite way to its never-sleep flag, and
 * that the headless form remembers the flag.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/screen_sleep.h"

namespace pimbo::platform {
namespace {

TEST(ScreenSleep, SdlFormSwitchesTheScreenSaver) {
    // The dummy driver needs no display. SDL picks its driver when video starts, so the hint must
    // come first.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        SdlScreenSleep sleep;  // SDL starts with the saver off; the starting state is applied
        EXPECT_FALSE(sleep.neverSleep());
        EXPECT_TRUE(SDL_IsScreenSaverEnabled());
        sleep.setNeverSleep(true);
        EXPECT_TRUE(sleep.neverSleep());
        EXPECT_FALSE(SDL_IsScreenSaverEnabled());
        sleep.setNeverSleep(false);
        EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);

    HeadlessScreenSleep headless;
    EXPECT_FALSE(headless.neverSleep());
    headless.setNeverSleep(true);
    EXPECT_TRUE(headless.neverSleep());
}

}  // namespace
}  // namespace pimbo::platform
