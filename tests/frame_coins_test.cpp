// The mini-game frame's coin pipeline and the rules table it reads: base × (level ÷ 10 + 1) in
// single precision, halves to even, doubled, with each game's floor.
#include <gtest/gtest.h>

#include "games/minigame.h"
#include "games/minigame_rules.h"

namespace pimbo {
namespace {

using games::CoinFloor;
using games::minigame;

struct CoinCase {
    // base may be zero or negative, and level 0 leaves the base unscaled.
    int base, level;
    CoinFloor floor;
    int coins;  // before any high-score doubling
};

class FrameCoins : public ::testing::TestWithParam<CoinCase> {};

// Rounding comes before the doubling, so 10.5 gives 10 and then 20, not 21.
TEST_P(FrameCoins, BaseTimesLevelRoundedHalfToEvenThenDoubledAboveTheFloor) {
    const CoinCase& c = GetParam();
    EXPECT_EQ(minigame::coinsFor(c.base, c.level, c.floor), c.coins);
}

// Short names for the table. The floors differ in the least a game can pay: 0 for Zero, 2 for
// OneBefore because its 1 is still doubled, and 1 for OneAfter.
constexpr auto Zero = CoinFloor::ZeroAfterDoubling;
constexpr auto OneBefore = CoinFloor::OneBeforeDoubling;
constexpr auto OneAfter = CoinFloor::OneAfterDoubling;

// The halves are picked to rule out other roundings: halves up would turn 10.5 into 11 and pay 22,
// and halves down would turn 5.5 into 5 and pay 10.
INSTANTIATE_TEST_SUITE_P(Frame, FrameCoins,
                         ::testing::Values(
                             // level 5: 7 × 1.5 = 10.5 → 10 (even), doubled 20
                             CoinCase{7, 5, Zero, 20},
                             // level 1: 5 × 1.1 = 5.5 → 6 (even), doubled 12
                             CoinCase{5, 1, Zero, 12},
                             // 7.5 → 8: level 5, base 5
                             CoinCase{5, 5, Zero, 16},
                             // level 0: the multiplier is exactly 1
                             CoinCase{7, 0, Zero, 14}, CoinCase{0, 0, Zero, 0},
                             // a high level: 3 × 3.5 = 10.5 → 10
                             CoinCase{3, 25, Zero, 20},
                             // game 1's negative base: −2 × 1.5 = −3, −6, then 0
                             CoinCase{-2, 5, Zero, 0}, CoinCase{-1, 0, Zero, 0},
                             // one before the doubling: 0 → 1 → 2; −4 → 1 → 2; 3 stays 3 → 6
                             CoinCase{0, 5, OneBefore, 2}, CoinCase{-4, 1, OneBefore, 2}, CoinCase{3, 0, OneBefore, 6},
                             // one after the doubling: 0 → 0 → 1; −4 → −8 → 1; 1 → 2 stays
                             CoinCase{0, 5, OneAfter, 1}, CoinCase{-4, 0, OneAfter, 1}, CoinCase{1, 0, OneAfter, 2}));

TEST(FrameRules, EachGameHasItsFloorEnergyAndLogLine) {
    struct Row {
        int game;
        CoinFloor floor;
        int playAgainEnergy;
        const char* secondChanceLog;
        games::GameKind kind;
        // Compared for timed games alone; the 0 in the knock-out rows is not checked.
        float keepPlayClock;
    };
    const auto Timed = games::GameKind::Timed, KnockOut = games::GameKind::KnockOut;
    // The log texts matter down to the blanks: games 4 and 6 have one space before the last word,
    // the others two. Keep that when editing a row.
    const Row rows[] = {
        {1, Zero, 10, " second chance den  girdi", Timed, 30},
        {2, Zero, 5, " second chance den  girdi", KnockOut, 0},
        {3, OneBefore, 10, " second chance den  girdi", KnockOut, 0},
        {4, Zero, 10, " second chance den girdi", Timed, 15},
        {5, OneAfter, 10, " second chance den  girdi", KnockOut, 0},
        {6, Zero, 10, " second chance den girdi", Timed, 10},
    };
    for (const Row& r : rows) {
        const auto& rules = games::rulesOf(r.game);
        // Puts the game number into the failure message, since all six rows share the same
        // expectations.
        SCOPED_TRACE("game " + std::to_string(r.game));
        EXPECT_EQ(rules.number, r.game);
        EXPECT_EQ(rules.scene, "game" + std::to_string(r.game));
        EXPECT_EQ(rules.coinFloor, r.floor);
        EXPECT_EQ(rules.playAgainEnergy, r.playAgainEnergy);
        EXPECT_EQ(rules.secondChanceLog, r.secondChanceLog);
        EXPECT_EQ(rules.kind, r.kind);
        if (r.kind == Timed) {
            EXPECT_EQ(rules.keepPlayClock, r.keepPlayClock);
        }
    }
    // The nearest numbers outside 1 to 6: the lookup must throw for them instead of returning a
    // neighbouring row.
    EXPECT_THROW(games::rulesOf(0), std::out_of_range);
    EXPECT_THROW(games::rulesOf(7), std::out_of_range);
}

}  // namespace
}  // namespace pimbo
