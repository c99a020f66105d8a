/*
 * Records the last keep-awake choice and passes it to SDL; the constructor goes the same way.
 */
#include "platform/screen_sleep.h"

#include <SDL.h>

namespace pimbo::platform {

SdlScreenSleep::SdlScreenSleep(bool neverSleep) { setNeverSleep(neverSleep); }

void SdlScreenSleep::setNeverSleep(bool never) {
    never_ = never;
    if (never)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

}  // namespace pimbo::platform
