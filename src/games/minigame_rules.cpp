#include "games/minigame_rules.h"

#include <stdexcept>

namespace pimbo::games {

namespace {
// The two log texts differ only in the spacing before the last word.
const char* const kTwoSpaces = " second chance den  girdi";
const char* const kOneSpace = " second chance den girdi";

// clang-format off
const MiniGameRules kRules[6] = {
    // n  scene    controller                  kind               music lose end  x2  tiktak  src keep  log         hides  ife    floor                         again unpause touch  panel
    {1, "game1", "game1",                   GameKind::Timed,    6,    5,   5,   5,  10.0f,  4,  30.0f, kTwoSpaces, true,  true,  CoinFloor::ZeroAfterDoubling, 10,   true,   true,  false},
    {2, "game2", "game2obstaclecontroller", GameKind::KnockOut, 4,    3,   3,   3,  0.0f,   0,  0.0f,  kTwoSpaces, false, false, CoinFloor::ZeroAfterDoubling, 5,    false,  false, false},
    {3, "game3", "game3platformcontroller", GameKind::KnockOut, 3,    2,   2,   2,  0.0f,   0,  0.0f,  kTwoSpaces, false, false, CoinFloor::OneBeforeDoubling, 10,   true,   false, false},
    {4, "game4", "game4manager",            GameKind::Timed,    5,    4,   4,   4,  3.0f,   3,  15.0f, kOneSpace,  true,  true,  CoinFloor::ZeroAfterDoubling, 10,   true,   false, false},
    {5, "game5", "game5branchcontroller",   GameKind::KnockOut, 6,    3,   5,   3,  0.0f,   0,  0.0f,  kTwoSpaces, false, false, CoinFloor::OneAfterDoubling,  10,   true,   false, true},
    {6, "game6", "game6manager",            GameKind::Timed,    5,    4,   4,   4,  3.0f,   3,  10.0f, kOneSpace,  true,  true,  CoinFloor::ZeroAfterDoubling, 10,   true,   false, false},
};
// clang-format on
}  // namespace

RoundPace roundPace(GameKind kind, bool relaxed) {
    if (!relaxed) return {};
    if (kind == GameKind::Timed) return {.clock = kRelaxedSpeed, .play = 1, .coins = 1};
    return {.clock = 1, .play = kRelaxedSpeed, .coins = 1 / kRelaxedSpeed};
}

const MiniGameRules& rulesOf(int number) {
    // Checked before indexing, so 0 and 7 throw while 1 and 6 reach the first and last rows, at
    // indexes 0 and 5.
    if (number < 1 || number > 6) throw std::out_of_range("no mini-game " + std::to_string(number));
    return kRules[number - 1];
}

}  // namespace pimbo::games
