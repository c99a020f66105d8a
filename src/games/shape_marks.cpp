#include "games/shape_marks.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "engine/engine.h"
#include "platform/settings.h"

namespace pimbo::games {

using engine::Color;

namespace {

// Shapes that differ in outline, not only in size, for the colours that colour-blind eyes mix up
// most: orange, yellow and green get a dot, a triangle and a star; the two blues and the purple a
// ring, a square and a heart.
const std::array<MarkedColour, 6> kMarked{{
    {"orange", Color::rgb8(0xE6, 0x9F, 0x00), "game4mark_dot"},
    {"sky blue", Color::rgb8(0x56, 0xB4, 0xE9), "game4mark_ring"},
    {"bluish green", Color::rgb8(0x00, 0x9E, 0x73), "game4mark_star"},
    {"yellow", Color::rgb8(0xF0, 0xE4, 0x42), "game4mark_triangle"},
    {"blue", Color::rgb8(0x00, 0x72, 0xB2), "game4mark_square"},
    {"reddish purple", Color::rgb8(0xCC, 0x79, 0xA7), "game4mark_heart"},
}};

}  // namespace

std::span<const MarkedColour> markedColours() { return kMarked; }

const MarkedColour& nearestMarkedColour(const Color& colour) {
    const engine::Lab lab = engine::toLab(colour);
    return *std::min_element(kMarked.begin(), kMarked.end(), [&](const MarkedColour& x, const MarkedColour& y) {
        return engine::deltaE2000(lab, engine::toLab(x.colour)) < engine::deltaE2000(lab, engine::toLab(y.colour));
    });
}

std::vector<const char*> shapeMarkSprites(const std::vector<Color>& palette) {
    std::vector<const char*> sprites(palette.size(), nullptr);
    // Every pairing of a palette entry with a colour of the table, nearest first; ties go by the
    // palette's order, then the table's.
    std::vector<std::tuple<double, size_t, size_t>> pairs;
    for (size_t entry = 0; entry < palette.size(); ++entry) {
        const engine::Lab lab = engine::toLab(palette[entry]);
        for (size_t k = 0; k < kMarked.size(); ++k)
            pairs.emplace_back(engine::deltaE2000(lab, engine::toLab(kMarked[k].colour)), entry, k);
    }
    std::sort(pairs.begin(), pairs.end());
    std::array<bool, kMarked.size()> taken{};
    for (const auto& [distance, entry, k] : pairs)
        if (!sprites[entry] && !taken[k]) {
            sprites[entry] = kMarked[k].sprite;
            taken[k] = true;
        }
    // Marks ran out: the rest repeat their nearest colour's.
    for (size_t entry = 0; entry < palette.size(); ++entry)
        if (!sprites[entry]) sprites[entry] = nearestMarkedColour(palette[entry]).sprite;
    return sprites;
}

bool shapeMarksWanted(const engine::Engine& engine) {
    const auto* settings = engine.service<platform::Settings>();
    return settings && settings->shapeMarks();
}

}  // namespace pimbo::games
