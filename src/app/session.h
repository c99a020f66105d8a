#pragma once
// Everything one run of the game plays with: the device services, the sound, the window and the
// runtime, made in the order each needs the one before and taken down in the reverse order. It is
// held on the heap, because in a browser it outlives the call that made it: the page's frames
// play it after main() has returned.
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/audio.h"
#include "engine/audio/synth.h"
#include "engine/backend.h"
#include "engine/engine.h"
#include "engine/picture_cache.h"
#include "engine/sprites.h"
#include "engine/tuning.h"
#include "platform/local_notifications.h"
#include "platform/local_time.h"
#include "platform/log.h"
#include "platform/main_thread_queue.h"
#include "platform/preferences.h"
#include "platform/save_folder.h"
#include "platform/screen_sleep.h"
#include "platform/settings.h"
#include "platform/stop_signals.h"
#include "platform/web_client.h"
#include "services/house_ads.h"
#include "services/rating_dialog.h"

namespace pimbo::app {

// A folder under the system's temporary folder, removed with everything in it when it goes.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct Session {
    Session() = default;
    ~Session();
    // From here until the session ends, a process that exits on its own (Xlib ends it with status 1
    // when the display goes away or the window is killed from outside) runs the engine's quit step
    // on the way out: a held food goes back and the saves are written.
    void quitStepAtExit();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    std::optional<platform::FakeClock> fakeClock;
    std::optional<TemporaryFolder> scratch;
    std::optional<platform::SaveFolder> saveFolder;
    std::optional<platform::StopSignals> stops;
    bool sdlStarted = false;
    std::optional<platform::StdoutLogSink> stdoutLog;
    std::unique_ptr<platform::FileAndStderrLogSink> fileLog;
    std::optional<platform::FilePreferenceStore> preferences;
    std::optional<platform::Settings> settings;
    std::optional<engine::SpriteRegistry> sprites;
    audio::SoundBook book;
    engine::Tuning tuning;
    std::unique_ptr<engine::Backend> backend;
    std::unique_ptr<engine::AudioSystem> audio;
    platform::MainThreadQueue mainThread;
    platform::HeadlessScreenSleep headlessSleep;
    platform::SdlScreenSleep windowSleep;
    std::optional<platform::FileLocalNotifications> localNotifications;
    std::unique_ptr<platform::DesktopNotifier> desktopNotifier;
    std::optional<platform::NotificationsUnavailable> notificationsOff;
    // Pictures rasterised in earlier runs of a window (not headless: a script or a test always
    // draws from the SVGs, so no earlier run can change what it sees).
    std::optional<engine::PictureCache> pictures;
    std::optional<engine::Engine> engine;
    std::optional<services::HouseAds> houseAds;
    std::optional<services::RatingDialog> rating;
    std::unique_ptr<platform::NetworkWebClient> web;
};

// Plays the session's current scene in its window until the player closes the game, then runs
// the game's quit step. Returns the exit status. In a browser it returns at once: the page's
// animation frames play the session from then on, each one frame.
int playInWindow(std::unique_ptr<Session> session);

}  // namespace pimbo::app
