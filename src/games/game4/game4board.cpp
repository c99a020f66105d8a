#include "games/game4/game4board.h"

#include <cstdio>
#include <string>

#include "engine/tuning.h"
#include "platform/log.h"

namespace pimbo::games {

using engine::Color;
using engine::Vec2;

const Game4Board& builtInGame4Board() {
    // Colours that stay apart for colour-blind eyes: orange, sky blue, bluish green, yellow, blue,
    // reddish purple.
    static const Game4Board board{
        {Color::rgb8(0xE6, 0x9F, 0x00), Color::rgb8(0x56, 0xB4, 0xE9), Color::rgb8(0x00, 0x9E, 0x73),
         Color::rgb8(0xF0, 0xE4, 0x42), Color::rgb8(0x00, 0x72, 0xB2), Color::rgb8(0xCC, 0x79, 0xA7)},
        {
            // normal: two rows of three, a ring of eight, three rows of three, a pyramid of ten
            {{-1.25f, 0.6f}, {0.0f, 0.6f}, {1.25f, 0.6f}, {-1.25f, -0.6f}, {0.0f, -0.6f}, {1.25f, -0.6f}},
            {{0.0f, 1.7f}, {1.202f, 1.202f}, {1.7f, 0.0f}, {1.202f, -1.202f}, {0.0f, -1.7f}, {-1.202f, -1.202f},
             {-1.7f, 0.0f}, {-1.202f, 1.202f}},
            {{-1.25f, 1.2f}, {0.0f, 1.2f}, {1.25f, 1.2f}, {-1.25f, 0.0f}, {0.0f, 0.0f}, {1.25f, 0.0f},
             {-1.25f, -1.2f}, {0.0f, -1.2f}, {1.25f, -1.2f}},
            {{0.0f, 1.8f}, {-0.625f, 0.6f}, {0.625f, 0.6f}, {-1.25f, -0.6f}, {0.0f, -0.6f}, {1.25f, -0.6f},
             {-1.875f, -1.8f}, {-0.625f, -1.8f}, {0.625f, -1.8f}, {1.875f, -1.8f}},
            // hard: three rows of four, a hexagon of fourteen, four rows of four
            {{-1.875f, 1.2f}, {-0.625f, 1.2f}, {0.625f, 1.2f}, {1.875f, 1.2f}, {-1.875f, 0.0f}, {-0.625f, 0.0f},
             {0.625f, 0.0f}, {1.875f, 0.0f}, {-1.875f, -1.2f}, {-0.625f, -1.2f}, {0.625f, -1.2f}, {1.875f, -1.2f}},
            {{-1.25f, 1.8f}, {0.0f, 1.8f}, {1.25f, 1.8f}, {-1.875f, 0.6f}, {-0.625f, 0.6f}, {0.625f, 0.6f},
             {1.875f, 0.6f}, {-1.875f, -0.6f}, {-0.625f, -0.6f}, {0.625f, -0.6f}, {1.875f, -0.6f}, {-1.25f, -1.8f},
             {0.0f, -1.8f}, {1.25f, -1.8f}},
            {{-1.875f, 1.8f}, {-0.625f, 1.8f}, {0.625f, 1.8f}, {1.875f, 1.8f}, {-1.875f, 0.6f}, {-0.625f, 0.6f},
             {0.625f, 0.6f}, {1.875f, 0.6f}, {-1.875f, -0.6f}, {-0.625f, -0.6f}, {0.625f, -0.6f}, {1.875f, -0.6f},
             {-1.875f, -1.8f}, {-0.625f, -1.8f}, {0.625f, -1.8f}, {1.875f, -1.8f}},
        }};
    return board;
}

namespace {

std::vector<Color> readColors(const nlohmann::json* list) {
    std::vector<Color> colors;
    if (!list || !list->is_array()) return colors;
    for (const auto& item : *list) {
        if (!item.is_string()) continue;
        auto c = engine::parseHtmlColor("#" + item.get<std::string>());
        if (!c) continue;
        bool repeat = false;
        for (const Color& kept : colors) repeat = repeat || engine::sameColor(kept, *c);
        // Two heads in the same colour under two names could never be told apart.
        if (!repeat) colors.push_back(*c);
    }
    return colors;
}

// The layouts, or none when any of them could not be played.
std::vector<std::vector<Vec2>> readLayouts(const nlohmann::json* list, const Game4Area& area) {
    std::vector<std::vector<Vec2>> layouts;
    if (!list || !list->is_array()) return {};
    for (const auto& entry : *list) {
        if (!entry.is_array() || entry.empty()) return {};
        std::vector<Vec2>& heads = layouts.emplace_back();
        for (const auto& at : entry) {
            if (!at.is_array() || at.size() != 2 || !at[0].is_number() || !at[1].is_number()) return {};
            // Checked as read, before a float has to hold it: 1e300 is off the board, not infinity.
            const double x = at[0].get<double>(), y = at[1].get<double>();
            if (!(x >= area.minX && x <= area.maxX && y >= area.minY && y <= area.maxY)) return {};
            heads.push_back({static_cast<float>(x), static_cast<float>(y)});
        }
    }
    if (layouts.size() < builtInGame4Board().layouts.size()) return {};
    return layouts;
}

}  // namespace

ColourPair closestColours(const std::vector<Color>& colors) {
    ColourPair closest{0, 1, colors.size() >= 2 ? engine::deltaE2000(colors[0], colors[1]) : 0};
    for (size_t i = 0; i < colors.size(); ++i)
        for (size_t j = i + 1; j < colors.size(); ++j)
            if (const double d = engine::deltaE2000(colors[i], colors[j]); d < closest.difference) closest = {i, j, d};
    return closest;
}

Game4Board readGame4Board(const engine::Tuning& tuning, const Game4Area& area) {
    Game4Board board;
    board.colors = readColors(tuning.value("game4", "colorlist"));
    if (board.colors.size() < 2) {
        platform::log("game4: colorlist needs two different colours, the built-in palette is used");
        board.colors = builtInGame4Board().colors;
    } else if (const ColourPair close = closestColours(board.colors); close.difference < kGame4MinColourDifference) {
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, "(difference %.1f, at least %g needed)", close.difference,
                      kGame4MinColourDifference);
        platform::log("game4: colorlist's " + engine::toHexText(board.colors[close.first]) + " and " +
                      engine::toHexText(board.colors[close.second]) + " are too alike to tell apart " + numbers +
                      ", the built-in palette is used");
        board.colors = builtInGame4Board().colors;
    }
    board.layouts = readLayouts(tuning.value("game4", "layouts"), area);
    if (board.layouts.empty()) {
        platform::log("game4: layouts needs seven layouts of heads inside the board, the built-in layouts are used");
        board.layouts = builtInGame4Board().layouts;
    }
    return board;
}

}  // namespace pimbo::games
