#pragma once
// Game 6, grid popping: a board of 10 rows by 6 columns of coloured heads. A press pops the head's
// group of the same colour (joined through shared sides) when it holds three or more: a point and a
// little time per head, the heads above fall into the gaps and new ones drop in at the top. A
// smaller group costs time. When no group of three is left, the board is dealt anew. A timed game
// of the frame.
#include <array>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/scene.h"
#include "games/minigame.h"

namespace pimbo::engine {
struct Sprite;
}

namespace pimbo::games {

class game6head;

class game6manager : public minigame {
public:
    game6manager();

    static constexpr int kRows = 10, kColumns = 6;
    static constexpr float kRowStep = 0.5f;
    static constexpr std::array<float, kColumns> posXArray{-2.0f, -1.2f, -0.4f, 0.4f, 1.2f, 2.0f};
    static constexpr std::array<float, kRows> posYArray{2.25f, 1.75f, 1.25f, 0.75f, 0.25f,
                                                        -0.25f, -0.75f, -1.25f, -1.75f, -2.25f};

    // [row][column]; row 0 is the top, column 0 the left. Empty only during a pop.
    std::array<std::array<game6head*, kColumns>, kRows> headArray{};
    std::array<int, kColumns> columnnullcount{};
    int score = 0;
    bool touchable = false;
    int possiblematches = 0;
    engine::Template headtemplate;
    engine::Template poptemplate;  // the burst left where a head pops
    std::vector<game6head*> matchList;
    std::vector<game6head*> lookingList;
    std::vector<engine::Color> colorlist;
    // The shape mark of each palette entry (same index), so a head reads without its colour; from
    // the marks table shared by the colour games, filled at scene start.
    std::vector<const engine::Sprite*> marks;
    // The marks are drawn: the player's "shape marks" setting, read at scene start and followed
    // through the game (the settings panel opens from the pause panel).
    bool marksShown = false;
    float fallTime = 0.25f;     // the fall and the drop of new heads
    float dropHeight = 5.0f;    // where the first new head of a column starts
    float pressLock = 0.3f;     // presses wait this long after each press
    float missPenalty = 0.2f;   // per head of a group too small to pop
    int maxDeals = 100;         // deals tried before three heads are recoloured into a group
    std::string touchSound = "touchSound", wrongtouchSound = "wrongtouchSound";

    // Deals a full board and scans it (dealing again while it has no group).
    void deployLayout();
    void popList(game6head& chosenHead);
    void searchForMatch(game6head& head);
    void checkPossibleMatches();
    void searchPossibleMatch(game6head& chosenHead);
    // Gives a head palette entry `index`: its colour, its tint and its mark.
    void paint(game6head& head, int index);
    // Shows or hides the mark of every head on the board.
    void showMarks(bool shown);
    game6head* headAt(int row, int column) const;

    // The time a popped head earns, by the score before the pop.
    static float bonusFor(int score);
    static int experienceFor(int score) { return score <= 100 ? 10 : score / 100 + 10; }
    // Popping puts time back up to this, and never takes any off.
    float clockCap() const;

protected:
    void startGame() override;
    void onFirstTouch() override { touchable = true; }
    void beforeClock() override;
    void onEndGame() override { touchable = false; }
    int runScore() const override { return score; }
    int coinBase() const override { return score / 20; }
    int experience() const override { return experienceFor(score); }
    int& storedHighScore(data::highscores& h) const override;

private:
    void checkPalette();
    void deal();
    void removeBoard();
    int countGroups();
    game6head& makeHead(int row, int column, engine::Vec3 at);
    void popHead(game6head& head);
    engine::Sequence unlockPresses();
    engine::Sequence popEffect(engine::ObjectId burst);
};

}  // namespace pimbo::games
