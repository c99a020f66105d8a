// The economy: the shipped catalogue and tuning keep what a fair economy needs (unlocking cheaper
// than buying; for a casual player of rounds like the ordinary players', a first purchase within a
// quarter of an hour, food at most 35 % of the income, the whole catalogue in 30 to 120 days); the
// casual day's arithmetic on a catalogue small enough to work out by hand; and a short fixed-seed
// form of the economy run, whose players must get through real rounds of every game.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "app/economy.h"
#include "games/minigame.h"
#include "games/minigame_rules.h"
#include "platform/builtin_texts.h"

namespace pimbo {
namespace {

using app::GameFigures;
using app::RoundResult;

engine::Tuning shippedTuning() { return engine::Tuning::fromTexts(builtinText("tuning").value_or("{}")); }

// Every game paying alike: `rounds` rounds of coin base `base`, `seconds` long, `xp` experience.
std::array<GameFigures, 6> evenGames(int base, double seconds, int xp) {
    std::array<GameFigures, 6> games;
    for (auto& g : games) g.rounds = {RoundResult{.base = base, .coinsAtLevel0 = 2 * base, .xp = xp, .seconds = seconds}};
    return games;
}

TEST(Economy, EveryItemUnlocksForLessThanItCosts) {
    const app::EconomyWorld w = app::shippedWorld(shippedTuning());
    ASSERT_FALSE(w.catalogue.items.empty());
    ASSERT_EQ(w.defaultOwnership.size(), w.catalogue.items.size());
    for (const auto& item : w.catalogue.items)
        EXPECT_LT(item.unlockprice, item.buyprice) << shop::shopSlots()[size_t(item.row)].name << item.index;
}

// The shipped catalogue and tuning, for casual players whose rounds pay as ordinary players' do
// (the economy run measures a coin base of 6 to 8 in every game) and as a weaker and a stronger
// player's would.
struct CasualCase {
    const char* what;
    int base;
    double seconds;
};
class ShippedEconomy : public ::testing::TestWithParam<CasualCase> {};

TEST_P(ShippedEconomy, MeetsTheTargets) {
    const app::EconomyWorld w = app::shippedWorld(shippedTuning());
    const app::CasualFigures c = app::casualDays(evenGames(GetParam().base, GetParam().seconds, 11), w);
    EXPECT_LE(c.firstPurchaseMinutes, 15.0);
    EXPECT_LE(c.foodShareOfIncome, 0.35);
    EXPECT_GE(c.catalogueDays, 30.0);
    EXPECT_LE(c.catalogueDays, 120.0);
}

INSTANTIATE_TEST_SUITE_P(Economy, ShippedEconomy,
                         ::testing::Values(CasualCase{"ordinary", 7, 35}, CasualCase{"weaker", 5, 25},
                                           CasualCase{"stronger", 9, 45}),
                         [](const auto& c) { return std::string(c.param.what); });

// A catalogue of one item at level 1, 1000 coins, with food free of hunger: the days follow from the
// chests and the rounds alone, which the figures below work out by hand.
TEST(Economy, CasualDaysAddUpTheChestsTheRoundsAndTheFood) {
    app::EconomyWorld w;
    w.minutesPerHunger = 1440;  // one fullness point a day
    w.coinsPerFullness = 1.3;
    w.startCoins = 0;
    w.startLevel = 1;
    w.catalogue.items = {shop::ShopItem{.row = 0, .index = 1, .buttonlevel = 1, .unlockprice = 10, .buyprice = 1000}};
    w.defaultOwnership = {1};
    // Rounds of 53 s with the 12 s around them: a minute and five seconds, 12 of them in 13 minutes,
    // each paying coinsFor(5, 1) = 12 coins and no level (0 experience).
    const app::CasualFigures c = app::casualDays(evenGames(5, 53, 0), w);
    const double roundCoins = games::minigame::coinsFor(5, 1, games::CoinFloor::ZeroAfterDoubling);
    ASSERT_EQ(roundCoins, 12);
    EXPECT_DOUBLE_EQ(c.roundsPerDay, 12);
    // The standard chest's coins one time in three, no legendary coins below level 2; the chest's
    // food (3.5 pieces of apple ... pizza, a third of the days) covers the one point a day.
    const double perDay = 12 * roundCoins + (200 + 400 + 500 + 600 + 800 + 1000) / 6.0 / 3;
    EXPECT_NEAR(c.incomePerDay, perDay, 1e-9);
    EXPECT_DOUBLE_EQ(c.foodPerDay, 0);
    EXPECT_DOUBLE_EQ(c.foodShareOfIncome, 0);
    // The item is the one the legendary chest's first draw may give (one cell in one): nothing left
    // to buy from the first day on.
    EXPECT_NEAR(c.catalogueDays, 0, 1e-9);
    EXPECT_NEAR(c.firstPurchaseMinutes, 84 * 65 / 60.0, 1e-9) << "1000 coins at 12 a round: 84 rounds";
}

TEST(Economy, ShortRunPlaysRealRoundsOfEveryGame) {
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE("game " + std::to_string(n));
        // Two rounds of the knock-out games, one of each timed one on a shorter clock.
        const bool timed = n == 1 || n == 4 || n == 6;
        const GameFigures f = app::playRounds(
            n, {.rounds = timed ? 1 : 2,
                .seed = 3,
                .tuningOverride = R"({"game1": {"timertime": 25}, "game4": {"timertime": 8}, "game6": {"timertime": 8}})"});
        ASSERT_EQ(f.rounds.size(), timed ? 1u : 2u);
        int best = 0;
        for (const RoundResult& r : f.rounds) {
            EXPECT_GT(r.seconds, 1.0) << "the round was played";
            EXPECT_LT(r.seconds, 20 * 60.0) << "and came to its end panel";
            EXPECT_GE(r.xp, 10);
            best = std::max(best, r.coinsAtLevel0);
        }
        // A base of a coin at least: the player's input reached the game (game 3 pays that much
        // anyway, and an idle pet there bounces on its first platform until the round is cut off).
        EXPECT_GE(best, 2) << "the player scored";
    }
}

TEST(Economy, PrintsEveryFigureOnItsOwnLine) {
    app::EconomyReport r;
    r.games = evenGames(7, 30, 11);
    for (int n = 0; n < 6; ++n) r.games[size_t(n)].medianCoins = 14 + n;
    r.casual.firstPurchaseMinutes = 3.25;
    r.casual.foodShareOfIncome = 0.256;
    r.casual.catalogueDays = 47;
    std::ostringstream out;
    app::printEconomy(r, out);
    const std::string text = out.str();
    for (const char* line : {"economy game1 coins_per_round 14\n", "economy game6 coins_per_round 19\n",
                             "economy first_purchase_minutes 3.25\n", "economy food_share_of_income 0.26\n",
                             "economy catalogue_days 47\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.rfind("economy game1 coins_per_round", 0), 0u) << "the six games come first";
}

}  // namespace
}  // namespace pimbo
