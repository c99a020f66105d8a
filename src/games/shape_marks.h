#pragma once
// The shape marks of the colour games: a small shape on each coloured head, so that players who
// tell colours apart poorly can tell the heads apart by shape. One table for every game, so a
// colour wears the same shape wherever it is played: yellow is a triangle in game 4 and in game 6.
//
//   std::vector<const char*> sprites = shapeMarkSprites(colorlist);  // one per palette entry
//
// A palette entry is known by the nearest colour of the table (CIEDE2000), so a game's own shade
// of yellow still reads as yellow.
#include <span>
#include <vector>

#include "engine/color.h"

namespace pimbo::engine {
class Engine;
}

namespace pimbo::games {

struct MarkedColour {
    const char* name;
    engine::Color colour;
    const char* sprite;  // the mark's sprite
};

// The colours the games paint their heads with, each with its own mark.
std::span<const MarkedColour> markedColours();

// The entry of the table nearest to the colour.
const MarkedColour& nearestMarkedColour(const engine::Color& colour);

// The mark of every palette entry, in the palette's order. Each entry takes its nearest colour's
// mark, nearest pairs first; should two entries be nearest to the same colour, the farther one
// takes the nearest mark still free, so no two entries share a mark while the table has marks
// left. A palette longer than the table repeats marks from there on, again by the nearest colour.
std::vector<const char*> shapeMarkSprites(const std::vector<engine::Color>& palette);

// The player's "shape marks" setting; off where the game has no settings.
bool shapeMarksWanted(const engine::Engine& engine);

}  // namespace pimbo::games
