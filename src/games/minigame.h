#pragma once
// The frame every mini-game runs in: the start panel that waits for the first touch, pause, the
// energy cost, one second chance per visit through a rewarded advertisement, the end panel with
// its coin and experience rewards and the high score, double money, play again and the way back to
// the hub. A game derives from it and adds its own play through the hooks below; where the six
// games' frames differ is data (MiniGameRules).
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/component.h"
#include "games/minigame_rules.h"

namespace pimbo::engine {
class AudioSource;
class GameObject;
class Image;
class Text;
struct Sprite;
}  // namespace pimbo::engine

namespace pimbo::data {
struct highscores;
}

namespace pimbo::games {

class minigame : public engine::Component {
public:
    explicit minigame(const MiniGameRules& rules) : rules_(rules) {}
    const MiniGameRules& rules() const { return rules_; }

    // Frame state.
    bool paused = true;
    bool gameison = true;
    int endgame = 0;  // timed games: end requests (the end runs for the one that makes it 1); knock-out: 0 or 1
    int firstTouch = 0;  // the first-touch counter (`j` in game 1, `i` in the others)
    int secondchance = 0;
    float secondchancetime = 5;
    bool secondchanceplayed = false;
    bool keepplaychosen = false;
    float time = 0;
    float timertime = 60;
    bool tiktakplaying = false;
    int money = 0;
    int xp = 0;
    engine::GameObject* database = nullptr;
    engine::GameObject* admanager = nullptr;
    // Asks the scene's placement for a rewarded advertisement ("keepplay" or "doublemoney").
    std::function<void(const std::string&)> showRewardedAd;

    // Scene references.
    engine::GameObject* startPanel = nullptr;
    engine::GameObject* inGamePanel = nullptr;
    engine::Text* scoreLabel = nullptr;
    engine::GameObject* pausepanel = nullptr;
    engine::GameObject* pausebutton = nullptr;
    engine::Image* pausebuttonimage = nullptr;
    const engine::Sprite* pausesprite = nullptr;
    const engine::Sprite* continuesprite = nullptr;
    engine::GameObject* secondchancepanel = nullptr;
    engine::GameObject* secondchancetimerbar = nullptr;
    engine::GameObject* keepplaybutton = nullptr;
    engine::GameObject* startingagainpanel = nullptr;
    engine::Text* startingagaintext = nullptr;
    engine::GameObject* endPanel = nullptr;
    engine::Image* endPanelImage = nullptr;
    engine::GameObject* endgameImage = nullptr;
    // The end panel greets the run as it went: its title, its picture (a trophy only for a new
    // record) and three stars lit by how near the best it came.
    engine::Text* endgameTitle = nullptr;
    engine::Image* endgamePicture = nullptr;
    const engine::Sprite* recordSprite = nullptr;
    const engine::Sprite* scoredSprite = nullptr;
    const engine::Sprite* noScoreSprite = nullptr;
    std::array<engine::Image*, 3> endstars{};
    engine::Text* lastscoreLabel = nullptr;
    engine::Text* highscoreLabel = nullptr;
    engine::Text* coinLabel = nullptr;
    engine::GameObject* watchad2xbutton = nullptr;
    engine::GameObject* watchad2xtext = nullptr;
    engine::GameObject* energydrinkshoppanel = nullptr;
    engine::GameObject* energytext = nullptr;
    engine::GameObject* noenergytext = nullptr;
    engine::GameObject* timerbar = nullptr;
    std::array<engine::AudioSource*, 7> soundeffectSRC{};  // 1 ... 6 used
    engine::AudioSource* panelmusic = nullptr;              // a quiet loop under the start and end panels
    std::string buttonSound = "buttonSound", loseSound = "loseSound", highscoreSound = "highscoreSound",
                gameoverSound = "gameoverSound", doublemoneySound = "doublemoneySound", tiktakSound = "tiktakSound";

    // Controls.
    void pauseGame();
    void showAdKeepPlay();
    void skipToEndgame();
    void showAdDoubleMoney();
    void playAgain();  // LoadGame1 ... LoadGame6
    void mainMenu();
    void openEnergyDrinkShop(int whichtext);
    void closeEnergyDrinkShop();
    void playbuttonSound(const std::string& clip);

    // From the placement.
    void keepPlay();
    void doubleMoney() { startSequence(doubleMoneyDelay()); }
    // The advertisement asked for brought no reward (none loaded, or closed early).
    void noReward(const std::string& purpose);

    void start() override;
    void update() override;
    // Between the pet's being put back for a second chance and play resuming.
    bool startingAgain() const { return startingAgain_; }
    // The coins of a round at `pace`, from what the normal round pays (halves to even).
    static int pacedCoins(int coins, const RoundPace& pace);

    // The coin pipeline: base, level multiplier in single precision with halves to even, the
    // doubling with the game's floor. (The high-score doubling comes after.)
    static int coinsFor(int base, int level, CoinFloor floor);

    // How a run of `score` stands against the high score `best` it was played for: a new record
    // lights all three stars; otherwise two from two thirds of the best, one for any points, none
    // for nothing.
    struct EndLook {
        bool record = false;
        int stars = 0;
        bool operator==(const EndLook&) const = default;
    };
    static EndLook endLookFor(int score, int best);

protected:
    // The game's own parts.
    virtual void startGame() {}                  // scene start: spawners, first layout
    virtual void onFirstTouch() {}
    virtual void beforeClock() {}                // the game's per-frame work before the stop detection
    virtual void afterClock() {}                 // ... and after it
    virtual void onKeepPlayTimed() {}            // timed games, after the clock is set again
    virtual void resetForKeepPlay() {}           // knock-out games: the pet stilled and placed
    virtual void restoreAfterKeepPlay() {}       // knock-out games: play resumes
    virtual void onEndGame() {}                  // first thing of the end, after the end test
    virtual int runScore() const = 0;
    virtual int coinBase() const = 0;
    virtual int experience() const = 0;
    virtual int& storedHighScore(data::highscores& h) const = 0;

    void playSound(int source, const std::string& clip);
    void SecondChance();
    void EndGame();
    void playtiktakSound();

private:
    engine::Sequence decEnergy();
    engine::Sequence secondchanceTimer();
    engine::Sequence keepPlayDelay();
    engine::Sequence doubleMoneyDelay();
    engine::Sequence endgamepanelAnimation(EndLook look);
    void showEndLook(EndLook look);
    engine::Sequence tiktaksoundDelay();
    void setScale(engine::GameObject* o, float x);
    bool startPanelButton(uint64_t id);  // whether the object of that id is a button on the start panel
    void show(engine::GameObject* o, bool shown);
    engine::AudioSource* music() const { return soundeffectSRC[static_cast<size_t>(rules_.musicSource)]; }

    const MiniGameRules& rules_;
    bool startingAgain_ = false;  // the starting-again countdown is on
    // This round's pace, taken from the "relaxed timers" setting when the scene starts: a change
    // made from the pause panel counts from the next round, so a round is paid as it was played.
    RoundPace pace_;
};

}  // namespace pimbo::games
