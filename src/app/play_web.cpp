// The browser's frame loop: each animation frame of the page runs one frame of the game. After each
// frame that changed a save file, the page copies the save folders to the browser's storage
// (web/pre.js), in one transaction: what it keeps is always the files as one frame left them.
#include <emscripten.h>

#include <iostream>

#include "app/session.h"
#include "platform/storage.h"

namespace pimbo::app {

namespace {

Session* playing = nullptr;  // the page's, for as long as the page is open

void keepSaves() {
    if (platform::takeStorageChanged()) EM_ASM(if (Module.pimboStorage) Module.pimboStorage.keep(););
}

void runFrame() {
    if (!playing) return;
    engine::Engine& engine = *playing->engine;
    engine.runFrame();
    keepSaves();
    static bool shown = false;
    if (!std::exchange(shown, true)) std::cout << "first frame shown" << std::endl;
    if (engine.quitRequested()) {
        engine.notifyApplicationQuit();
        keepSaves();
        emscripten_cancel_main_loop();
        playing = nullptr;
    }
}

// The page's animation frame; a quiet scene runs at 30 or 15 Hz, so some are left out.
void frame() {
    if (playing && playing->engine->frameDue()) runFrame();
}

}  // namespace

int playInWindow(std::unique_ptr<Session> session) {
    playing = session.release();
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}

}  // namespace pimbo::app

// The page runs one frame at once when it is about to be hidden: the game hears of it (a mini-game
// pauses, the sound stops) and its saves are kept before the browser stops sending frames.
extern "C" EMSCRIPTEN_KEEPALIVE void pimbo_run_frame() { pimbo::app::runFrame(); }
