#pragma once
// What game 4 deals from: its palette and its seven layouts of heads (four normal, then three hard),
// read from the "game4" section of the tuning. A palette or a set of layouts that would hang the
// deal or leave a layout that cannot be solved is replaced by the built-in one, with a log line.
#include <vector>

#include "engine/color.h"
#include "engine/math.h"

namespace pimbo::engine {
class Tuning;
}

namespace pimbo::games {

struct Game4Board {
    std::vector<engine::Color> colors;
    // Head centres of each layout, in world units from the layout's centre.
    std::vector<std::vector<engine::Vec2>> layouts;
};

// Where the heads' centres may lie, from the layout's centre: a head outside could not be reached.
struct Game4Area {
    float minX, maxX, minY, maxY;
};

const Game4Board& builtInGame4Board();

// "colorlist": colour texts ("E69F00FF"); repeats are dropped, and fewer than two different colours
// give the built-in palette. "layouts": seven lists of [x, y]; fewer than seven, a layout without
// heads or a head outside `area` give the built-in layouts.
Game4Board readGame4Board(const engine::Tuning& tuning, const Game4Area& area);

}  // namespace pimbo::games
