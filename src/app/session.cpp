#include "app/session.h"

#include <SDL.h>
#include <stdlib.h>

#include <cstdlib>

namespace pimbo::app {

namespace fs = std::filesystem;

namespace {
Session* atExit = nullptr;
void runQuitStep() {
    if (atExit && atExit->engine) atExit->engine->notifyApplicationQuit();
}
}  // namespace

void Session::quitStepAtExit() {
    static const bool registered = std::atexit(runQuitStep) == 0;
    (void)registered;
    atExit = this;
}

TemporaryFolder::TemporaryFolder() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "pimbo-headless-XXXXXX").string();
    if (!ec && ::mkdtemp(pattern.data())) path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

Session::~Session() {
    if (atExit == this) atExit = nullptr;
    // The engine and what serves it first, then the sound and the window, then the log, then SDL.
    web.reset();
    rating.reset();
    houseAds.reset();
    engine.reset();
    audio.reset();
    backend.reset();
    platform::setLogSink(nullptr);
    if (sdlStarted) SDL_Quit();
}

}  // namespace pimbo::app
