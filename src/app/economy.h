#pragma once
// What the game pays and what it costs, measured: ordinary players (economy_players.h) play rounds
// of each mini-game headless in the real scenes, and a casual player's days are worked out from
// what they earned, the food they need, the chests and the shop's catalogue (docs/economy.md).
//
//   EconomyReport r = measureEconomy({.rounds = 200, .seed = 1});
//   printEconomy(r, std::cout);   // "economy game1 coins_per_round 14", ...
#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/tuning.h"
#include "shop/shop_catalogue.h"

namespace pimbo::app {

struct EconomyOptions {
    int rounds = 200;  // per game: the knock-out games' rounds spread widely
    std::uint64_t seed = 1;
    std::string tuningOverride;  // JSON laid over the shipped tuning
};

// One round as an ordinary player played it, at level 0 (so the coins are the doubled base).
struct RoundResult {
    int base = 0;        // the coin base, after the game's floor
    int coinsAtLevel0 = 0;
    int xp = 0;
    double seconds = 0;  // from the first touch to the end panel
};

struct GameFigures {
    std::vector<RoundResult> rounds;
    double medianCoins = 0;    // at level 1, no high-score doubling, no double-money advertisement
    double medianSeconds = 0;
    double medianXp = 0;
};

// The fixed figures of the home, the chests and the shop that the casual day is worked out with.
struct EconomyWorld {
    int minutesPerHunger = 12;    // fullness point lost every so many minutes
    int minutesPerEnergy = 1;     // sleeping minutes per energy point
    double coinsPerFullness = 0;  // a casual player's food mix: coins per fullness point
    double startCoins = 60;
    int startLevel = 1;
    shop::ShopCatalogue catalogue;
    std::vector<int> defaultOwnership;  // per catalogue item: its default matrix value
};

struct CasualFigures {
    double firstPurchaseMinutes = 0;
    double foodShareOfIncome = 0;
    double catalogueDays = 0;
    double roundsPerDay = 0;
    double incomePerDay = 0;  // first week's average
    double foodPerDay = 0;
    double levelAfterWeek = 0;
};

struct EconomyReport {
    std::array<GameFigures, 6> games;
    double medianOfGames = 0;
    double largestSpread = 0;  // the largest distance of a game from the six games' median, as a fraction
    CasualFigures casual;
    int itemsUnlockDearer = 0;  // items whose unlock price is not below their buy price
    double medianItemPrice = 0;
};

// The shipped home, chest and shop figures (tuning laid over as given).
EconomyWorld shippedWorld(const engine::Tuning& tuning);
// Plays `rounds` rounds of game `number` with ordinary players.
GameFigures playRounds(int number, const EconomyOptions& options);
// The casual player's days, from what the games paid.
CasualFigures casualDays(const std::array<GameFigures, 6>& games, const EconomyWorld& world);
EconomyReport measureEconomy(const EconomyOptions& options);
// One figure a line: "economy NAME VALUE".
void printEconomy(const EconomyReport& report, std::ostream& out);

// Coins of a round of coin base `base` at `level` (no high-score doubling) in game `number`.
int coinsAt(int number, int base, int level);

}  // namespace pimbo::app
