#include "app/session.h"

#include <SDL.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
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

namespace {
constexpr std::string_view kScratchPrefix = "pimbo-headless-";

// Folders of earlier runs whose process is gone (killed, or the machine stopped): each is
// "pimbo-headless-<process mark>-XXXXXX". Only this user's folders, never through a link. Builds
// before the mark wrote "pimbo-headless-XXXXXX": those go once a day old.
void removeLeftScratch(const fs::path& temp) {
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(kScratchPrefix)) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
        const std::string rest = name.substr(kScratchPrefix.size());
        const size_t dash = rest.rfind('-');
        bool gone = false;
        if (dash == std::string::npos) {
            std::error_code timeError;
            const auto changed = fs::last_write_time(it->path(), timeError);
            gone = !timeError && now - changed > std::chrono::hours(24);
        } else {
            gone = platform::processMarkGone(std::string_view(rest).substr(0, dash));
        }
        if (gone) {
            std::error_code removeError;
            fs::remove_all(it->path(), removeError);
        }
    }
}
}  // namespace

TemporaryFolder::TemporaryFolder() {
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    if (ec) return;
    removeLeftScratch(temp);
    std::string pattern = (temp / (std::string(kScratchPrefix) + platform::processMark() + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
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
    // What a few runs of every scene draw, at a size or two of the window, fits well within this.
    if (pictures) pictures->prune(std::uintmax_t{64} << 20);
    audio.reset();
    backend.reset();
    platform::setLogSink(nullptr);
    if (sdlStarted) SDL_Quit();
}

}  // namespace pimbo::app
