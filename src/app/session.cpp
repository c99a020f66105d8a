#include "app/session.h"

#include <SDL.h>
#include <stdlib.h>

namespace pimbo::app {

namespace fs = std::filesystem;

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
