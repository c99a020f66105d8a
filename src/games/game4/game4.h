#pragma once
// Game 4, colour flip: a layout of heads, each in one of the layout's two colours; a press turns a
// head to the other one, and a layout whose heads all show one colour is cleared for its head count
// and a tenth of a second per head, and the next is dealt. The more layouts dealt, the more often a
// hard one comes. A timed game of the frame.
#include <functional>
#include <string>
#include <vector>

#include "engine/color.h"
#include "games/minigame.h"

namespace pimbo::engine {
class SpriteRenderer;
struct Sprite;
}  // namespace pimbo::engine

namespace pimbo::games {

class game4manager;

// One head of a layout: which of the layout's two colours it shows. A press turns it to the other.
class game4head : public engine::Component {
public:
    bool color1 = false;
    bool color2 = false;
    engine::GameObject* gamemanager = nullptr;
    engine::SpriteRenderer* mark = nullptr;  // the colour's shape mark on the head, if any
    engine::Vec3 restScale{1, 1, 1};         // its size between pops

    bool takesPointer() const override { return true; }
    void onPress(const engine::PointerEvent&) override;
};

class game4manager : public minigame {
public:
    game4manager();

    int score = 0;
    int layoutnum = 0;
    int diff = 0;
    int choosediff = 0;
    int currentlayout = 0;
    int currentcolor1 = 0, currentcolor2 = 1;
    std::vector<engine::GameObject*> layoutlist;  // 0 … 3 normal, 4 … 6 hard
    std::vector<engine::Color> colorlist;
    std::vector<engine::GameObject*> headlist;
    // The shape mark of each colour of `colorlist` (same index), for players who cannot tell the
    // colours apart; from the marks table shared by the colour games, filled at scene start.
    std::vector<const engine::Sprite*> marklist;
    // The marks are drawn: the player's "shape marks" setting, read at scene start and followed
    // through the game (the settings panel opens from the pause panel).
    bool marksShown = false;
    float popScale = 1.15f;    // a pressed head swells to this and settles back
    float popSeconds = 0.15f;
    std::string touchSound = "touchSound", nextSound = "nextSound";
    // A whole number in [min, maxExclusive): the engine's random source unless a test scripts it.
    std::function<int(int, int)> draw;

    void chooseLayout();
    void checkStage();
    // A press on a head: it turns to the other colour of the layout.
    void pressHead(game4head& head);
    // Shows or hides the mark of every head.
    void showMarks(bool shown);

    // The threshold of a hard layout for the n-th layout dealt.
    static int diffFor(int layoutnum);
    static int experienceFor(int score) { return score <= 100 ? 10 : score / 50 + 10; }
    static constexpr size_t kLayouts = 7;
    static constexpr int kFirstHard = 4;

protected:
    void startGame() override;
    void beforeClock() override;
    void afterClock() override;
    void onKeepPlayTimed() override;
    int runScore() const override { return score; }
    int coinBase() const override { return score / 20; }
    int experience() const override { return experienceFor(score); }
    int& storedHighScore(data::highscores& h) const override;

private:
    int random(int minInclusive, int maxExclusive);
    void paint(engine::GameObject& head, int colorIndex);
    void putAwayLayout();
};

}  // namespace pimbo::games
