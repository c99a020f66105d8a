#pragma once
// Player-facing texts in the player's language. Every label, help line, panel and notice goes
// through tr(); log lines do not (tests and tools read them in English).
//
//   label(..., tr("Settings"), 70, kInk);
//   t->text = trn("{n} coin", "{n} coins", coins);       // the language's plural form, n formatted
//   t->text = fill(tr("score: {n}"), "n", formatNumber(score));
//
// English is the texts in the code themselves; every other language is a gettext catalogue,
// <assets>/po/<code>.po, read once at start by useLanguage(). Called on the frame loop only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pimbo {

// The text in the current language, or the English text itself when no catalogue has it.
std::string tr(std::string_view english);

// A text that shows a number: picks the plural form the current language needs for n.
// "{n}" in the result is replaced by n, formatted for the language (thousands separators).
std::string trn(std::string_view singular, std::string_view plural, long long n);

// Marks a text kept in a table for the catalogues (the extraction finds it); tr() it where shown.
constexpr const char* N_(const char* english) { return english; }

// The text with every "{name}" replaced by value.
std::string fill(std::string text, std::string_view name, std::string_view value);

// Numbers as the current language writes them: 12.345 / 12 345; 1.5 / 1,5. English keeps plain
// digits (12345), as scripts and tools read them back.
std::string formatNumber(long long n);
std::string formatDecimal(double value, int decimals);

struct Language {
    std::string_view code;  // as the catalogue is named: "de", "pt_BR"
    std::string_view name;  // in its own language, for the settings panel
    std::string_view thousands;  // empty: digits not grouped
    char decimal;
    bool groupFourDigits;  // 1.234 (true) or 1234 with 12.345 (false)
};

// English first, then the languages the game ships catalogues for.
std::span<const Language> languages();
const Language& currentLanguage();

// The language a code names ("de_DE.UTF-8", "pt-br", "tr"), or none when the game has none for it.
const Language* matchLanguage(std::string_view code);

// The language the environment asks for, read as gettext reads it: LC_ALL, else LC_MESSAGES, else
// LANG is the locale; unless that is "C" or "POSIX", LANGUAGE (a ':' list) comes first. The first
// entry the game has a language for wins; "" when none asks for any (English then, silently).
// `unknown` gets the first code asked for that the game has nothing for.
std::string systemLanguage(const std::function<const char*(const char*)>& env, std::string* unknown = nullptr);

// Switches every later tr() to that language, reading its catalogue from folder/<code>.po.
// An unknown code, or a catalogue that cannot be read, leaves English with one log line. Returns
// the code in use.
std::string_view useLanguage(std::string_view code, const std::filesystem::path& folder);

// ---- Catalogues (read from outside text: every fault is a message, never a crash) ----

// The rule of a catalogue's Plural-Forms header: "nplurals=2; plural=(n != 1);". The expression
// is C's, over n, with ?: || && == != < > <= >= + - * / % ! and parentheses; its text and depth
// are bounded, and a division by zero picks form 0.
class PluralRule {
public:
    static constexpr size_t kMaxText = 400;
    static constexpr int kMaxDepth = 40;
    static constexpr int kMaxForms = 6;
    // English's rule: one, else many.
    PluralRule();
    static std::optional<PluralRule> parse(std::string_view header, std::string* error = nullptr);
    int forms() const { return forms_; }
    // The form for n; always below forms().
    int formFor(unsigned long long n) const;

    struct Node;

private:
    int forms_ = 2;
    std::vector<Node> nodes_;  // nodes_.back() is the root
};

struct PluralRule::Node {
    enum class Kind : uint8_t { Number, N, Not, Binary, Choice } kind;
    char op[3] = {};
    unsigned long long value = 0;
    int a = -1, b = -1, c = -1;  // operands: indices into the rule's nodes
};

struct Catalogue {
    PluralRule plural;
    // The English text (with its context before a '\x04', as gettext keys them) to its forms.
    std::map<std::string, std::vector<std::string>, std::less<>> texts;
};

// Reads a .po file's text. Fuzzy and untranslated entries are left out (English shows). `error`
// gets the first fault, with its line number; nothing is returned for a text that is not a catalogue.
std::optional<Catalogue> parseCatalogue(std::string_view text, std::string* error = nullptr);

}  // namespace pimbo
