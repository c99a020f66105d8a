#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "platform/fonts.h"
#include "platform/log.h"

namespace pimbo::platform {

namespace {
bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

// With fontconfig set up; the callers release it again, since nothing of it is needed once the
// files are known (and kept, it shows as a leak in every run that draws text).
std::optional<FoundFont> lookUp(std::string_view family, FontWeight weight) {
    FcPattern* pattern = FcPatternCreate();
    const std::string name(family);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight == FontWeight::Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return std::nullopt;
    std::optional<FoundFont> found;
    FcChar8* file = nullptr;
    FcChar8* matchedFamily = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        found = FoundFont{reinterpret_cast<const char*>(file), "", false};
        if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch && matchedFamily) {
            found->family = reinterpret_cast<const char*>(matchedFamily);
            found->exact = sameName(found->family, family);
        }
    }
    FcPatternDestroy(match);
    return found;
}

}  // namespace

std::optional<FoundFont> findFont(std::string_view family, FontWeight weight) {
    if (!FcInit()) return std::nullopt;
    std::optional<FoundFont> found = lookUp(family, weight);
    FcFini();
    return found;
}

const std::string& fontFile(FontWeight weight) {
    static std::once_flag once;
    static std::string files[2];
    std::call_once(once, [] {
        const bool ready = FcInit();
        for (FontWeight w : {FontWeight::Regular, FontWeight::Bold}) {
            std::optional<FoundFont> f = ready ? lookUp(kFontFamily, w) : std::nullopt;
            if (!f) {
                log("no font found: fontconfig knows no font for \"" + std::string(kFontFamily) +
                    "\" nor any stand-in; install the fonts-dejavu-core package. Texts are not drawn.");
                continue;
            }
            if (!f->exact)
                log("font \"" + std::string(kFontFamily) + "\" not installed (fonts-dejavu-core); using \"" +
                    f->family + "\" instead");
            files[w == FontWeight::Bold ? 1 : 0] = f->file;
        }
        if (ready) FcFini();
    });
    return files[weight == FontWeight::Bold ? 1 : 0];
}

}  // namespace pimbo::platform
