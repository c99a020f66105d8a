#pragma once
// One visit of a mini-game scene, as the hub's button starts it: the real frame and its UI, the
// real keeper, and the scene's rewarded-ad placement on the house advertising service (whose
// fill, early close and watching a test decides). The scene is one of frameScenes():
//   - game 1, a timed game, in its real scene;
//   - a tiny knock-out game made here on the frame with game 2's rules: its pet is knocked out
//     when the test says so, put back by the starting-again countdown and let go after it;
//   - game 2, a knock-out game, in its real scene, with its pet held still in the gaps (no
//     gravity, no flap, every gap at its height) and knocked out as a solid contact would.
//   - game 4, a timed game whose coins are a twentieth of its score, in its real scene.
//   - game 3, a knock-out game, in its real scene.
//   - game 6, a timed game whose coins are a twentieth of its score too, in its real scene.
//
//   MiniGameVisit v(knockOutScene());
//   v.start();       // the first touch
//   v.loadAds();     // the placement's advertisements have come
//   v.stop();        // knocked out (or the clock run out): the second chance is offered
//   v.press("keepplaybutton");
//   v.watchAd();     // to its end: the reward reaches the frame
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/datas.h"
#include "data/preference_keys.h"
#include "data/records.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "games/game1/game1.h"
#include "games/game2/game2charactercontroller.h"
#include "games/game2/game2obstaclecontroller.h"
#include "games/game5/game5branchcontroller.h"
#include "games/game5/game5destroyer.h"
#include "games/game4/game4.h"
#include "games/game3/game3.h"
#include "games/game6/game6manager.h"
#include "games/minigame.h"
#include "games/minigame_rules.h"
#include "platform/settings.h"
#include "scenes/game2_scene.h"
#include "scenes/game3_scene.h"
#include "scenes/game4_scene.h"
#include "scenes/game5_scene.h"
#include "scenes/game6_scene.h"
#include "scenes/minigame_ui.h"
#include "scenes/scenes.h"
#include "services/admanager.h"
#include "services/house_ads.h"
#include "test_game.h"

namespace pimbo::testing {

// A knock-out game with no play of its own: the frame, with game 2's rules, around a pet that
// knockOut() knocks out. The starting-again countdown puts it back at `safePlace`; when play
// resumes it is let go. Its score and coin base are what the test sets; a run is worth 10
// experience.
class knockoutgame final : public games::minigame {
public:
    knockoutgame() : minigame(games::rulesOf(2)) {}

    engine::GameObject* pet = nullptr;
    engine::Vec3 safePlace{-1, -2, 0};
    int score = 0;
    int coinbase = 0;
    bool dead = false;
    // How often, and when (scaled seconds), the pet was put back and let go again.
    int resets = 0, restores = 0;
    double resetAt = -1, restoredAt = -1;

    // As a collision would: only the first counts until the pet is put back.
    void knockOut() {
        if (dead) return;
        dead = true;
        gameison = false;
    }

protected:
    void beforeClock() override {
        if (scoreLabel) scoreLabel->text = std::to_string(score);
    }
    void resetForKeepPlay() override {
        ++resets;
        resetAt = engine().time().time;
        pet->transform.position = safePlace;
    }
    void restoreAfterKeepPlay() override {
        ++restores;
        restoredAt = engine().time().time;
        dead = false;
    }
    int runScore() const override { return score; }
    int coinBase() const override { return coinbase; }
    int experience() const override { return 10; }
    int& storedHighScore(data::highscores& h) const override { return h.game2highscore; }
};

// The knock-out game's scene, authored as a game scene is: keeper, pet, controller, sound
// sources, placement and the frame's UI under game 2's names.
inline void authorKnockOutScene(engine::Scene& scene) {
    data::addKeeper(scene);
    engine::GameObject& pet = scene.create("knockoutpet");
    pet.tag = "Player";
    auto& game = scene.create("knockoutgame").add<knockoutgame>();
    game.pet = &pet;
    game.database = scene.find("database");
    scenes::authorSoundSources(scene, game, 4, "game2Music");
    scenes::wirePlacement(game, scene.create("admanager").add<services::game2admanager>());

    scenes::authorMiniGameUi(scene, game, scenes::game2UiNames(), {"Stay in the air!", "Tap to fly."});
}

// What a test needs to know of one mini-game scene to drive its frame.
struct MiniGameScene {
    const char* what;  // names the cases: "game1", "knockout"
    std::string scene;
    games::GameKind kind;
    scenes::FrameUiNames ui;
    std::string musicSource, musicClip, loseSource, endSource;  // sound source objects, music clip
    std::string highScoreKey;                                   // in "/highscores.json"
    int data::highscores::*highScore;
    int playAgainEnergy;
    bool logsTouchAndPause;  // "touch" and "pause game"
    bool logsNewHighScore;   // "ife girdi"
    std::function<void(engine::Engine&)> registerScene;  // over the game's own scenes
    std::function<void(games::minigame&)> stop;          // the run stops on the next frame
    std::function<void(games::minigame&, int score, int coinBase)> setRun;
    // Whether a run of that score can have that coin base (a game whose base follows from its
    // score cannot make every pair: in game 2 the base is the score); every pair when empty.
    std::function<bool(int score, int coinBase)> canRun = {};
    std::string tuning;  // laid over the shipped tuning for this scene's visits
    // The coin base follows from the score (game 5: its fiftieth), so a run cannot be given any
    // other base: tables that pair a score with an unrelated base leave such a game out.
    bool coinBaseFromScore = false;
    float keepPlayClock = 0;  // timed games: the clock after keeping playing
    std::string secondChanceLog = " second chance den  girdi";
    // A score whose run has the coin base asked for.
    std::function<int(int coinBase)> scoreFor = [](int coinBase) { return coinBase; };
    bool runPossible(int score, int coinBase) const { return !canRun || canRun(score, coinBase); }
};

inline const MiniGameScene& game1Scene() {
    static const MiniGameScene s{
        .what = "game1",
        .scene = "game1",
        .kind = games::GameKind::Timed,
        .ui = {},
        .musicSource = "soundeffectSRC6",
        .musicClip = "game1Music",
        .loseSource = "soundeffectSRC5",
        .endSource = "soundeffectSRC5",
        .highScoreKey = "game1highscore",
        .highScore = &data::highscores::game1highscore,
        .playAgainEnergy = 10,
        .logsTouchAndPause = true,
        .logsNewHighScore = true,
        .registerScene = [](engine::Engine&) {},
        .stop = [](games::minigame& g) { g.time = 0.01f; },
        // The score in foods; the base made up of their tenth and extra-time items or bombs.
        .setRun =
            [](games::minigame& g, int score, int coinBase) {
                auto& game = dynamic_cast<games::game1&>(g);
                game.catchedfood = score;
                const int fromFood = score / 10;
                game.extratimecounter = std::max(coinBase - fromFood, 0);
                game.bombcounter = std::max(fromFood - coinBase, 0);
            },
        .keepPlayClock = 30,
    };
    return s;
}

inline const MiniGameScene& knockOutScene() {
    static const MiniGameScene s{
        .what = "knockout",
        .scene = "game2",
        .kind = games::GameKind::KnockOut,
        .ui = scenes::game2UiNames(),
        .musicSource = "soundeffectSRC4",
        .musicClip = "game2Music",
        .loseSource = "soundeffectSRC3",
        .endSource = "soundeffectSRC3",
        .highScoreKey = "game2highscore",
        .highScore = &data::highscores::game2highscore,
        .playAgainEnergy = 5,
        .logsTouchAndPause = false,
        .logsNewHighScore = false,
        .registerScene = [](engine::Engine& e) { e.registerScene("game2", authorKnockOutScene); },
        .stop = [](games::minigame& g) { dynamic_cast<knockoutgame&>(g).knockOut(); },
        .setRun =
            [](games::minigame& g, int score, int coinBase) {
                auto& game = dynamic_cast<knockoutgame&>(g);
                game.score = score;
                game.coinbase = coinBase;
            },
    };
    return s;
}

// Game 2 with its pet held still at the height of every gap: it scores each obstacle that passes
// and is never knocked out but by the test.
inline const char* const kGame2HeldStill =
    R"({"game2": {"gravityScale": 0, "velocity": 0, "petStartY": 0.5, "petResetY": 0.5, "minY": 0.5, "maxY": 0.5}})";

inline const MiniGameScene& game2Scene() {
    static const MiniGameScene s{
        .what = "game2",
        .scene = "game2",
        .kind = games::GameKind::KnockOut,
        .ui = scenes::game2UiNames(),
        .musicSource = "soundeffectSRC4",
        .musicClip = "game2Music",
        .loseSource = "soundeffectSRC3",
        .endSource = "soundeffectSRC3",
        .highScoreKey = "game2highscore",
        .highScore = &data::highscores::game2highscore,
        .playAgainEnergy = 5,
        .logsTouchAndPause = false,
        .logsNewHighScore = false,
        .registerScene = [](engine::Engine&) {},
        .stop =
            [](games::minigame& g) {
                auto& game = dynamic_cast<games::game2obstaclecontroller&>(g);
                game.pimbobird->get<games::game2charactercontroller>()->knockOut();
            },
        .setRun =
            [](games::minigame& g, int score, int) { dynamic_cast<games::game2obstaclecontroller&>(g).score = score; },
        .canRun = [](int score, int coinBase) { return score == coinBase; },
        .tuning = kGame2HeldStill,
    };
    return s;
}

inline const MiniGameScene& game5Scene() {
    static const MiniGameScene s{
        .what = "game5",
        .scene = "game5",
        .kind = games::GameKind::KnockOut,
        .ui = scenes::game5UiNames(),
        .musicSource = "soundeffectSRC6",
        .musicClip = "game5Music",
        .loseSource = "soundeffectSRC3",
        .endSource = "soundeffectSRC5",
        .highScoreKey = "game5highscore",
        .highScore = &data::highscores::game5highscore,
        .playAgainEnergy = 10,
        .logsTouchAndPause = false,
        .logsNewHighScore = false,
        .registerScene = [](engine::Engine&) {},
        // As the destroyer does when the falling pet reaches it.
        .stop = [](games::minigame& g) { g.gameison = false; },
        // The destroyer's score with the coin base asked for: that many fifties, and the score's
        // own remainder of 50 on top.
        .setRun =
            [](games::minigame& g, int score, int coinBase) {
                auto& game = dynamic_cast<games::game5branchcontroller&>(g);
                game.destroyerScript()->score = std::max(coinBase, 0) * 50 + score % 50;
            },
        .coinBaseFromScore = true,
        .scoreFor = [](int coinBase) { return 50 * coinBase; },
    };
    return s;
}

// Game 3 in its real scene: knocked out by putting the pet into the remover under the view. Its
// coin base comes from its score (a coin for every 250 points): a run whose score and coin base
// disagree is given the score that the base stands for.
inline const MiniGameScene& game3Scene() {
    static const MiniGameScene s{
        .what = "game3",
        .scene = "game3",
        .kind = games::GameKind::KnockOut,
        .ui = scenes::game3UiNames(),
        .musicSource = "soundeffectSRC3",
        .musicClip = "game3Music",
        .loseSource = "soundeffectSRC2",
        .endSource = "soundeffectSRC2",
        .highScoreKey = "game3highscore",
        .highScore = &data::highscores::game3highscore,
        .playAgainEnergy = 10,
        .logsTouchAndPause = false,
        .logsNewHighScore = false,
        .registerScene = [](engine::Engine&) {},
        .stop =
            [](games::minigame& g) {
                auto& game = dynamic_cast<games::game3platformcontroller&>(g);
                game.pimbo->setWorldPosition(game.destroyer->worldPosition());
            },
        .setRun =
            [](games::minigame& g, int score, int coinBase) {
                if (score / 250 != coinBase) score = coinBase * 250;
                dynamic_cast<games::game3platformcontroller&>(g).character()->score = score;
            },
        .coinBaseFromScore = true,
        .scoreFor = [](int coinBase) { return 250 * coinBase; },
    };
    return s;
}

inline const MiniGameScene& game4Scene() {
    static const MiniGameScene s{
        .what = "game4",
        .scene = "game4",
        .kind = games::GameKind::Timed,
        .ui = scenes::game4UiNames(),
        .musicSource = "soundeffectSRC5",
        .musicClip = "game4Music",
        .loseSource = "soundeffectSRC4",
        .endSource = "soundeffectSRC4",
        .highScoreKey = "game4highscore",
        .highScore = &data::highscores::game4highscore,
        .playAgainEnergy = 10,
        .logsTouchAndPause = false,
        .logsNewHighScore = true,
        .registerScene = [](engine::Engine&) {},
        .stop = [](games::minigame& g) { g.time = 0.01f; },
        // The score in heads cleared; the coin base is its twentieth.
        .setRun = [](games::minigame& g, int score, int) { dynamic_cast<games::game4manager&>(g).score = score; },
        .canRun = [](int score, int coinBase) { return coinBase == score / 20; },
        .keepPlayClock = 15,
        .secondChanceLog = " second chance den girdi",
        .scoreFor = [](int coinBase) { return 20 * coinBase; },
    };
    return s;
}

inline const MiniGameScene& game6Scene() {
    static const MiniGameScene s{
        .what = "game6",
        .scene = "game6",
        .kind = games::GameKind::Timed,
        .ui = scenes::game6UiNames(),
        .musicSource = "soundeffectSRC5",
        .musicClip = "game6Music",
        .loseSource = "soundeffectSRC4",
        .endSource = "soundeffectSRC4",
        .highScoreKey = "game6highscore",
        .highScore = &data::highscores::game6highscore,
        .playAgainEnergy = 10,
        .logsTouchAndPause = false,
        .logsNewHighScore = true,
        .registerScene = [](engine::Engine&) {},
        .stop = [](games::minigame& g) { g.time = 0.01f; },
        // The score in heads popped; the coin base is its twentieth.
        .setRun = [](games::minigame& g, int score, int) { dynamic_cast<games::game6manager&>(g).score = score; },
        .canRun = [](int score, int coinBase) { return coinBase == score / 20; },
        .keepPlayClock = 10,
        .secondChanceLog = " second chance den girdi",
        .scoreFor = [](int coinBase) { return 20 * coinBase; },
    };
    return s;
}

// The scenes the frame's tables run over: one of each kind, and the games built on them.
inline std::vector<MiniGameScene> frameScenes() {
    return {game1Scene(), knockOutScene(), game2Scene(), game3Scene(), game4Scene(), game5Scene(), game6Scene()};
}

// A table crossed with the frame's scenes, keeping the cases a scene's game can play.
template <class Case>
std::vector<std::tuple<MiniGameScene, Case>> crossedRuns(const std::vector<Case>& cases) {
    std::vector<std::tuple<MiniGameScene, Case>> all;
    for (const auto& scene : frameScenes())
        for (const auto& c : cases)
            if (scene.runPossible(c.score, c.coinBase)) all.emplace_back(scene, c);
    return all;
}

// Those whose runs can be given any coin base whatever their score.
inline std::vector<MiniGameScene> freeCoinScenes() {
    std::vector<MiniGameScene> kept;
    for (auto& s : frameScenes())
        if (!s.coinBaseFromScore) kept.push_back(s);
    return kept;
}

class MiniGameVisit {
public:
    explicit MiniGameVisit(const MiniGameScene& which, TestGameOptions options = {})
        : game(which), t(withTuning(which, std::move(options))), settings(t.dir.path()) {
        t.engine().provide(settings);
        ads = std::make_unique<services::HouseAds>(t.engine());
        t.engine().provide<platform::RewardedAds>(*ads);
        scenes::registerScenes(t.engine());
        game.registerScene(t.engine());
        t.engine().loadScene(game.scene);
        t.frames(2);
        bind();
    }
    // The advertising service goes before the scenes that use it.
    ~MiniGameVisit() { ads.reset(); }
    MiniGameVisit(const MiniGameVisit&) = delete;
    MiniGameVisit& operator=(const MiniGameVisit&) = delete;

    // The scene's own tuning, unless the test brings one.
    static TestGameOptions withTuning(const MiniGameScene& which, TestGameOptions options) {
        if (options.tuningOverride.empty()) options.tuningOverride = which.tuning;
        return options;
    }

    // Finds the scene's parts again, after a load.
    void bind() {
        scene = t.engine().activeScene();
        g = nullptr;
        placement = nullptr;
        for (auto& o : scene->objects()) {
            if (!g) g = o->get<games::minigame>();
            if (!placement) placement = o->get<services::minigameadmanager>();
        }
        keeper = data::datas::of(*scene);
        ASSERT_TRUE(g && placement && keeper) << game.scene;
    }
    template <class Controller>
    Controller& controller() {
        return dynamic_cast<Controller&>(*g);
    }

    // The first touch, on the start panel away from every button.
    void start() { t.touchAt({270, 700}); }
    // The placement asks for its advertisements 0.1 s after the first touch; they come 0.15 … 0.4 s later.
    void loadAds() { t.seconds(0.6); }
    // The run stops on the next frame: the clock runs out, or the pet is knocked out.
    void stop() {
        game.stop(*g);
        t.frames(1);
    }
    void setRun(int score, int coinBase) { game.setRun(*g, score, coinBase); }
    // Watches the advertisement on screen to its end; its reward has reached the frame after.
    void watchAd() {
        ASSERT_TRUE(ads->showing());
        ASSERT_TRUE(t.engine().runUntil([&] { return !ads->showing(); }, 60 * 8));
        t.frames(1);
    }

    void press(const std::string& name) { t.press(name); }
    bool shown(const std::string& name) const { return !name.empty() && t.shown(name); }
    std::string text(const std::string& name) const { return t.text(name); }
    int logged(const std::string& line) const {
        const auto& lines = t.log.lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    // Clips played, on one source or any.
    int played(const std::string& clip, const std::string& source = "") const {
        int n = 0;
        for (const auto& e : t.audio.events())
            if (e.action == "play" && e.clip == clip && (source.empty() || e.source == source)) ++n;
        return n;
    }
    nlohmann::json file(const std::string& name) const {
        return nlohmann::json::parse(t.folder.readText(name).value_or("null"));
    }
    int gamesPlayed() const { return t.preferences.getInt(data::kGamesPlayedKey); }
    float scale() { return t.engine().time().timeScale; }
    double now() { return t.engine().time().time; }

    const MiniGameScene& game;
    TestGame t;
    platform::Settings settings;
    std::unique_ptr<services::HouseAds> ads;
    engine::Scene* scene = nullptr;
    games::minigame* g = nullptr;
    data::datas* keeper = nullptr;
    services::minigameadmanager* placement = nullptr;
};

}  // namespace pimbo::testing
