#pragma once
// One head of game 6's board: its cell, its colour and the marks the searches leave on it. A press
// on it goes to the manager while the manager takes presses.
#include <string>

#include "engine/color.h"
#include "engine/component.h"

namespace pimbo::games {

class game6manager;

class game6head : public engine::Component {
public:
    int row = 0, column = 0;
    float posX = 0, posY = 0;  // the cell's x and y, as the neighbour tests read them
    engine::Color colour = engine::Color::white();
    int colourIndex = 0;  // which palette entry, for its shape mark
    bool added = false;   // in the group of the press being handled
    bool looked = false;  // visited by the running scan
    int downspace = 0;    // empty cells below it during a pop
    engine::GameObject* manager = nullptr;
    // A head dropping in shows only as it comes onto the board: fully from `shownBelow` down,
    // not at all from `hiddenAbove` up.
    float shownBelow = 2.3f, hiddenAbove = 2.9f;

    // The cell; the object's name follows it ("head9_0" is the bottom row's left head).
    void setPlace(int r, int c, float x, float y);
    void setManager(engine::GameObject* gamemanager) { manager = gamemanager; }
    // During a pop: counts the empty cells below and starts the fall onto them.
    void checkDown();
    // After the fall: takes its new cell in the manager's board.
    void setNewPlace();

    static std::string nameFor(int r, int c) { return "head" + std::to_string(r) + "_" + std::to_string(c); }

    void update() override;
    bool takesPointer() const override { return true; }
    void onPress(const engine::PointerEvent&) override;

private:
    game6manager* owner() const;
};

}  // namespace pimbo::games
