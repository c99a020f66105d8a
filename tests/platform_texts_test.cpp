// The translation table: catalogues read from outside text, their plural rules, which language the
// environment asks for, numbers in each language's format, and the catalogues the game ships
// (complete, their placeholders kept, every character in the game's font).
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/fonts.h"
#include "platform/log.h"
#include "platform/texts.h"
#include "support/table_cases.h"

namespace pimbo {
namespace {

using testing::caseName;
using testing::PrintTo;

const std::filesystem::path kCatalogues = std::filesystem::path(PIMBO_SOURCE_DIR) / "assets" / "po";

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every test leaves English behind it, as the other tests expect.
struct English {
    ~English() { useLanguage("en", kCatalogues); }
};

// ---- Plural rules ----

struct RuleCase {
    const char* what;
    const char* header;
    std::map<unsigned long long, int> forms;  // n → the form it takes
};
class PluralRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(PluralRules, PickTheFormGettextWould) {
    std::string error;
    auto rule = PluralRule::parse(GetParam().header, &error);
    ASSERT_TRUE(rule) << error;
    for (auto [n, form] : GetParam().forms) EXPECT_EQ(rule->formFor(n), form) << "n = " << n;
}

const RuleCase kRules[] = {
    {"english", "nplurals=2; plural=(n != 1);", {{0, 1}, {1, 0}, {2, 1}, {1000001, 1}}},
    {"french", " nplurals=2; plural=(n > 1);", {{0, 0}, {1, 0}, {2, 1}}},
    {"one form", "nplurals=1; plural=0;", {{0, 0}, {1, 0}, {7, 0}}},
    {"polish",
     "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
     {{1, 0}, {2, 1}, {4, 1}, {5, 2}, {12, 2}, {22, 1}, {25, 2}, {112, 2}, {122, 1}}},
    {"russian",
     "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
     {{1, 0}, {11, 2}, {21, 0}, {3, 1}, {13, 2}, {111, 2}}},
    {"arabic",
     "nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5);",
     {{0, 0}, {1, 1}, {2, 2}, {5, 3}, {11, 4}, {100, 5}, {102, 5}}},
    {"not and subtraction", "nplurals=2; plural=!(n - 1);", {{1, 1}, {0, 0}, {2, 0}}},
    // A rule that picks a form past nplurals, or divides by zero, falls back to the first.
    {"form past the count", "nplurals=2; plural=n;", {{1, 1}, {5, 0}}},
    {"division by zero", "nplurals=2; plural=(n / (n - n)) ? 1 : 1;", {{3, 0}}},
};
INSTANTIATE_TEST_SUITE_P(Texts, PluralRules, ::testing::ValuesIn(kRules), caseName<RuleCase>);

TEST(Texts, PluralRulesThatAreNotCAreRefusedWithAReason) {
    const std::string deep = "nplurals=2; plural=" + std::string(60, '(') + "n" + std::string(60, ')') + ";";
    const std::string nots = "nplurals=2; plural=" + std::string(100, '!') + "n;";
    const std::string longRule = "nplurals=2; plural=" + std::string(500, ' ') + "n;";
    for (const std::string& bad :
         {std::string("nplurals=2;"), std::string("plural=n;"), std::string("nplurals=0; plural=0;"),
          std::string("nplurals=7; plural=0;"), std::string("nplurals=2; plural=(n != 1;"),
          std::string("nplurals=2; plural=n = 1;"), std::string("nplurals=2; plural=n | 1;"),
          std::string("nplurals=2; plural=n ? 1;"), std::string("nplurals=2; plural=x;"),
          std::string("nplurals=2; plural=9999999999;"), std::string("nplurals=2; plural=;"), deep, nots, longRule}) {
        std::string error;
        EXPECT_FALSE(PluralRule::parse(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// ---- Catalogues ----

TEST(Texts, ACatalogueKeepsWhatIsTranslatedAndLeavesTheRestEnglish) {
    English after;
    const char* po = R"(# a comment
msgid ""
msgstr ""
"Language: xx\n"
"Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n==2 ? 1 : 2);\n"

msgid "Play"
msgstr "Spielen"

msgctxt "button"
msgid "Play"
msgstr "Los"

msgid "Split "
"over lines"
msgstr "Geteilt "
"\"über\" Zeilen\n"

#, fuzzy
msgid "Guessed"
msgstr "Geraten"

msgid "Untranslated"
msgstr ""

msgid "{n} apple"
msgid_plural "{n} apples"
msgstr[0] "{n} one"
msgstr[1] "{n} two"
msgstr[2] "{n} many"

msgid "{n} pear"
msgid_plural "{n} pears"
msgstr[0] "{n} one"
msgstr[1] "{n} other"
)";
    std::string error;
    auto cat = parseCatalogue(po, &error);
    ASSERT_TRUE(cat) << error;
    EXPECT_EQ(cat->plural.forms(), 3);
    using Forms = std::vector<std::string>;
    EXPECT_EQ(cat->texts.at("Play"), Forms{"Spielen"});
    EXPECT_EQ(cat->texts.at("button\x04Play"), Forms{"Los"});
    EXPECT_EQ(cat->texts.at("Split over lines"), Forms{"Geteilt \"über\" Zeilen\n"});
    EXPECT_FALSE(cat->texts.count("Guessed")) << "a fuzzy entry is a guess: English shows";
    EXPECT_FALSE(cat->texts.count("Untranslated"));
    EXPECT_EQ(cat->texts.at("{n} apple").size(), 3u);
    EXPECT_FALSE(cat->texts.count("{n} pear")) << "two forms where the rule has three";
}

TEST(Texts, ABrokenCatalogueNamesTheLineAtFault) {
    struct Bad {
        const char* text;
        const char* line;
    };
    for (const Bad& b : {Bad{"msgid \"a\"\nmsgstr \"b", "line 2"}, Bad{"msgid \"a\"\n\"b\"\n\nmsgstr \"c\"\nnonsense \"d\"", "line 5"},
                         Bad{"\"loose\"", "line 1"}, Bad{"msgid \"a\"\nmsgstr[0] \"b\"", "line 2"},
                         Bad{"msgid \"a\"\nmsgstr \"\\q\"", "line 2"}, Bad{"msgid \"a\"\nmsgid \"b\"", "line 2"},
                         Bad{"msgid \"a\" x\nmsgstr \"b\"", "line 1"},
                         Bad{"msgid \"\"\nmsgstr \"Plural-Forms: nplurals=2; plural=n +;\\n\"", "line 2"}}) {
        std::string error;
        EXPECT_FALSE(parseCatalogue(b.text, &error)) << b.text;
        EXPECT_EQ(error.rfind(b.line, 0), 0u) << b.text << ": " << error;
    }
}

// ---- Which language ----

struct EnvCase {
    const char* what;
    std::map<std::string, std::string> env;
    const char* language;
    const char* unknown = "";
};
class SystemLanguage : public ::testing::TestWithParam<EnvCase> {};

TEST_P(SystemLanguage, IsReadAsGettextReadsIt) {
    const auto& env = GetParam().env;
    std::string unknown;
    std::string got = systemLanguage(
        [&env](const char* name) -> const char* {
            auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        },
        &unknown);
    EXPECT_EQ(got, GetParam().language);
    EXPECT_EQ(unknown, GetParam().unknown);
}

const EnvCase kEnvs[] = {
    {"nothing set", {}, ""},
    {"LANG alone", {{"LANG", "de_DE.UTF-8"}}, "de"},
    {"LC_MESSAGES over LANG", {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, "fr"},
    {"LC_ALL over both", {{"LANG", "de_DE"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "es_ES.UTF-8"}}, "es"},
    {"LANGUAGE list first", {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "ja:pt_BR:fr"}}, "pt_BR"},
    {"LANGUAGE ignored in the C locale", {{"LANG", "C.UTF-8"}, {"LANGUAGE", "tr"}}, ""},
    {"LANGUAGE ignored with no locale", {{"LANGUAGE", "tr"}}, ""},
    {"POSIX is English", {{"LC_ALL", "POSIX"}}, ""},
    {"a territory of a language the game has", {{"LANG", "de_AT.UTF-8@euro"}}, "de"},
    {"European Portuguese takes Brazil's", {{"LANG", "pt_PT.UTF-8"}}, "pt_BR"},
    {"English asked for", {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "en_GB"}}, "en"},
    {"unknown language", {{"LANG", "ja_JP.UTF-8"}}, "", "ja_JP.UTF-8"},
    {"unknown list then unknown locale", {{"LANG", "ko_KR"}, {"LANGUAGE", "ja"}}, "", "ja"},
};
INSTANTIATE_TEST_SUITE_P(Texts, SystemLanguage, ::testing::ValuesIn(kEnvs), caseName<EnvCase>);

TEST(Texts, AnUnknownLanguageLeavesEnglishWithOneLogLine) {
    English after;
    platform::CaptureLogSink log;
    platform::ScopedLogSink scope(log);
    useLanguage("de", kCatalogues);
    EXPECT_EQ(useLanguage("xx_YY", kCatalogues), "en");
    EXPECT_EQ(tr("Settings"), "Settings");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "language \"xx_YY\" unknown; texts stay English");
    // A language the game has but whose catalogue is missing: English too, and said so.
    log.clear();
    EXPECT_EQ(useLanguage("fr", "/nonexistent"), "en");
    EXPECT_EQ(log.lines().size(), 1u);
}

// ---- Numbers ----

struct NumberCase {
    const char* what;
    const char* language;
    long long n;
    const char* number;
    double decimal;
    const char* decimalText;  // with one decimal
};
class Numbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(Numbers, ReadAsTheLanguageWritesThem) {
    English after;
    const NumberCase& c = GetParam();
    ASSERT_EQ(useLanguage(c.language, kCatalogues), c.language);
    EXPECT_EQ(formatNumber(c.n), c.number);
    EXPECT_EQ(formatDecimal(c.decimal, 1), c.decimalText);
}

const NumberCase kNumbers[] = {
    {"english, read back by scripts", "en", 1234567, "1234567", 1234.5, "1234.5"},
    {"english small", "en", 999, "999", -0.25, "-0.2"},
    {"german", "de", 12345, "12.345", 2.5, "2,5"},
    {"spanish four digits ungrouped", "es", 1234, "1234", 1234.5, "1234,5"},
    {"spanish five digits", "es", -12345, "-12.345", 12345.5, "12.345,5"},
    {"french", "fr", 1234567, "1\u00a0234\u00a0567", 0.5, "0,5"},
    {"brazilian", "pt_BR", 100000, "100.000", 3.75, "3,8"},
    {"turkish", "tr", 5000, "5.000", 1.5, "1,5"},
};
INSTANTIATE_TEST_SUITE_P(Texts, Numbers, ::testing::ValuesIn(kNumbers), caseName<NumberCase>);

TEST(Texts, APluralTextTakesTheLanguagesFormAndItsNumber) {
    English after;
    EXPECT_EQ(trn("Reward in {n}", "Reward in {n}", 3), "Reward in 3");
    useLanguage("fr", kCatalogues);
    // French counts 0 and 1 as one.
    EXPECT_EQ(trn("Reward in {n}", "Reward in {n}", 0), "Récompense dans 0 seconde");
    EXPECT_EQ(trn("Reward in {n}", "Reward in {n}", 2), "Récompense dans 2 secondes");
    useLanguage("de", kCatalogues);
    EXPECT_EQ(trn("Reward in {n}", "Reward in {n}", 1), "Belohnung in 1 Sekunde");
    EXPECT_EQ(trn("Reward in {n}", "Reward in {n}", 1500), "Belohnung in 1.500 Sekunden");
    EXPECT_EQ(fill(tr("highscore: {n}"), "n", formatNumber(12345)), "Rekord: 12.345");
    EXPECT_EQ(tr("a text no catalogue has"), "a text no catalogue has");
}

// ---- The shipped catalogues ----

// The "{name}" placeholders of a text, in order.
std::vector<std::string> placeholders(const std::string& s) {
    std::vector<std::string> out;
    for (size_t at = s.find('{'); at != std::string::npos; at = s.find('{', at + 1))
        out.push_back(s.substr(at, s.find('}', at) - at + 1));
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Texts, EveryShippedLanguageTranslatesEveryTextKeepingItsPlaceholders) {
    // The template's entries are untranslated: filled with a stand-in, it reads as a catalogue
    // whose keys are every English text.
    std::string pot = readAll(kCatalogues / "pimbo.pot");
    for (const char* empty : {"msgstr \"\"\n", "msgstr[0] \"\"\n", "msgstr[1] \"\"\n"})
        for (size_t at = pot.find(empty); at != std::string::npos; at = pot.find(empty, at + 1))
            pot.replace(at + std::string_view(empty).size() - 2, 0, "x");
    std::string error;
    auto all = parseCatalogue(pot, &error);
    ASSERT_TRUE(all) << error;
    std::vector<std::string> english;
    for (const auto& [id, forms] : all->texts) english.push_back(id);
    ASSERT_GT(english.size(), 50u);
    for (const Language& l : languages()) {
        if (l.code == "en") continue;
        auto cat = parseCatalogue(readAll(kCatalogues / (std::string(l.code) + ".po")), &error);
        ASSERT_TRUE(cat) << l.code << ": " << error;
        for (const std::string& e : english) {
            auto it = cat->texts.find(e);
            if (it == cat->texts.end()) {
                ADD_FAILURE() << l.code << " lacks \"" << e << "\"";
                continue;
            }
            for (const std::string& form : it->second)
                EXPECT_EQ(placeholders(form), placeholders(e)) << l.code << ": \"" << form << "\" for \"" << e << "\"";
        }
    }
}

TEST(Texts, TheFontHasEveryCharacterOfEveryLanguage) {
    ASSERT_EQ(TTF_Init(), 0);
    for (platform::FontWeight weight : {platform::FontWeight::Regular, platform::FontWeight::Bold}) {
        const std::string& file = platform::fontFile(weight);
        ASSERT_FALSE(file.empty());
        TTF_Font* font = TTF_OpenFont(file.c_str(), 20);
        ASSERT_NE(font, nullptr);
        std::string all;
        for (const Language& l : languages()) {
            all += l.name;
            if (l.code == "en") continue;
            auto cat = parseCatalogue(readAll(kCatalogues / (std::string(l.code) + ".po")));
            ASSERT_TRUE(cat) << l.code;
            for (const auto& [english, forms] : cat->texts)
                for (const std::string& f : forms) all += f;
        }
        // UTF-8 decoded by hand: the catalogues are UTF-8 by their header.
        for (size_t i = 0; i < all.size();) {
            unsigned char c = static_cast<unsigned char>(all[i]);
            int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            uint32_t cp = len == 1 ? c : c & (0x3F >> (len - 1));
            for (int k = 1; k < len && i + static_cast<size_t>(k) < all.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(all[i + static_cast<size_t>(k)]) & 0x3F);
            if (cp >= 0x20) {
                EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp)) << "U+" << std::hex << cp << " in " << file;
            }
            i += static_cast<size_t>(len);
        }
        TTF_CloseFont(font);
    }
    TTF_Quit();
}

}  // namespace
}  // namespace pimbo
