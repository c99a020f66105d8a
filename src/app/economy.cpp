#include "app/economy.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/app.h"
#include "app/economy_players.h"
#include "app/session.h"
#include "data/datas.h"
#include "data/records.h"
#include "engine/audio_recorder.h"
#include "engine/backend.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/sprites.h"
#include "engine/ui.h"
#include "games/minigame.h"
#include "games/minigame_rules.h"
#include "platform/builtin_texts.h"
#include "platform/local_time.h"
#include "platform/log.h"
#include "platform/main_thread_queue.h"
#include "platform/preferences.h"
#include "platform/random.h"
#include "platform/save_folder.h"
#include "platform/screen_sleep.h"
#include "platform/settings.h"
#include "scenes/scenes.h"

namespace pimbo::app {

namespace fs = std::filesystem;

namespace {

// Time around a round that is not play: the hub, the start panel, the end panel.
constexpr double kRoundOverheadSeconds = 12;
// A casual day: a quarter of an hour in the game, of which this much goes to the pet and the chests.
constexpr double kDayMinutes = 15;
constexpr double kCareMinutes = 2;
constexpr int kRoundEnergy = 5;
// Chest rewards (what each chest pays is fixed in the game's rules; their expectations here).
constexpr double kStandardCoins = (200 + 400 + 500 + 600 + 800 + 1000) / 6.0;
constexpr double kLegendaryCoins = (1000 + 1500 + 2000 + 2500 + 3000) / 5.0;
constexpr double kStandardDrinks = 1, kLegendaryDrinks = 5.5, kStandardFoodPieces = 3.5;
// Fullness points of the foods (apple ... burger), and the kinds a standard chest gives (apple ... pizza).
constexpr int kFoodPoints[8] = {5, 5, 6, 7, 10, 12, 15, 20};
constexpr int kFoodPrices[8] = {6, 7, 10, 9, 10, 15, 20, 25};
constexpr int kChestFoodKinds = 7;

class QuietLog final : public platform::LogSink {
public:
    void write(std::string_view) override {}
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int& highScoreOf(data::highscores& h, int number) {
    switch (number) {
        case 1: return h.game1highscore;
        case 2: return h.game2highscore;
        case 3: return h.game3highscore;
        case 4: return h.game4highscore;
        case 5: return h.game5highscore;
        default: return h.game6highscore;
    }
}

// The real runtime without a window or sound, on a fake clock, saving in a folder of its own.
struct HeadlessGame {
    explicit HeadlessGame(const EconomyOptions& o)
        : clock(platform::LocalDateTime{2024, 3, 5, 18, 0, 0}),
          folder(scratch.path(), clock),
          random(o.seed),
          tuning(engine::Tuning::fromTexts(builtinText("tuning").value_or("{}"), o.tuningOverride)),
          sprites(fs::path(assetDir()) / "sprites"),
          audio([](const std::string&) { return 1.0; }, [this] { return game ? game->time().unscaledTime : 0.0; }),
          logScope(quiet),
          backend(engine::makeHeadlessBackend(false, &clock)),
          settings(scratch.path()) {
        engine::Services s;
        s.clock = &clock;
        s.random = &random;
        s.saveFolder = &folder;
        s.preferences = &preferences;
        s.mainThread = &mainThread;
        s.screenSleep = &screenSleep;
        s.audio = &audio;
        s.tuning = &tuning;
        s.sprites = &sprites;
        s.assetDir = assetDir();
        game = std::make_unique<engine::Engine>(s, *backend);
        game->renderEachFrame = false;
        game->provide(clock);
        game->provide(settings);
        scenes::registerScenes(*game);
    }
    ~HeadlessGame() { game.reset(); }

    TemporaryFolder scratch;
    platform::FakeClock clock;
    platform::SaveFolder folder;
    platform::MemoryPreferenceStore preferences;
    platform::Random random;
    platform::MainThreadQueue mainThread;
    platform::HeadlessScreenSleep screenSleep;
    engine::Tuning tuning;
    engine::SpriteRegistry sprites;
    engine::AudioRecorder audio;
    QuietLog quiet;
    platform::ScopedLogSink logScope;
    std::unique_ptr<engine::Backend> backend;
    platform::Settings settings;
    std::unique_ptr<engine::Engine> game;
};

games::minigame* controllerOf(engine::Scene& scene) {
    for (auto& o : scene.objects())
        if (auto* g = o->get<games::minigame>()) return g;
    return nullptr;
}

bool shown(engine::Engine& e, const char* name) {
    engine::GameObject* o = e.find(name);
    return o && o->activeInHierarchy();
}

void tap(engine::Engine& e, engine::Vec2 at) {
    e.input().pointerDown(at);
    e.runFrame();
    e.input().pointerUp(at);
    e.runFrame();
}

// One round: from the hub's button to the end panel. The second chance is declined, as an
// advertisement is not part of what a round pays.
RoundResult playRound(HeadlessGame& h, int number, std::uint64_t seed) {
    engine::Engine& e = *h.game;
    const std::string scene = "game" + std::to_string(number);
    // A scene asked for while one is on comes in with the next frame: a fresh one every round.
    const engine::Scene* before = e.activeScene();
    e.loadScene(scene);
    while (!e.activeScene() || e.activeScene() == before) e.runFrame();
    e.runFrame();
    games::minigame* g = controllerOf(*e.activeScene());
    engine::GameObject* database = e.find("database");
    data::datas* keeper = database ? database->get<data::datas>() : nullptr;
    if (!g || !keeper) return {};
    // Level 0 (coins are then the doubled base), a full battery, and a best score out of reach.
    keeper->infos.levelinfo = 0;
    keeper->infos.energyinfo = 100;
    highScoreOf(keeper->hscores, number) = INT_MAX / 2;
    keeper->saveInfosToJson();
    keeper->saveHighscoresToJson();

    std::unique_ptr<Player> player = makePlayer(number, seed);
    tap(e, {270, 560});  // the first touch
    const double started = e.time().unscaledTime;
    double declineAt = -1;
    constexpr int kMostFrames = 60 * 60 * 20;
    for (int f = 0; f < kMostFrames && g->endgame == 0; ++f) {
        if (shown(e, "secondchancepanel")) {
            if (declineAt < 0) declineAt = e.time().unscaledTime + 0.8;
            if (e.time().unscaledTime >= declineAt && shown(e, "skipbutton")) {
                tap(e, engine::uiScreenCenter(*e.find("skipbutton")));
                continue;
            }
        } else {
            player->step(e, *g);
        }
        e.runFrame();
    }
    // The finger off the screen and the phone level before the next round.
    e.input().pointerUp(e.input().primaryPosition());
    e.input().setTilt(0);
    e.runFrame();
    RoundResult r;
    r.coinsAtLevel0 = g->money;
    r.base = g->money / 2;
    r.xp = g->xp;
    r.seconds = e.time().unscaledTime - started;
    return r;
}

int unlockCostAbove(const EconomyWorld& w, const std::vector<char>& owned, int level) {
    int cost = 0;
    for (size_t i = 0; i < w.catalogue.items.size(); ++i)
        if (!owned[i] && w.defaultOwnership[i] == 0 && w.catalogue.items[i].buttonlevel > level)
            cost += w.catalogue.items[i].unlockprice;
    return cost;
}

// The six games in turn, each round's coins and time from what the players earned.
struct RoundMix {
    const std::array<GameFigures, 6>& games;
    size_t next = 0;
    struct Round {
        int base, xp, game;
        double seconds;
    };
    Round take() {
        const size_t game = next % 6, which = next / 6;
        ++next;
        const auto& rounds = games[game].rounds;
        if (rounds.empty()) return {0, 0, static_cast<int>(game) + 1, 60};
        const RoundResult& r = rounds[which % rounds.size()];
        return {r.base, r.xp, static_cast<int>(game) + 1, r.seconds + kRoundOverheadSeconds};
    }
};

struct Progress {
    int level = 1, xp = 0;
    void gain(int points) {
        xp += points;
        if (xp >= level * 10 + 100) {
            xp -= level * 10 + 100;
            ++level;
        }
    }
};

}  // namespace

int coinsAt(int number, int base, int level) {
    return games::minigame::coinsFor(base, level, games::rulesOf(number).coinFloor);
}

EconomyWorld shippedWorld(const engine::Tuning& tuning) {
    EconomyWorld w;
    w.minutesPerHunger = tuning.integer("homescript", "howMinutesPer1Hunger", 12);
    w.minutesPerEnergy = tuning.integer("homescript", "howMinutesPer1Energy", 1);
    // A casual player buys every food alike, not the cheapest per point.
    double perPoint = 0;
    for (int k = 0; k < 8; ++k) perPoint += static_cast<double>(kFoodPrices[k]) / kFoodPoints[k];
    w.coinsPerFullness = perPoint / 8;
    const auto infos = nlohmann::json::parse(builtinText("infos").value_or("{}"), nullptr, false);
    if (infos.is_object()) {
        w.startCoins = infos.value("moneyinfo", 60);
        w.startLevel = infos.value("levelinfo", 1);
    }
    w.catalogue = shop::loadShopCatalogue(fs::path(assetDir()) / "shopitems.json");
    const auto owned = nlohmann::json::parse(builtinText("buyeditems").value_or("{}"), nullptr, false);
    for (const shop::ShopItem& item : w.catalogue.items) {
        const std::string key = std::string(shop::shopSlots()[static_cast<size_t>(item.row)].name) +
                                std::to_string(item.index);
        w.defaultOwnership.push_back(owned.is_object() && owned.contains(key) && owned[key].is_number_integer()
                                         ? owned[key].get<int>()
                                         : 0);
    }
    return w;
}

GameFigures playRounds(int number, const EconomyOptions& options) {
    HeadlessGame h(options);
    GameFigures f;
    for (int i = 0; i < options.rounds; ++i)
        f.rounds.push_back(playRound(h, number, options.seed * 1000003u + static_cast<std::uint64_t>(number * 10007 + i)));
    std::vector<double> coins, seconds, xp;
    for (const RoundResult& r : f.rounds) {
        coins.push_back(coinsAt(number, r.base, 1));
        seconds.push_back(r.seconds);
        xp.push_back(r.xp);
    }
    f.medianCoins = median(coins);
    f.medianSeconds = median(seconds);
    f.medianXp = median(xp);
    return f;
}

CasualFigures casualDays(const std::array<GameFigures, 6>& games, const EconomyWorld& w) {
    CasualFigures c;
    const size_t items = w.catalogue.items.size();

    // The first purchase: from a new save, rounds in turn until the cheapest item for sale at the
    // player's level is affordable. The chests are opened too, but their coins are left out (a
    // new player's standard chest pays coins only one time in three, and its legendary chest an item).
    {
        RoundMix mix{games};
        Progress p{w.startLevel, 0};
        double coins = w.startCoins, seconds = 0;
        auto cheapest = [&] {
            int best = INT_MAX;
            for (size_t i = 0; i < items; ++i) {
                const shop::ShopItem& it = w.catalogue.items[i];
                if (w.defaultOwnership[i] == 3 || w.defaultOwnership[i] == 2) continue;
                if (w.defaultOwnership[i] == 1 || it.buttonlevel <= p.level) best = std::min(best, it.buyprice);
            }
            return best;
        };
        for (int n = 0; n < 10000 && coins < cheapest(); ++n) {
            const auto r = mix.take();
            coins += coinsAt(r.game, r.base, p.level);
            p.gain(r.xp);
            seconds += r.seconds;
        }
        // A quarter of an hour of play loses a point or two of fullness: no food is due yet.
        c.firstPurchaseMinutes = seconds / 60;
    }

    // Casual days: each morning both chests (the legendary one every seventh day), then a quarter
    // of an hour with the pet and the games; the pet sleeps at night, which fills its energy.
    RoundMix mix{games};
    Progress p{w.startLevel, 0};
    std::vector<char> owned(items, 0);
    for (size_t i = 0; i < items; ++i) owned[i] = w.defaultOwnership[i] >= 2;
    double remainingBuy = 0;
    for (size_t i = 0; i < items; ++i)
        if (!owned[i]) remainingBuy += w.catalogue.items[i].buyprice;
    const double lostPerDay = 24.0 * 60.0 / std::max(w.minutesPerHunger, 1);
    double chestFoodPoints = 0;
    for (int k = 0; k < kChestFoodKinds; ++k) chestFoodPoints += kFoodPoints[k];
    chestFoodPoints = chestFoodPoints / kChestFoodKinds * kStandardFoodPieces / 3;

    double savings = w.startCoins, weekIncome = 0, weekFood = 0, weekRounds = 0;
    c.catalogueDays = -1;
    for (int day = 0; day < 2000; ++day) {
        double income = kStandardCoins / 3;
        double drinks = kStandardDrinks / 3;
        if (day % 7 == 0) {
            // A legendary chest: an item below level 2, else coins, drinks or an item, one third each.
            const double skin = p.level < 2 ? 1.0 : 1.0 / 3;
            if (p.level >= 2) {
                income += kLegendaryCoins / 3;
                drinks += kLegendaryDrinks / 3;
            }
            // A drawn cell is any of the matrix's; one already owned gives nothing new.
            remainingBuy *= 1.0 - skin / static_cast<double>(std::max<size_t>(items, 1));
        }
        double energy = 100, seconds = (kDayMinutes - kCareMinutes) * 60;
        int rounds = 0;
        for (;;) {
            if (energy < kRoundEnergy) {
                if (drinks < 1) break;
                drinks -= 1;
                energy = 100;
            }
            const auto r = mix.take();
            if (r.seconds > seconds) break;
            seconds -= r.seconds;
            energy -= kRoundEnergy;
            income += coinsAt(r.game, r.base, p.level);
            p.gain(r.xp);
            ++rounds;
        }
        const double food = std::max(lostPerDay - chestFoodPoints, 0.0) * w.coinsPerFullness;
        if (day < 7) {
            weekIncome += income;
            weekFood += food;
            weekRounds += rounds;
        }
        if (day == 6) c.levelAfterWeek = p.level;
        const double before = savings;
        savings += income - food;
        const double needed = remainingBuy + unlockCostAbove(w, owned, p.level);
        if (c.catalogueDays < 0 && savings >= needed) {
            const double net = savings - before;
            c.catalogueDays = day + (net > 0 ? std::clamp((needed - before) / net, 0.0, 1.0) : 1.0);
        }
        if (day >= 6 && c.catalogueDays >= 0) break;
    }
    c.incomePerDay = weekIncome / 7;
    c.foodPerDay = weekFood / 7;
    c.roundsPerDay = weekRounds / 7;
    c.foodShareOfIncome = weekIncome > 0 ? weekFood / weekIncome : 1;
    return c;
}

EconomyReport measureEconomy(const EconomyOptions& options) {
    EconomyReport r;
    for (int n = 1; n <= 6; ++n) r.games[static_cast<size_t>(n - 1)] = playRounds(n, options);
    std::vector<double> medians;
    for (const auto& g : r.games) medians.push_back(g.medianCoins);
    r.medianOfGames = median(medians);
    for (double m : medians)
        r.largestSpread = std::max(r.largestSpread, r.medianOfGames > 0 ? std::fabs(m - r.medianOfGames) / r.medianOfGames : 1);
    const engine::Tuning tuning = engine::Tuning::fromTexts(builtinText("tuning").value_or("{}"), options.tuningOverride);
    const EconomyWorld world = shippedWorld(tuning);
    r.casual = casualDays(r.games, world);
    std::vector<double> prices;
    for (const auto& item : world.catalogue.items) {
        prices.push_back(item.buyprice);
        if (item.unlockprice >= item.buyprice) ++r.itemsUnlockDearer;
    }
    r.medianItemPrice = median(prices);
    return r;
}

namespace {
// Two decimals at most, without trailing zeros: the same text on every platform.
std::string figure(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", std::round(v * 100) / 100);
    std::string s = buf;
    while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
        const bool dot = s.back() == '.';
        s.pop_back();
        if (dot) break;
    }
    return s == "-0" ? "0" : s;
}
}  // namespace

void printEconomy(const EconomyReport& r, std::ostream& out) {
    for (int n = 1; n <= 6; ++n)
        out << "economy game" << n << " coins_per_round " << figure(r.games[static_cast<size_t>(n - 1)].medianCoins)
            << "\n";
    out << "economy first_purchase_minutes " << figure(r.casual.firstPurchaseMinutes) << "\n";
    out << "economy food_share_of_income " << figure(r.casual.foodShareOfIncome) << "\n";
    out << "economy catalogue_days " << figure(r.casual.catalogueDays) << "\n";
    out << "economy median_coins_per_round " << figure(r.medianOfGames) << "\n";
    out << "economy largest_distance_from_median " << figure(r.largestSpread) << "\n";
    for (int n = 1; n <= 6; ++n) {
        const GameFigures& g = r.games[static_cast<size_t>(n - 1)];
        out << "economy game" << n << " seconds_per_round " << figure(g.medianSeconds) << "\n";
        out << "economy game" << n << " xp_per_round " << figure(g.medianXp) << "\n";
    }
    out << "economy rounds_per_day " << figure(r.casual.roundsPerDay) << "\n";
    out << "economy income_per_day " << figure(r.casual.incomePerDay) << "\n";
    out << "economy food_coins_per_day " << figure(r.casual.foodPerDay) << "\n";
    out << "economy level_after_week " << figure(r.casual.levelAfterWeek) << "\n";
    out << "economy median_item_price " << figure(r.medianItemPrice) << "\n";
    out << "economy items_unlock_not_cheaper " << r.itemsUnlockDearer << "\n";
}

}  // namespace pimbo::app
