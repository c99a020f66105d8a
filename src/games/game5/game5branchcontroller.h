#pragma once
// Game 5, branch climbing: the pet jumps to the left or the right branch of the next row up, while
// the destroyer rises under it. A solid branch holds, a fragile one breaks, a bomb throws the pet
// off and an empty side lets it fall. A knock-out game of the frame.
#include <array>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "games/game5/game5branch.h"
#include "games/minigame.h"

namespace pimbo::engine {
class Animator;
class Rigidbody;
}  // namespace pimbo::engine

namespace pimbo::games {

class game5destroyer;

class game5branchcontroller : public minigame {
public:
    game5branchcontroller();

    // Templates of the four branch kinds, and of one length of trunk (a row's height).
    engine::Template branchsolid, branchfragile, branchbomb, nobranch, trunkpiece;
    engine::GameObject* maincamera = nullptr;  // the view's object; the scene's camera follows it
    engine::GameObject* destroyer = nullptr;
    engine::GameObject* pimbo = nullptr;
    engine::Rigidbody* rb = nullptr;
    engine::Animator* anim = nullptr;
    engine::Vec2 pos{0, -3};       // pos.y: the last row placed
    engine::Vec2 nextpos{-1.5f, -3};  // where the pet holds on: the row it jumps to
    bool onleft = true;
    bool touchable = true;
    int branchCount = 0;
    int destroyedBranch = 0;
    bool deadbutwait = false;
    int dedint = 0;
    std::string jumpSound = "jumpSound";

    // Tuning.
    float branchX = 2.0f;          // a branch's centre from the trunk
    float holdX = 1.5f;            // the pet's hands from the trunk
    float rowStep = 3.0f;
    float startY = -3.0f;          // the ledge the pet starts from (not a branch)
    float viewAbove = 2.0f;        // the view's centre above the row the pet holds
    float destroyerBelow = 3.0f;   // the destroyer under it
    float jumpDelay = 0.25f, jumpTime = 0.25f;
    float destroyerDelay = 0.5f, destroyerTime = 0.5f;
    float viewTime = 0.5f;
    int rowsPerBatch = 50;
    int hardFrom = 1000;           // from this score on, batches hold no solid branch
    int topUpRows = 5;             // a batch is added when this many rows are left above
    // Row patterns in turn instead of at random (empty: random); the hard batches draw from their
    // own list likewise.
    std::vector<int> patterns, hardPatterns;

    void createBranch();
    using minigame::playSound;  // the branches play on the controller's sources
    void leftButton() { jump(true); }
    void rightButton() { jump(false); }
    // A jump may start: the run is live and the last jump has left.
    bool canJump() const;
    game5destroyer* destroyerScript() const;
    int score() const;

    // The left and the right kind of row pattern `n` (0 ... 11).
    static std::array<branchs, 2> rowPattern(int n);
    static int coinBaseFor(int score) { return score / 50; }
    static int experienceFor(int score) { return score <= 100 ? 10 : score / 500 + 10; }

protected:
    void startGame() override;
    void beforeClock() override;
    void afterClock() override;
    void resetForKeepPlay() override;
    void restoreAfterKeepPlay() override;
    int runScore() const override { return score(); }
    int coinBase() const override { return coinBaseFor(score()); }
    int experience() const override { return experienceFor(score()); }
    int& storedHighScore(data::highscores& h) const override;

private:
    void jump(bool left);
    int drawPattern();
    void followView();
    engine::Sequence jumpMove(engine::Vec2 to);
    engine::Sequence destroyerMove(float toY);
    engine::Sequence stopAfterDeath();
    std::vector<engine::ObjectId> trunk_;
    size_t nextPattern_ = 0, nextHardPattern_ = 0;
};

}  // namespace pimbo::games
