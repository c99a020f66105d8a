// The browser build's fonts: no fontconfig there. The page's data package puts the game's family
// where Debian keeps it, so that the same paths serve the page and the node build (which reads the
// machine's own files).
#include <filesystem>

#include "platform/fonts.h"
#include "platform/log.h"

namespace pimbo::platform {

namespace {
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";
}  // namespace

std::optional<FoundFont> findFont(std::string_view family, FontWeight weight) {
    if (family != kFontFamily) return std::nullopt;
    std::string file = std::string(kFontFolder) + (weight == FontWeight::Bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    return FoundFont{std::move(file), std::string(kFontFamily), true};
}

const std::string& fontFile(FontWeight weight) {
    static const std::string files[2] = {
        [] {
            auto f = findFont(kFontFamily, FontWeight::Regular);
            if (!f) log("no font found in " + std::string(kFontFolder) + ". Texts are not drawn.");
            return f ? f->file : std::string();
        }(),
        [] {
            auto f = findFont(kFontFamily, FontWeight::Bold);
            return f ? f->file : std::string();
        }(),
    };
    return files[weight == FontWeight::Bold ? 1 : 0];
}

}  // namespace pimbo::platform
