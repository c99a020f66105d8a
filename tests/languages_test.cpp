// The game in the player's language: which one the program picks (command line, saved choice,
// environment), what the listing and scripts show in it, and the settings panel's language and
// larger-text choices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "engine/ui.h"
#include "platform/settings.h"
#include "platform/texts.h"
#include "scenes/scenes.h"
#include "support/run_pimbo.h"
#include "support/table_cases.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

using testing::caseName;
using testing::PrintTo;

const std::filesystem::path kCatalogues = std::filesystem::path(PIMBO_SOURCE_DIR) / "assets" / "po";

// The locale variables set for one run of the program, and put back after.
class ScopedLocale {
public:
    explicit ScopedLocale(const std::map<std::string, std::string>& set) {
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* was = std::getenv(name);
            saved_.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
            auto it = set.find(name);
            if (it == set.end()) unsetenv(name);
            else setenv(name, it->second.c_str(), 1);
        }
    }
    ~ScopedLocale() {
        for (const auto& [name, value] : saved_)
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

struct PickCase {
    const char* what;
    std::map<std::string, std::string> env;
    const char* saved;  // the settings panel's choice, or ""
    const char* option;  // --language, or ""
    const char* title;   // the hub's title as the run shows it
    const char* logLine = "";
};
class LanguagePick : public ::testing::TestWithParam<PickCase> {};

TEST_P(LanguagePick, TheCommandLineThenTheSavedChoiceThenTheSystem) {
    const PickCase& c = GetParam();
    testing::TempDir dir;
    const auto save = dir.path() / "save";
    std::filesystem::create_directories(save);
    if (*c.saved) std::ofstream(save / "settings.json") << R"({"language": ")" << c.saved << R"("})";
    std::ofstream(dir.path() / "s.pimbo") << "scene gamesscene\ntext hubTitle\n";
    std::vector<std::string> args{"--headless", "--save-dir", save.string(), "--script", (dir.path() / "s.pimbo").string()};
    if (*c.option) args.insert(args.end(), {"--language", c.option});
    ScopedLocale locale(c.env);
    testing::PimboRun run = testing::runPimboWith(args, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = run.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.title);
    int said = 0;
    for (const auto& l : lines) said += l.find("language") != std::string::npos;
    if (*c.logLine) {
        EXPECT_EQ(said, 1) << run.out;
        EXPECT_NE(run.out.find(c.logLine), std::string::npos) << run.out;
    } else {
        EXPECT_EQ(said, 0) << run.out;
    }
}

const PickCase kPicks[] = {
    {"no locale", {}, "", "", "Games"},
    {"the system's", {{"LANG", "de_DE.UTF-8"}}, "", "", "Spiele"},
    {"the system's list", {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr_FR:de"}}, "", "", "Jeux"},
    {"saved over the system", {{"LC_ALL", "de_DE.UTF-8"}}, "tr", "", "Oyunlar"},
    {"the command line over all", {{"LANG", "de_DE.UTF-8"}}, "tr", "pt_BR", "Jogos"},
    {"unknown on the command line", {{"LANG", "de_DE.UTF-8"}}, "", "xx", "Games", R"(language "xx" unknown)"},
    {"unknown system", {{"LANG", "ja_JP.UTF-8"}}, "", "", "Games", R"(language "ja_JP.UTF-8" unknown)"},
};
INSTANTIATE_TEST_SUITE_P(Languages, LanguagePick, ::testing::ValuesIn(kPicks), caseName<PickCase>);

// The listing of every scene reads as the language does; the object names and button actions in it
// are the same in every language.
TEST(Languages, TheListingTranslatesTextsAndKeepsNamesAndActions) {
    testing::TempDir dir;
    ScopedLocale locale({});
    auto list = [&](const char* language) {
        return testing::runPimboWith({"--list-objects", "--language", language}, dir.path());
    };
    const testing::PimboRun english = list("en");
    ASSERT_EQ(english.status, 0) << english.err;
    const std::regex quoted("\"[^\"]*\"");
    const std::string bare = std::regex_replace(english.out, quoted, "\"\"");
    for (const char* language : {"de", "tr"}) {
        const testing::PimboRun run = list(language);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out, english.out) << language;
        EXPECT_EQ(std::regex_replace(run.out, quoted, "\"\""), bare) << language;
    }
    EXPECT_NE(list("de").out.find("\"Einstellungen\""), std::string::npos);
}

// ---- The settings panel ----

struct Panel {
    explicit Panel(const std::string& scene) {
        settings.emplace(t.dir.path());
        t.engine().provide(*settings);
        scenes::registerScenes(t.engine());
        t.engine().loadScene(scene);
        t.frames(2);
    }
    ~Panel() {
        useLanguage("en", kCatalogues);
        engine::setTextScale(1);
    }
    testing::TestGame t;
    std::optional<platform::Settings> settings;
};

TEST(Languages, ThePanelsLanguageButtonRebuildsTheScreenInTheNextLanguage) {
    Panel p("gamesscene");
    p.t.press("settingsButton");
    std::vector<std::string> seen{p.t.text("languageButtonText")};
    for (size_t i = 0; i < languages().size(); ++i) {
        p.t.press("languageButton");
        p.t.frames(2);
        // The screen was built again in the new language, with the panel open on it.
        ASSERT_TRUE(p.t.shown("settingscanvas")) << i;
        EXPECT_EQ(p.settings->language(), currentLanguage().code);
        EXPECT_EQ(p.t.text("hubTitle"), tr("Games"));
        EXPECT_EQ(p.t.text("languageButtonText"), currentLanguage().name);
        seen.push_back(p.t.text("languageButtonText"));
    }
    EXPECT_EQ(seen.front(), "English");
    EXPECT_EQ(seen.back(), "English") << "round the list and back";
    EXPECT_EQ(seen[1], "Deutsch");
    EXPECT_EQ(p.t.text("hubTitle"), "Games");
}

TEST(Languages, InAGameTheNewLanguageWaitsForTheNextRound) {
    Panel p("game1");
    p.t.touchAt({270, 700});
    p.t.press("pausebutton");
    ASSERT_TRUE(p.t.shown("settingsButton"));
    p.t.press("settingsButton");
    p.t.press("languageButton");
    EXPECT_EQ(p.settings->language(), "de");
    EXPECT_TRUE(p.t.shown("languageNote")) << "the player is told when it shows";
    EXPECT_TRUE(p.t.shown("pausepanel")) << "the round goes on";
    EXPECT_EQ(p.t.text("pausepanelTitle"), "Paused");
}

TEST(Languages, LargerTextIsSavedAndDrawsEveryLabelLarger) {
    Panel p("homescene");
    p.t.press("settingsButton");
    p.t.press("largertextToggle");
    EXPECT_TRUE(p.settings->largerText());
    EXPECT_FLOAT_EQ(engine::textScale(), engine::kLargerTextScale);
    EXPECT_TRUE(platform::Settings(p.t.dir.path()).largerText()) << "written to the file";
    p.t.press("largertextToggle");
    EXPECT_FALSE(p.settings->largerText());
    EXPECT_FLOAT_EQ(engine::textScale(), 1.0f);
}

}  // namespace
}  // namespace pimbo
