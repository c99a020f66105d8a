#pragma once
// A headless game for tests: the real runtime with a fake clock in a set time zone, a temporary
// save folder, an in-memory preference store, recorded audio and a captured log. Scenes are
// authored in the test or taken from the game's registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "engine/audio_recorder.h"
#include "engine/backend.h"
#include "engine/engine.h"
#include "engine/sprites.h"
#include "engine/tuning.h"
#include "engine/ui.h"
#include "platform/builtin_texts.h"
#include "platform/local_time.h"
#include "platform/log.h"
#include "platform/main_thread_queue.h"
#include "platform/preferences.h"
#include "platform/random.h"
#include "platform/save_folder.h"
#include "platform/screen_sleep.h"
#include "temp_dir.h"
#include "time_zone.h"

namespace pimbo::testing {

struct TestGameOptions {
    bool render = false;        // draw frames (for screenshots or texture checks)
    uint64_t seed = 1;
    std::string tuningOverride;  // JSON laid over assets/tuning.json
    platform::LocalDateTime start{2024, 3, 5, 12, 0, 0};
    // The device's time zone while the game lives: the clock and the time counts follow its
    // daylight-saving changes, so a test does not depend on the machine's zone.
    std::string timeZone = "UTC";
    engine::AudioSystem* audio = nullptr;  // plays through this instead of the recorder
};

class TestGame {
public:
    explicit TestGame(TestGameOptions options = {})
        : zone(options.timeZone),
          clock(options.start),
          folder(dir.path(), clock),
          random(options.seed),
          tuning(engine::Tuning::fromTexts(builtinText("tuning").value_or("{}"), options.tuningOverride)),
          sprites(std::filesystem::path(PIMBO_ASSET_DIR) / "sprites"),
          audio([](const std::string& clip) { return clip.empty() ? 0.0 : 1.0; },
                [this] { return engineTime(); }),
          logScope(log),
          backend(engine::makeHeadlessBackend(options.render, &clock)) {
        engine::Services s;
        s.clock = &clock;
        s.random = &random;
        s.saveFolder = &folder;
        s.preferences = &preferences;
        s.mainThread = &mainThread;
        s.screenSleep = &screenSleep;
        s.audio = options.audio ? options.audio : &audio;
        s.tuning = &tuning;
        s.sprites = &sprites;
        s.assetDir = PIMBO_ASSET_DIR;
        game = std::make_unique<engine::Engine>(s, *backend);
        game->provide(clock);
    }
    ~TestGame() { game.reset(); }

    engine::Engine& engine() { return *game; }
    // Loads a scene authored by the function given, and runs its first frame (its starts).
    engine::Scene& load(const std::string& name, engine::SceneAuthor author) {
        game->registerScene(name, std::move(author));
        game->loadScene(name);
        if (!game->activeScene() || game->activeScene()->name() != name) game->runFrame();
        game->runFrame();
        return *game->activeScene();
    }
    void frames(int n) { game->runFrames(n); }

    // As a player's finger: a touch at a screen point (down, a frame, up, a frame), and a touch on
    // a shown button's centre.
    void touchAt(engine::Vec2 at) {
        game->input().pointerDown(at);
        frames(1);
        game->input().pointerUp(at);
        frames(1);
    }
    void press(const std::string& name) {
        engine::GameObject* o = game->find(name);
        ASSERT_TRUE(o && o->activeInHierarchy()) << name << " is not shown";
        touchAt(engine::uiScreenCenter(*o));
    }
    bool shown(const std::string& name) const {
        engine::GameObject* o = game->find(name);
        return o && o->activeInHierarchy();
    }
    std::string text(const std::string& name) const { return game->find(name)->get<engine::Text>()->text; }
    void seconds(double s) { game->runFrames(static_cast<int>(s * 60.0 + 0.5)); }

    ScopedTimeZone zone;
    TempDir dir;
    platform::FakeClock clock;
    platform::SaveFolder folder;
    platform::MemoryPreferenceStore preferences;
    platform::Random random;
    platform::MainThreadQueue mainThread;
    platform::HeadlessScreenSleep screenSleep;
    engine::Tuning tuning;
    engine::SpriteRegistry sprites;
    engine::AudioRecorder audio;
    platform::CaptureLogSink log;
    platform::ScopedLogSink logScope;
    std::unique_ptr<engine::Backend> backend;
    std::unique_ptr<engine::Engine> game;

private:
    double engineTime() const { return game ? game->time().unscaledTime : 0.0; }
};

}  // namespace pimbo::testing
