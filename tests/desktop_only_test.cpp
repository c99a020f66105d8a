// The desktop-only facilities (the notify-send notifier, the house advertisements, the desktop
// rating dialog, fontconfig, starting other programs) stay behind the platform interfaces: only
// their own implementations and the program's start (app/, which picks the desktop forms) name
// them. A phone build swaps those files and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/table_cases.h"

namespace {

namespace fs = std::filesystem;

struct Facility {
    const char* name;
    std::regex use;
};

const std::vector<Facility>& facilities() {
    static const std::vector<Facility> all = {
        {"notify-send", std::regex(R"(notify-send|\bDesktopNotifier\b)")},
        {"house ads", std::regex(R"(services/house_ads\.h|\bHouseAds\b)")},
        {"rating dialog", std::regex(R"(services/rating_dialog\.h|\bRatingDialog\b)")},
        {"fontconfig", std::regex(R"(fontconfig/|\bFc[A-Z]\w*\s*\()")},
        {"other programs", std::regex(R"(\b(popen|posix_spawnp?|execv[pe]?|fork|std::system)\s*\()")},
    };
    return all;
}

// The facilities a source text uses.
std::set<std::string> usedIn(const std::string& text) {
    std::set<std::string> found;
    for (const auto& f : facilities())
        if (std::regex_search(text, f.use)) found.insert(f.name);
    return found;
}

// The files that may: the implementations and the program's start.
bool mayUse(const std::string& relative) {
    static const std::vector<std::string> allowed = {
        "app/",
        "platform/local_notifications.",  // the desktop notifier (notify-send)
        "platform/fonts_fontconfig.cpp",
        "services/house_ads.",
        "services/rating_dialog.",
        "services/notification_banner.",  // hands a shown notification to the desktop notifier if one is provided
    };
    for (const auto& a : allowed)
        if (relative.rfind(a, 0) == 0) return true;
    return false;
}

struct Snippet {
    const char* what;
    const char* text;
    const char* facility;  // empty: none
};

class DesktopOnlyScan : public ::testing::TestWithParam<Snippet> {};

TEST_P(DesktopOnlyScan, FindsTheFacilityASourceUses) {
    const auto found = usedIn(GetParam().text);
    if (*GetParam().facility)
        EXPECT_EQ(found, std::set<std::string>{GetParam().facility});
    else
        EXPECT_TRUE(found.empty());
}

const Snippet kSnippets[] = {
    {"notifySend", R"(argv = {"notify-send", title};)", "notify-send"},
    {"notifier", "engine().service<platform::DesktopNotifier>()", "notify-send"},
    {"houseAdsHeader", "#include \"services/house_ads.h\"", "house ads"},
    {"houseAds", "services::HouseAds ads(engine);", "house ads"},
    {"rating", "services::RatingDialog r(engine);", "rating dialog"},
    {"fontconfigHeader", "#include <fontconfig/fontconfig.h>", "fontconfig"},
    {"fontconfigCall", "FcPattern* p = FcNameParse(name);", "fontconfig"},
    {"spawn", "::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ);", "other programs"},
    {"system", "std::system(\"xdg-open x\");", "other programs"},
    {"interfaces", "auto* ads = engine().service<platform::RewardedAds>(); platform::fontFile(w);", ""},
    {"words", "// FcTrue; a house ad; the rating prompt; systemd", ""},
};
INSTANTIATE_TEST_SUITE_P(Snippets, DesktopOnlyScan, ::testing::ValuesIn(kSnippets), pimbo::testing::caseName<Snippet>);

TEST(DesktopOnly, NoGameOrEngineFileUsesADesktopOnlyFacility) {
    const fs::path src = fs::path(PIMBO_SOURCE_DIR) / "src";
    int scanned = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const std::string relative = fs::relative(entry.path(), src).generic_string();
        ++scanned;
        if (mayUse(relative)) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        for (const auto& f : usedIn(text.str()))
            ADD_FAILURE() << relative << " uses " << f << " directly; reach it through its platform interface";
    }
    EXPECT_GT(scanned, 50);
}

}  // namespace
