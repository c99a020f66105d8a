#pragma once
// Where the six mini-games' frames differ, as data: one entry per game, read by the one frame.
#include <string>

namespace pimbo::games {

enum class GameKind { Timed, KnockOut };

// How the coin reward is kept from going below its floor.
enum class CoinFloor {
    ZeroAfterDoubling,  // a negative result becomes 0 after the doubling
    OneBeforeDoubling,  // a result below 1 is raised to 1 before the doubling
    OneAfterDoubling,   // a result below 1 is raised to 1 after the doubling
};

struct MiniGameRules {
    int number;                 // 1 ... 6
    std::string scene;          // "game1" ... : loaded by play again
    std::string controller;     // the controller's name, used in its log lines and button actions
    GameKind kind;
    int musicSource;            // soundeffectSRC number of the game's music
    int loseSource;
    int endSoundSource;         // highscoreSound and gameoverSound
    int doubleMoneySource;
    float tiktakBelow;          // timed games: the clock value under which the tick-tock plays
    int tiktakSource;
    float keepPlayClock;        // timed games: the clock after keep playing
    std::string secondChanceLog;
    bool secondChanceHidesInGamePanel;
    bool logsNewHighScore;      // logs "ife girdi"
    CoinFloor coinFloor;
    int playAgainEnergy;        // play again needs at least this much energy
    bool playAgainUnpauses;
    bool logsTouchAndPause;     // logs "touch" and "pause game"
    bool pauseTogglesInGamePanel;
};

// The rules of game `number` (1 ... 6).
const MiniGameRules& rulesOf(int number);

// How a round is paced, normal or with the comfort setting "relaxed timers". Relaxed, a timed
// game's clock runs at two-thirds speed while the play itself keeps its speed; a knock-out game is
// played at two-thirds speed throughout (its time scale while the run is live), so everything in
// it, the pet's fall included, moves a third slower and it plays exactly as before, only slower.
// The coins of a round are what the normal round would pay, times `coins`: a timed round lasts
// half as long again and scores as much more, so its coins per minute stand already; a knock-out
// round scores two-thirds as fast, so its coins are half as many again.
struct RoundPace {
    float clock = 1;  // clock seconds taken off per second of play
    float play = 1;   // the time scale while the run is live
    float coins = 1;  // times what the normal round pays
};
inline constexpr float kRelaxedSpeed = 2.0f / 3.0f;
RoundPace roundPace(GameKind kind, bool relaxed);

}  // namespace pimbo::games
