#pragma once
// The font files the game's texts are drawn with, found by family name: on the desktop through
// fontconfig, elsewhere from the platform's own fonts. Looked up once and kept.
//
//   TTF_OpenFont(platform::fontFile(platform::FontWeight::Bold).c_str(), size);
#include <optional>
#include <string>
#include <string_view>

namespace pimbo::platform {

enum class FontWeight { Regular, Bold };

// The family every text is set in.
inline constexpr std::string_view kFontFamily = "DejaVu Sans";

// The file of the game's family in that weight; empty, with one clear log line, when no font at
// all can be found (texts are then not drawn).
const std::string& fontFile(FontWeight weight);

// One lookup: the file fontconfig gives for a family and weight, or none. When the family itself
// is missing fontconfig offers a stand-in; `exact` tells whether the family was the one asked for.
struct FoundFont {
    std::string file;
    std::string family;
    bool exact = false;
};
std::optional<FoundFont> findFont(std::string_view family, FontWeight weight);

}  // namespace pimbo::platform
