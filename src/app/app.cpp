#include "app/app.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include "app/automation.h"
#include "app/contact_sheet.h"
#include "app/options.h"
#include "engine/audio/synth.h"
#include "engine/audio/wav.h"
#include "engine/audio_mixer.h"
#include "engine/audio_recorder.h"
#include "engine/engine.h"
#include "engine/renderer.h"
#include "engine/sprites.h"
#include "engine/tuning.h"
#include "platform/builtin_texts.h"
#include "platform/local_notifications.h"
#include "platform/local_time.h"
#include "platform/log.h"
#include "platform/main_thread_queue.h"
#include "platform/preferences.h"
#include "platform/random.h"
#include "platform/rewarded_ads.h"
#include "platform/save_folder.h"
#include "platform/screen_sleep.h"
#include "platform/settings.h"
#include "platform/web_client.h"
#include "scenes/scenes.h"
#include "app/ad_commands.h"
#include "services/house_ads.h"
#include "services/rating_dialog.h"

namespace pimbo::app {

namespace fs = std::filesystem;

std::string assetDir() {
    if (const char* env = std::getenv("PIMBO_ASSET_DIR"); env && *env) return env;
    if (fs::exists(fs::path(PIMBO_ASSET_DIR) / "sprites")) return PIMBO_ASSET_DIR;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && fs::exists(exe.parent_path() / "assets")) return (exe.parent_path() / "assets").string();
    return PIMBO_ASSET_DIR;
}

namespace {

bool haveDisplay() {
    auto set = [](const char* v) {
        const char* e = std::getenv(v);
        return e && *e;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every clip and music loop as DIR/NAME.wav, at the rate the mixer asks the device for.
int renderSounds(const audio::SoundBook& book, const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    int written = 0;
    for (const std::string& name : book.names()) {
        const std::string path = (fs::path(dir) / (name + ".wav")).string();
        if (!audio::writeWav(path, book.render(name, 44100))) {
            std::cerr << "pimbo: could not write " << path << "\n";
            return 1;
        }
        ++written;
    }
    std::cout << "wrote " << written << " sounds to " << dir << "\n";
    return 0;
}

}  // namespace

int run(const std::vector<std::string>& args) {
    std::string error;
    auto parsed = parseOptions(args, error);
    if (!parsed) {
        std::cerr << "pimbo: " << error << "\n";
        return 2;
    }
    Options options = *parsed;
    if (options.help) {
        std::cout << usage();
        return 0;
    }
    if (options.version) {
        std::cout << "pimbo " << PIMBO_VERSION << "\n";
        return 0;
    }
    if (!options.headless && !haveDisplay()) {
        std::cerr << "pimbo: no display here. Run it on a desktop, under `xvfb-run ./build/release/pimbo`, "
                     "or take a picture with `pimbo --screenshot shot.png`.\n";
        return 1;
    }

    // Everything a script reads or leaves behind: on stdout the log, exactly as the game writes it.
    std::string script;
    if (options.scriptFile) {
        auto text = readFile(*options.scriptFile);
        if (!text) {
            std::cerr << "pimbo: cannot read script " << *options.scriptFile << "\n";
            return 2;
        }
        script = *text;
    }

    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        std::cerr << "pimbo: " << SDL_GetError() << "\n";
        return 1;
    }

    platform::FakeClock fakeClock(platform::systemClock().now());
    const platform::Clock& clock = options.headless ? static_cast<const platform::Clock&>(fakeClock)
                                                    : platform::systemClock();
    fs::path saveDir = options.saveDir ? fs::path(*options.saveDir) : platform::SaveFolder::defaultDir();
    platform::SaveFolder saveFolder(saveDir, clock);

    platform::StdoutLogSink stdoutLog;
    std::unique_ptr<platform::FileAndStderrLogSink> fileLog;
    if (options.headless) {
        platform::setLogSink(&stdoutLog);
    } else {
        fileLog = std::make_unique<platform::FileAndStderrLogSink>(saveDir / "pimbo.log");
        platform::setLogSink(fileLog.get());
    }

    platform::seedDefaultRandom(options.seed ? *options.seed : std::random_device{}());
    platform::FilePreferenceStore preferences(saveFolder);
    // Headless runs keep their settings beside their saves, never in the player's config folder.
    platform::Settings settings(options.headless ? saveDir : platform::SaveFolder::configDir());

    engine::Tuning tuning;
    try {
        std::string over;
        if (options.tuningFile) {
            auto text = readFile(*options.tuningFile);
            if (!text) {
                std::cerr << "pimbo: cannot read tuning file " << *options.tuningFile << "\n";
                return 2;
            }
            over = *text;
        }
        tuning = engine::Tuning::fromTexts(builtinText("tuning").value_or("{}"), over);
    } catch (const std::exception& e) {
        std::cerr << "pimbo: bad tuning: " << e.what() << "\n";
        return 2;
    }

    const std::string assets = assetDir();
    engine::SpriteRegistry sprites(fs::path(assets) / "sprites");
    if (options.contactSheetFile) return writeContactSheet(sprites, *options.contactSheetFile) ? 0 : 1;

    audio::SoundBook book;
    try {
        book = audio::SoundBook::fromJson(readFile(assets + "/sounds/clips.json").value_or("{}"));
    } catch (const std::exception& e) {
        std::cerr << "pimbo: bad sound recipes: " << e.what() << "\n";
        return 2;
    }
    if (options.renderSoundsDir) return renderSounds(book, *options.renderSoundsDir);
    std::unique_ptr<engine::Backend> backend;
    if (options.headless) {
        bool draws = options.screenshotFile || script.find("screenshot") != std::string::npos;
        backend = engine::makeHeadlessBackend(draws, &fakeClock);
    } else {
        backend = engine::makeWindowBackend(error);
        if (!backend) {
            std::cerr << "pimbo: cannot open a window (" << error << "). Try `xvfb-run ./build/release/pimbo` or "
                      << "`pimbo --screenshot shot.png`.\n";
            return 1;
        }
    }

    std::unique_ptr<engine::AudioSystem> audio;
    if (!options.headless) audio = engine::MixerAudio::open(book, settings.musicVolume(), settings.effectsVolume());
    engine::Engine* enginePtr = nullptr;
    if (!audio) {
        // No device: record what would sound. A clip's length is worked out once, at a low rate.
        auto lengths = std::make_shared<std::map<std::string, double>>();
        audio = std::make_unique<engine::AudioRecorder>(
            [&book, lengths](const std::string& clip) {
                if (auto it = lengths->find(clip); it != lengths->end()) return it->second;
                double s = 0;
                if (book.has(clip)) {
                    audio::Pcm pcm = book.render(clip, 8000);
                    s = static_cast<double>(pcm.samples.size()) / pcm.sampleRate / pcm.channels;
                }
                (*lengths)[clip] = s;
                return s;
            },
            [&enginePtr] { return enginePtr ? enginePtr->time().unscaledTime : 0.0; });
    }

    platform::MainThreadQueue mainThread;
    platform::HeadlessScreenSleep headlessSleep;
    platform::SdlScreenSleep windowSleep;
    engine::Services services;
    services.clock = &clock;
    services.random = &platform::defaultRandom();
    services.saveFolder = &saveFolder;
    services.preferences = &preferences;
    services.mainThread = &mainThread;
    services.screenSleep = options.headless ? static_cast<platform::ScreenSleep*>(&headlessSleep) : &windowSleep;
    services.audio = audio.get();
    services.tuning = &tuning;
    services.sprites = &sprites;
    services.assetDir = assets;

    // Scheduled notifications live in the save folder, so they outlast a closed game.
    platform::FileLocalNotifications localNotifications(saveFolder, clock);
    auto desktopNotifier =
        options.headless ? nullptr : platform::DesktopNotifier::detect(fs::path(assets) / "sprites" / "ui");

    int status = 0;
    {
        engine::Engine engine(services, *backend);
        enginePtr = &engine;
        engine.provide(settings);
        engine.provide(fakeClock);
        engine.provide<platform::LocalNotifications>(localNotifications);
        // Our own house advertisements on the desktop. A window run fails a load now and then, as
        // real advertising does; headless runs fail only when a script says "ads nofill".
        services::HouseAds houseAds(engine, {.failRate = options.headless ? 0.0f : 0.1f,
                                             .seed = static_cast<std::uint32_t>(
                                                 options.seed.value_or(std::random_device{}()))});
        engine.provide<platform::RewardedAds>(houseAds);
        services::RatingDialog rating(engine);
        engine.provide<platform::ReviewService>(rating);
        platform::CurlWebClient web(mainThread);
        engine.provide<platform::WebClient>(web);
        if (desktopNotifier) engine.provide(*desktopNotifier);
        scenes::registerScenes(engine);
        const std::string firstScene = scenes::firstScene(engine);

        if (options.listObjects) {
            for (const auto& name : engine.sceneNames()) listSceneObjects(engine, name, std::cout);
        } else if (options.scriptFile) {
            engine.renderEachFrame = false;
            ScriptRunner runner(engine, fakeClock, std::cout, std::cerr);
            app::addAdCommands(runner, houseAds);
            app::addReviewCommands(runner, rating);
            app::addNetCommands(runner, web);
            status = runner.run(script, firstScene);
        } else if (options.screenshotFile) {
            engine.loadScene(options.scene.value_or(firstScene));
            engine.renderEachFrame = false;
            engine.runFrames(std::max(1, options.frames));
            engine.render();
            if (!engine.renderer() || !engine.renderer()->saveScreenshot(*options.screenshotFile)) {
                std::cerr << "pimbo: could not write " << *options.screenshotFile << "\n";
                status = 1;
            }
        } else {
            engine.loadScene(options.scene.value_or(firstScene));
            while (!engine.quitRequested()) engine.runFrame();
            engine.notifyApplicationQuit();
        }
        enginePtr = nullptr;
    }
    audio.reset();
    backend.reset();
    platform::setLogSink(nullptr);
    SDL_Quit();
    return status;
}

}  // namespace pimbo::app
