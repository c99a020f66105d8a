#include "app/app.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>

#include "app/automation.h"
#include "app/contact_sheet.h"
#include "app/economy.h"
#include "app/options.h"
#include "app/session.h"
#include "engine/audio/synth.h"
#include "engine/audio/wav.h"
#include "engine/audio_device.h"
#include "engine/audio_recorder.h"
#include "engine/engine.h"
#include "engine/renderer.h"
#include "engine/sprites.h"
#include "engine/tuning.h"
#include "engine/ui.h"
#include "platform/builtin_texts.h"
#include "platform/fonts.h"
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
#include "platform/stop_signals.h"
#include "platform/texts.h"
#include "platform/web_client.h"
#include "scenes/scenes.h"
#include "app/ad_commands.h"
#include "services/house_ads.h"
#include "services/rating_dialog.h"

namespace pimbo::app {

namespace fs = std::filesystem;

std::string assetDir() {
    if (const char* env = std::getenv("PIMBO_ASSET_DIR"); env && *env) return env;
    // An installed game finds its assets beside itself (PREFIX/bin/pimbo, PREFIX/share/pimbo),
    // wherever the prefix is; only a game run from its build folder uses the source tree's.
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (const fs::path& beside : {exe.parent_path().parent_path() / "share" / "pimbo", exe.parent_path() / "assets"})
            if (fs::exists(beside / "sprites")) return beside.string();
    }
    return PIMBO_ASSET_DIR;
}

namespace {

#ifdef __EMSCRIPTEN__
// A browser page: its canvas is the display and its console the log.
constexpr bool kInBrowser = true;
#else
constexpr bool kInBrowser = false;
#endif

bool haveDisplay() {
    if (kInBrowser) return true;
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

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

// A file named on the command line, or why it cannot be read.
std::optional<std::string> readArgumentFile(const std::string& path, std::string& why) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        why = "it is a folder";
        return std::nullopt;
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = errno != 0 ? std::strerror(errno) : "it cannot be opened";
        return std::nullopt;
    }
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) {
        why = "reading it failed";
        return std::nullopt;
    }
    return s.str();
}

// Why a picture cannot be written at `path`, or nothing when it can be tried.
std::optional<std::string> unwritable(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return "it is a folder";
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    if (!fs::is_directory(folder, ec)) return "there is no folder " + inQuotes(folder.string());
    return std::nullopt;
}

// A bad command line: one line on standard error (even for a name with a line break), status 2.
int badArgument(const std::string& what) {
    std::cerr << "pimbo: " << oneLine(what) << "\n";
    return 2;
}

// The pet's rig and the rooms' layout are read as the first scene is built and trusted from then
// on: a missing or damaged file would crash the game a frame later, far from its cause. Each is
// checked here, with the parts and the objects the game's code takes by name.
constexpr const char* kRigLayers[] = {
    "body", "head", "eyes", "mouth", "pimbotears", "foodSprite", "arm1", "arm2", "leg1", "leg2", "hat", "glasses",
    "makeup", "facialhair", "headdirtyobject", "bodyupperdirtyobject", "bodylowerdirtyobject", "arm1upperdirtyobject",
    "arm1lowerdirtyobject", "arm2upperdirtyobject", "arm2lowerdirtyobject", "leg1upperdirtyobject",
    "leg1lowerdirtyobject", "leg2upperdirtyobject", "leg2lowerdirtyobject"};
constexpr const char* kRoomObjects[] = {"bed",  "bedroomwindow", "bedroomwindownight", "lampbody",
                                        "soap", "fridge",        "stChest",            "leChest"};

bool isText(const nlohmann::json& v, const char* key) { return !v.contains(key) || v[key].is_string(); }
bool isNumber(const nlohmann::json& v, const char* key) { return !v.contains(key) || v[key].is_number(); }

// What is wrong with the rig (rig/pimbo.json), or nothing.
std::optional<std::string> rigProblem(const nlohmann::json& rig) {
    if (!rig.is_object() || !rig.contains("layers") || !rig["layers"].is_array() || rig["layers"].empty())
        return std::string("it holds no list of layers");
    for (const char* key : {"canvas", "pixelsPerUnit"})
        if (rig.contains(key) && !(rig[key].is_number() && rig[key].get<double>() > 0))
            return std::string(key) + " must be a number above 0";
    std::set<std::string> names;
    for (const auto& layer : rig["layers"]) {
        if (!layer.is_object() || !layer.contains("name") || !layer["name"].is_string())
            return std::string("a layer without a name: ") + layer.dump();
        const std::string name = layer["name"];
        const auto& pivot = layer.contains("pivot") ? layer["pivot"] : nlohmann::json();
        if (!pivot.is_array() || pivot.size() != 2 || !pivot[0].is_number() || !pivot[1].is_number())
            return "layer " + inQuotes(name) + " needs a pivot of two numbers";
        if (!isText(layer, "sprite") || !isText(layer, "parent") || !isNumber(layer, "order"))
            return "layer " + inQuotes(name) + " has a sprite, parent or order of the wrong kind";
        names.insert(name);
    }
    for (const auto& layer : rig["layers"])
        if (const std::string parent = layer.value("parent", ""); !parent.empty() && !names.count(parent))
            return "layer " + inQuotes(layer["name"].get<std::string>()) + " has no parent " + inQuotes(parent);
    for (const char* name : kRigLayers)
        if (!names.count(name)) return "it has no layer " + inQuotes(name);
    return std::nullopt;
}

// What is wrong with the rooms' layout (rig/rooms.json), or nothing.
std::optional<std::string> roomsProblem(const nlohmann::json& layout) {
    if (!layout.is_object() || !layout.contains("rooms") || !layout["rooms"].is_array() || layout["rooms"].empty())
        return std::string("it holds no list of rooms");
    if (!isNumber(layout, "roomSpacing")) return std::string("roomSpacing must be a number");
    std::set<std::string> objects;
    for (const auto& room : layout["rooms"]) {
        if (!room.is_object() || !isText(room, "name") || !room.contains("items") || !room["items"].is_array())
            return std::string("a room without a list of items: ") + room.dump().substr(0, 80);
        for (const auto& item : room["items"]) {
            if (!item.is_object() || !isText(item, "object") || !isText(item, "sprite") || !isNumber(item, "x") ||
                !isNumber(item, "y") || !isNumber(item, "order") || (item.contains("night") && !item["night"].is_boolean()))
                return std::string("an item of the wrong shape: ") + item.dump().substr(0, 80);
            objects.insert(item.value("object", ""));
        }
    }
    for (const char* name : kRoomObjects)
        if (!objects.count(name)) return "it has no object " + inQuotes(name);
    return std::nullopt;
}

// The first asset the game cannot start without that is missing or damaged: "FILE: why".
std::optional<std::string> brokenAsset(const fs::path& assets) {
    std::error_code ec;
    if (!fs::is_directory(assets / "sprites", ec)) return (assets / "sprites").string() + ": there is no such folder";
    using Check = std::optional<std::string> (*)(const nlohmann::json&);
    for (const auto& [file, check] : {std::pair<const char*, Check>{"rig/pimbo.json", rigProblem},
                                      std::pair<const char*, Check>{"rig/rooms.json", roomsProblem}}) {
        const fs::path path = assets / file;
        std::string why;
        auto text = readArgumentFile(path.string(), why);
        if (!text) return path.string() + ": " + why;
        const auto doc = nlohmann::json::parse(*text, nullptr, false);
        if (doc.is_discarded()) return path.string() + ": it is not valid JSON";
        if (auto problem = check(doc)) return path.string() + ": " + *problem;
    }
    return std::nullopt;
}

// Why the texts could not be drawn, or nothing: a font file found for the game's family (or a
// stand-in) that SDL_ttf opens.
std::optional<std::string> noFont() {
    const std::string& file = platform::fontFile(platform::FontWeight::Regular);
    if (file.empty())
        return "no font to draw the texts with: there is none for \"" + std::string(platform::kFontFamily) +
               "\" nor any stand-in; install fonts-dejavu-core";
    if (TTF_WasInit() == 0 && TTF_Init() != 0) return std::string("fonts cannot be read: ") + TTF_GetError();
    TTF_Font* font = TTF_OpenFont(file.c_str(), 12);
    if (!font) return "the font " + inQuotes(file) + " cannot be read: " + TTF_GetError();
    TTF_CloseFont(font);
    return std::nullopt;
}

// A broken asset: one line on standard error naming the file, status 1.
int badAsset(const std::string& what) {
    std::cerr << "pimbo: broken game files: " << oneLine(what) << "\n";
    return 1;
}

// Every clip and music loop as DIR/NAME.wav, at the rate the sound device is asked for.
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
    auto parsed = parseOptions(args, scenes::sceneNames(), error);
    if (!parsed) return badArgument(error);
    Options options = *parsed;
    if (options.help) {
        std::cout << usage();
        return 0;
    }
    if (options.version) {
        std::cout << "pimbo " << PIMBO_VERSION << "\n";
        return 0;
    }

    // The files and folders the command line names are checked before anything starts.
    std::string script;
    if (options.scriptFile) {
        std::string why;
        auto text = readArgumentFile(*options.scriptFile, why);
        if (!text) return badArgument("cannot read --script " + inQuotes(*options.scriptFile) + ": " + why);
        script = *text;
    }
    engine::Tuning tuning;
    std::string tuningOverride;  // as given with --tuning
    {
        std::string& over = tuningOverride;
        if (options.tuningFile) {
            std::string why;
            auto text = readArgumentFile(*options.tuningFile, why);
            if (!text) return badArgument("cannot read --tuning " + inQuotes(*options.tuningFile) + ": " + why);
            over = *text;
        }
        try {
            const std::string builtin(builtinText("tuning").value_or("{}"));
            if (options.tuningFile)
                if (auto problem = engine::Tuning::overrideProblem(builtin, over))
                    return badArgument("--tuning " + inQuotes(*options.tuningFile) +
                                       (problem->starts_with("is not") ? " " : ": ") + *problem);
            tuning = engine::Tuning::fromTexts(builtin, over);
        } catch (const std::exception& e) {
            return badArgument((options.tuningFile ? "--tuning " + inQuotes(*options.tuningFile) + " is not valid JSON: "
                                                   : std::string("bad tuning: ")) +
                               e.what());
        }
    }
    if (options.economy) {
        // Its own headless runtimes, one per game, with the players' own seeds.
        printEconomy(measureEconomy({.seed = options.seed.value_or(1), .tuningOverride = tuningOverride}),
                     std::cout);
        return 0;
    }
    for (const auto& [option, file] : {std::pair{"--screenshot", options.screenshotFile},
                                       std::pair{"--contact-sheet", options.contactSheetFile},
                                       std::pair{"--record-audio", options.recordAudioFile}}) {
        if (!file) continue;
        if (auto why = unwritable(*file))
            return badArgument(std::string("cannot write ") + option + " " + inQuotes(*file) + ": " + *why);
    }

    auto session = std::make_unique<Session>();
    Session& s = *session;
    s.fakeClock.emplace(platform::systemClock().now());
    platform::FakeClock& fakeClock = *s.fakeClock;
    const platform::Clock& clock = options.headless ? static_cast<const platform::Clock&>(fakeClock)
                                                    : platform::systemClock();
    // A headless run plays on a fake clock: left to the player's own saves it would age the pet by
    // the script's clock. Without --save-dir it gets a folder of its own, gone when it ends.
    if (options.headless && !options.saveDir) {
        s.scratch.emplace();
        if (s.scratch->path().empty()) return badArgument("cannot make a temporary save folder; give one with --save-dir");
        std::cerr << "pimbo: headless run without --save-dir: saving in " << s.scratch->path().string()
                  << ", removed when the run ends\n";
    }
    fs::path saveDir = options.saveDir ? fs::path(*options.saveDir)
                       : s.scratch    ? s.scratch->path()
                                      : platform::SaveFolder::defaultDir();
    // A folder that cannot be written (read-only, not a folder, not to be made) does not stop the
    // game: it plays on with what it holds in memory, and tells the player once on the screen.
    s.saveFolder.emplace(saveDir, clock);

    if (!options.headless && !haveDisplay()) {
        std::cerr << "pimbo: no display here. Run it on a desktop, under `xvfb-run ./build/release/pimbo`, "
                     "or take a picture with `pimbo --screenshot shot.png`.\n";
        return 1;
    }

    // Before any thread starts: Ctrl+C and SIGTERM then close the game as its window's close does.
    s.stops.emplace([] {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);  // safe from any thread; also wakes a minimised window's wait
    });
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        std::cerr << "pimbo: " << SDL_GetError() << "\n";
        return 1;
    }
    s.sdlStarted = true;

    // Without a font every label, price and button text would be missing; that is no game to play.
    // (Asked before the log goes to standard error too, so this is the one line there.)
    if (!options.renderSoundsDir)
        if (auto why = noFont()) {
            std::cerr << "pimbo: " << oneLine(*why) << "\n";
            return 1;
        }

    // Everything a script reads or leaves behind: on stdout the log, exactly as the game writes it.
    if (options.headless || kInBrowser) {
        s.stdoutLog.emplace();
        platform::setLogSink(&*s.stdoutLog);
    } else {
        s.fileLog = std::make_unique<platform::FileAndStderrLogSink>(saveDir / "pimbo.log");
        platform::setLogSink(s.fileLog.get());
    }

    platform::seedDefaultRandom(options.seed ? *options.seed : std::random_device{}());
    s.preferences.emplace(*s.saveFolder);
    s.settings.emplace(platform::Settings::folderFor(
        options.headless, options.saveDir ? std::optional<fs::path>(*options.saveDir) : std::nullopt, saveDir,
        platform::SaveFolder::configDir()));
    platform::Settings& settings = *s.settings;

    const std::string assets = assetDir();
    // The texts' language: --language, else the player's choice, else the system's.
    std::string language = options.language.value_or(settings.language());
    if (language.empty()) {
        std::string unknown;
        language = systemLanguage([](const char* name) { return std::getenv(name); }, &unknown);
        if (language.empty()) language = unknown.empty() ? "en" : unknown;  // unknown: English, with a log line
    }
    useLanguage(language, fs::path(assets) / "po");
    engine::setTextScale(settings.largerText() ? engine::kLargerTextScale : 1.0f);
    s.sprites.emplace(fs::path(assets) / "sprites");
    if (options.contactSheetFile) return writeContactSheet(*s.sprites, *options.contactSheetFile) ? 0 : 1;

    audio::SoundBook& book = s.book;
    {
        const std::string clips = assets + "/sounds/clips.json";
        auto text = readFile(clips);
        if (!text) return badAsset(clips + ": it cannot be read");
        try {
            book = audio::SoundBook::fromJson(*text);
        } catch (const std::exception& e) {
            return badAsset(clips + ": bad sound recipes: " + e.what());
        }
    }
    if (options.renderSoundsDir) return renderSounds(book, *options.renderSoundsDir);
    if (auto broken = brokenAsset(assets)) return badAsset(*broken);
    if (options.headless) {
        bool draws = options.screenshotFile || script.find("screenshot") != std::string::npos;
        s.backend = engine::makeHeadlessBackend(draws, &fakeClock);
    } else {
        s.backend = engine::makeWindowBackend(error, (fs::path(assets) / "sprites" / "ui" / "icon_0.svg").string());
        if (!s.backend) {
            std::cerr << "pimbo: cannot open a window (" << error << "). Try `xvfb-run ./build/release/pimbo` or "
                      << "`pimbo --screenshot shot.png`.\n";
            return 1;
        }
    }

    if (!options.headless) s.audio = engine::DeviceAudio::open(book, settings.musicGain(), settings.effectsGain());
    if (options.recordAudioFile) {
        s.audio = engine::MixRecording::open(book, *options.recordAudioFile, settings.musicGain(), settings.effectsGain(),
                                             [&s] { return s.engine ? s.engine->time().unscaledTime : 0.0; }, error);
        if (!s.audio) return badArgument("cannot write --record-audio " + inQuotes(*options.recordAudioFile) + ": " + error);
    }
    if (!s.audio) {
        // No device: record what would sound, each clip for the length its recipe gives.
        s.audio = std::make_unique<engine::AudioRecorder>(
            [&book](const std::string& clip) { return book.has(clip) ? book.seconds(clip) : 0.0; },
            [&s] { return s.engine ? s.engine->time().unscaledTime : 0.0; });
        s.audio->setGains(settings.musicGain(), settings.effectsGain());
    }

    engine::Services services;
    services.clock = &clock;
    services.random = &platform::defaultRandom();
    services.saveFolder = &*s.saveFolder;
    services.preferences = &*s.preferences;
    services.mainThread = &s.mainThread;
    services.screenSleep = options.headless ? static_cast<platform::ScreenSleep*>(&s.headlessSleep) : &s.windowSleep;
    services.audio = s.audio.get();
    services.tuning = &s.tuning;
    services.sprites = &*s.sprites;
    services.assetDir = assets;
    if (!options.headless && !kInBrowser) {
        s.pictures.emplace(platform::SaveFolder::cacheDir() / "pictures");
        services.pictures = &*s.pictures;
    }
    s.tuning = std::move(tuning);

    // Scheduled notifications live in the save folder, so they outlast a closed game.
    s.localNotifications.emplace(*s.saveFolder, clock);
    if (!options.headless) s.desktopNotifier = platform::DesktopNotifier::detect(fs::path(assets) / "sprites" / "ui");

    s.engine.emplace(services, *s.backend);
    engine::Engine& engine = *s.engine;
    engine.provide(settings);
    engine.provide(fakeClock);
    engine.provide<platform::LocalNotifications>(*s.localNotifications);
    // Our own house advertisements on the desktop. A window run fails a load now and then, as
    // real advertising does; headless runs fail only when a script says "ads nofill".
    s.houseAds.emplace(engine, services::HouseAds::Options{
                                   .failRate = options.headless ? 0.0f : 0.1f,
                                   .seed = static_cast<std::uint32_t>(options.seed.value_or(std::random_device{}()))});
    engine.provide<platform::RewardedAds>(*s.houseAds);
    s.rating.emplace(engine);
    engine.provide<platform::ReviewService>(*s.rating);
    s.web = platform::makeNetworkWebClient(s.mainThread);
    engine.provide<platform::WebClient>(*s.web);
    if (s.desktopNotifier) engine.provide(*s.desktopNotifier);
    if (kInBrowser && !options.headless) {
        // A page cannot wake a closed tab: no reminder would ever come.
        s.notificationsOff = platform::NotificationsUnavailable{tr("Only in the app: a browser tab cannot call you back")};
        engine.provide(*s.notificationsOff);
        if (settings.notificationsOn()) settings.setNotificationsOn(false);
    }
    scenes::registerScenes(engine);
    const std::string firstScene = scenes::firstScene(engine);
    s.quitStepAtExit();

    int status = 0;
    if (options.listObjects) {
        for (const auto& name : engine.sceneNames()) listSceneObjects(engine, name, std::cout);
    } else if (options.scriptFile) {
        engine.renderEachFrame = false;
        ScriptRunner runner(engine, fakeClock, std::cout, std::cerr);
        app::addAdCommands(runner, *s.houseAds);
        app::addReviewCommands(runner, *s.rating);
        app::addNetCommands(runner, *s.web);
        status = runner.run(script, firstScene);
        // Stopped from outside or on an error, it closes as the game does (a held food goes back).
        if (status != 0 || s.stops->stopRequested()) engine.notifyApplicationQuit();
        s.stops->closed();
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
        if (options.quitAfterFirstFrame) {
            engine.runFrame();
            // The moment the frame is on the screen, for start-up timing (quitting comes after).
            std::cout << "first frame shown" << std::endl;
        } else {
            // Plays until the player closes the game; in a browser this hands the session to the
            // page's frames and returns at once, and the page never closes it.
            return playInWindow(std::move(session));
        }
        engine.notifyApplicationQuit();
        s.stops->closed();
    }
    return status;
}

}  // namespace pimbo::app
