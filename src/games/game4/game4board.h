#pragma once
// What game 4 deals from: its palette and its seven layouts of heads (four normal, then three hard),
// read from the "game4" section of the tuning. A palette or a set of layouts that would hang the
// deal or leave a layout that cannot be solved, or a palette with two colours too alike to tell
// apart, is replaced by the built-in one, with a log line.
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

// The least CIEDE2000 difference between any two colours of a palette: below it, two heads can be
// mistaken for one another at a glance (and with some kinds of colour blindness, for good).
constexpr double kGame4MinColourDifference = 20;

// The two entries of a palette that look most alike, and how far apart they are.
struct ColourPair {
    size_t first = 0, second = 0;
    double difference = 0;
};
// Of a palette of two colours or more.
ColourPair closestColours(const std::vector<engine::Color>& colors);

// "colorlist": colour texts ("E69F00FF"); repeats are dropped, and fewer than two different colours
// or two colours closer than kGame4MinColourDifference give the built-in palette (the log line
// names the closest two). "layouts": seven lists of [x, y]; fewer than seven, a layout without
// heads or a head outside `area` give the built-in layouts.
Game4Board readGame4Board(const engine::Tuning& tuning, const Game4Area& area);

}  // namespace pimbo::games
