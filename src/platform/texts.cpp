#include "platform/texts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/log.h"

namespace pimbo {

namespace {

// U+00A0, a space no line breaks at: French groups digits with it.
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

// English keeps plain digits: scripts and tools read the English texts' numbers back.
constexpr std::array<Language, 6> kLanguages{{
    {"en", "English", "", '.', true},
    {"de", "Deutsch", ".", ',', true},
    {"es", "Español", ".", ',', false},
    {"fr", "Français", kNoBreakSpace, ',', true},
    {"pt_BR", "Português (Brasil)", ".", ',', true},
    {"tr", "Türkçe", ".", ',', true},
}};

struct State {
    const Language* language = &kLanguages[0];
    Catalogue catalogue;
};
State& state() {
    static State s;
    return s;
}

const std::vector<std::string>* lookUp(std::string_view english) {
    const auto& texts = state().catalogue.texts;
    auto it = texts.find(english);
    return it == texts.end() ? nullptr : &it->second;
}

std::string grouped(std::string digits, const Language& l) {
    if (l.thousands.empty() || digits.size() <= 3 || (digits.size() == 4 && !l.groupFourDigits)) return digits;
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += l.thousands;
        out += digits[i];
    }
    return out;
}

// ---- The plural rule's expression ----

class RuleParser {
public:
    RuleParser(std::string_view text, std::vector<PluralRule::Node>& nodes) : s_(text), nodes_(nodes) {}

    // The root's index, or -1 with error_ set.
    int parseAll() {
        int root = choice(0);
        skipSpace();
        if (root >= 0 && at_ < s_.size()) return fail("unexpected '" + std::string(1, s_[at_]) + "'");
        return root;
    }
    std::string error;

private:
    int fail(std::string why) {
        if (error.empty()) error = std::move(why) + " at character " + std::to_string(at_ + 1);
        return -1;
    }
    void skipSpace() {
        while (at_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[at_]))) ++at_;
    }
    bool take(std::string_view op) {
        skipSpace();
        if (s_.substr(at_, op.size()) != op) return false;
        // "<" is not "<=", "=" alone is no operator, "|" alone neither.
        if (op.size() == 1 && at_ + 1 < s_.size() && s_[at_ + 1] == '=' && (op == "<" || op == ">" || op == "!"))
            return false;
        at_ += op.size();
        return true;
    }
    int add(PluralRule::Node n) {
        nodes_.push_back(n);
        return static_cast<int>(nodes_.size()) - 1;
    }
    int binary(std::string_view op, int a, int b) {
        if (a < 0 || b < 0) return -1;
        PluralRule::Node n{PluralRule::Node::Kind::Binary};
        std::copy(op.begin(), op.end(), n.op);
        n.a = a, n.b = b;
        return add(n);
    }

    int choice(int depth) {
        if (depth > PluralRule::kMaxDepth) return fail("nested too deeply");
        int cond = orOf(depth);
        if (cond < 0 || !take("?")) return cond;
        int yes = choice(depth + 1);
        if (yes < 0) return -1;
        if (!take(":")) return fail("':' expected");
        int no = choice(depth + 1);
        if (no < 0) return -1;
        PluralRule::Node n{PluralRule::Node::Kind::Choice};
        n.a = cond, n.b = yes, n.c = no;
        return add(n);
    }
    int orOf(int d) {
        int a = andOf(d);
        while (a >= 0 && take("||")) a = binary("||", a, andOf(d));
        return a;
    }
    int andOf(int d) {
        int a = equality(d);
        while (a >= 0 && take("&&")) a = binary("&&", a, equality(d));
        return a;
    }
    int equality(int d) {
        int a = relation(d);
        while (a >= 0) {
            if (take("==")) a = binary("==", a, relation(d));
            else if (take("!=")) a = binary("!=", a, relation(d));
            else break;
        }
        return a;
    }
    int relation(int d) {
        int a = sum(d);
        while (a >= 0) {
            if (take("<=")) a = binary("<=", a, sum(d));
            else if (take(">=")) a = binary(">=", a, sum(d));
            else if (take("<")) a = binary("<", a, sum(d));
            else if (take(">")) a = binary(">", a, sum(d));
            else break;
        }
        return a;
    }
    int sum(int d) {
        int a = product(d);
        while (a >= 0) {
            if (take("+")) a = binary("+", a, product(d));
            else if (take("-")) a = binary("-", a, product(d));
            else break;
        }
        return a;
    }
    int product(int d) {
        int a = unary(d);
        while (a >= 0) {
            if (take("*")) a = binary("*", a, unary(d));
            else if (take("/")) a = binary("/", a, unary(d));
            else if (take("%")) a = binary("%", a, unary(d));
            else break;
        }
        return a;
    }
    int unary(int depth) {
        if (depth > PluralRule::kMaxDepth) return fail("nested too deeply");
        if (take("!")) {
            int a = unary(depth + 1);
            if (a < 0) return -1;
            PluralRule::Node n{PluralRule::Node::Kind::Not};
            n.a = a;
            return add(n);
        }
        skipSpace();
        if (at_ >= s_.size()) return fail("expression ends early");
        char c = s_[at_];
        if (c == 'n') {
            ++at_;
            return add({PluralRule::Node::Kind::N});
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            PluralRule::Node n{PluralRule::Node::Kind::Number};
            int digits = 0;
            while (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_]))) {
                if (++digits > 9) return fail("number too long");
                n.value = n.value * 10 + static_cast<unsigned>(s_[at_++] - '0');
            }
            return add(n);
        }
        if (c == '(') {
            ++at_;
            int inner = choice(depth + 1);
            if (inner < 0) return -1;
            if (!take(")")) return fail("')' expected");
            return inner;
        }
        return fail("unexpected '" + std::string(1, c) + "'");
    }

    std::string_view s_;
    size_t at_ = 0;
    std::vector<PluralRule::Node>& nodes_;
};

// The expression's value for n; `ok` turns false on a division by zero.
unsigned long long evaluate(const std::vector<PluralRule::Node>& nodes, int at, unsigned long long n, bool& ok) {
    const PluralRule::Node& x = nodes[static_cast<size_t>(at)];
    using K = PluralRule::Node::Kind;
    switch (x.kind) {
        case K::Number: return x.value;
        case K::N: return n;
        case K::Not: return evaluate(nodes, x.a, n, ok) == 0;
        case K::Choice: return evaluate(nodes, x.a, n, ok) ? evaluate(nodes, x.b, n, ok) : evaluate(nodes, x.c, n, ok);
        case K::Binary: break;
    }
    const std::string_view op = x.op;
    unsigned long long a = evaluate(nodes, x.a, n, ok);
    // && and || look at their right side only when C would.
    if (op == "&&") return a && evaluate(nodes, x.b, n, ok);
    if (op == "||") return a || evaluate(nodes, x.b, n, ok);
    unsigned long long b = evaluate(nodes, x.b, n, ok);
    if (op == "==") return a == b;
    if (op == "!=") return a != b;
    if (op == "<") return a < b;
    if (op == ">") return a > b;
    if (op == "<=") return a <= b;
    if (op == ">=") return a >= b;
    if (op == "+") return a + b;
    if (op == "-") return a - b;
    if (op == "*") return a * b;
    if (b == 0) {
        ok = false;
        return 0;
    }
    return op == "/" ? a / b : a % b;
}

// ---- The catalogue's text ----

// A quoted string of a .po line, unescaped; nothing on a fault.
std::optional<std::string> quoted(std::string_view s, std::string& why) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= s.size() || s[i] != '"') {
        why = "a quoted text expected";
        return std::nullopt;
    }
    std::string out;
    for (++i; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            for (++i; i < s.size(); ++i)
                if (s[i] != ' ' && s[i] != '\t' && s[i] != '\r') {
                    why = "text after the closing quote";
                    return std::nullopt;
                }
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= s.size()) break;
        switch (s[i]) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            default: why = std::string("unknown escape \\") + s[i]; return std::nullopt;
        }
    }
    why = "the closing quote is missing";
    return std::nullopt;
}

struct Entry {
    std::string context, id, plural;
    bool hasContext = false, hasId = false, fuzzy = false;
    std::vector<std::string> forms;
    std::vector<bool> given;
};

}  // namespace

// ---- Plural rule ----

PluralRule::PluralRule() {
    // n != 1
    nodes_ = {{Node::Kind::N}, {Node::Kind::Number, {}, 1}, {Node::Kind::Binary, {'!', '='}, 0, 0, 1}};
}

std::optional<PluralRule> PluralRule::parse(std::string_view header, std::string* error) {
    auto failed = [&](std::string why) -> std::optional<PluralRule> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (header.size() > kMaxText) return failed("the rule is longer than " + std::to_string(kMaxText) + " characters");
    size_t f = header.find("nplurals");
    size_t p = header.find("plural", f == std::string_view::npos ? 0 : f + 8);
    if (f == std::string_view::npos || p == std::string_view::npos) return failed("nplurals and plural expected");
    auto valueAfter = [&](size_t at, size_t name) -> std::optional<std::string_view> {
        size_t i = at + name;
        while (i < header.size() && header[i] == ' ') ++i;
        if (i >= header.size() || header[i] != '=') return std::nullopt;
        size_t end = header.find(';', i);
        return header.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
    };
    auto count = valueAfter(f, 8);
    auto expression = valueAfter(p, 6);
    if (!count || !expression) return failed("'=' expected after nplurals and plural");
    int forms = 0;
    for (char c : *count) {
        if (c == ' ') continue;
        if (!std::isdigit(static_cast<unsigned char>(c)) || forms > kMaxForms) return failed("nplurals is not 1 … 6");
        forms = forms * 10 + (c - '0');
    }
    if (forms < 1 || forms > kMaxForms) return failed("nplurals is not 1 … 6");
    PluralRule rule;
    rule.forms_ = forms;
    rule.nodes_.clear();
    RuleParser parser(*expression, rule.nodes_);
    if (parser.parseAll() < 0) return failed("plural: " + parser.error);
    return rule;
}

int PluralRule::formFor(unsigned long long n) const {
    bool ok = true;
    unsigned long long form = evaluate(nodes_, static_cast<int>(nodes_.size()) - 1, n, ok);
    return ok && form < static_cast<unsigned long long>(forms_) ? static_cast<int>(form) : 0;
}

// ---- Catalogue ----

std::optional<Catalogue> parseCatalogue(std::string_view text, std::string* error) {
    Catalogue cat;
    int lineNo = 0;
    auto failed = [&](const std::string& why) -> std::optional<Catalogue> {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    Entry e;
    std::string* last = nullptr;  // where a continuation line adds to
    bool pendingFuzzy = false;
    std::optional<std::string> header;
    std::string why;

    auto finish = [&]() -> bool {
        if (!e.hasId) {
            if (!e.hasContext) return true;
            why = "msgctxt without msgid";
            return false;
        }
        if (e.forms.empty()) {
            why = "msgid without msgstr";
            return false;
        }
        if (e.id.empty() && !e.hasContext) {
            header = e.forms[0];
        } else {
            bool complete = !e.fuzzy && std::all_of(e.forms.begin(), e.forms.end(), [](const std::string& s) { return !s.empty(); }) &&
                            std::all_of(e.given.begin(), e.given.end(), [](bool g) { return g; });
            if (complete) cat.texts[e.hasContext ? e.context + '\x04' + e.id : e.id] = e.forms;
        }
        e = Entry{};
        last = nullptr;
        return true;
    };

    size_t at = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") at = 3;  // a byte order mark
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t lead = line.find_first_not_of(" \t");
        if (lead == std::string_view::npos) continue;
        line.remove_prefix(lead);
        if (line[0] == '#') {
            if (line.substr(0, 2) == "#," && line.find("fuzzy") != std::string_view::npos) pendingFuzzy = true;
            continue;
        }
        if (line[0] == '"') {
            if (!last) return failed("a text continues no keyword");
            auto more = quoted(line, why);
            if (!more) return failed(why);
            *last += *more;
            continue;
        }
        size_t space = line.find_first_of(" \t");
        std::string_view keyword = line.substr(0, space);
        std::string_view rest = space == std::string_view::npos ? std::string_view{} : line.substr(space);
        auto value = quoted(rest, why);
        if (!value) return failed(std::string(keyword) + ": " + why);
        // A new entry begins (a msgid after a msgctxt belongs to it).
        if ((keyword == "msgctxt" && (e.hasId || e.hasContext)) || (keyword == "msgid" && e.hasId))
            if (!finish()) return failed(why);
        if (keyword == "msgctxt") {
            e.hasContext = true;
            e.context = std::move(*value);
            e.fuzzy = pendingFuzzy;
            pendingFuzzy = false;
            last = &e.context;
        } else if (keyword == "msgid") {
            e.hasId = true;
            e.id = std::move(*value);
            e.fuzzy = e.fuzzy || pendingFuzzy;
            pendingFuzzy = false;
            last = &e.id;
        } else if (keyword == "msgid_plural") {
            if (!e.hasId || !e.plural.empty() || !e.forms.empty()) return failed("msgid_plural out of place");
            e.plural = std::move(*value);
            last = &e.plural;
        } else if (keyword == "msgstr") {
            if (!e.hasId || !e.forms.empty() || !e.plural.empty()) return failed("msgstr out of place");
            e.forms.push_back(std::move(*value));
            e.given.push_back(true);
            last = &e.forms.back();
        } else if (keyword.substr(0, 7) == "msgstr[" && keyword.size() >= 9 && keyword.back() == ']') {
            std::string_view digits = keyword.substr(7, keyword.size() - 8);
            if (!e.hasId || e.plural.empty() || digits.size() != 1 || !std::isdigit(static_cast<unsigned char>(digits[0])))
                return failed(std::string(keyword) + " out of place");
            size_t index = static_cast<size_t>(digits[0] - '0');
            if (index >= static_cast<size_t>(PluralRule::kMaxForms)) return failed("more than 6 plural forms");
            if (e.forms.size() <= index) {
                e.forms.resize(index + 1);
                e.given.resize(index + 1, false);
            }
            if (e.given[index]) return failed(std::string(keyword) + " twice");
            e.given[index] = true;
            e.forms[index] = std::move(*value);
            last = &e.forms[index];
        } else {
            return failed("unknown keyword " + std::string(keyword.substr(0, 40)));
        }
    }
    if (!finish()) return failed(why);
    if (header) {
        for (std::string_view h = *header; !h.empty();) {
            size_t nl = h.find('\n');
            std::string_view field = h.substr(0, nl);
            if (field.substr(0, 13) == "Plural-Forms:") {
                auto rule = PluralRule::parse(field.substr(13), &why);
                if (!rule) return failed("Plural-Forms: " + why);
                cat.plural = std::move(*rule);
            }
            if (nl == std::string_view::npos) break;
            h.remove_prefix(nl + 1);
        }
    }
    // A plural entry with another number of forms than the rule has would pick a missing one.
    for (auto it = cat.texts.begin(); it != cat.texts.end();) {
        if (it->second.size() > 1 && it->second.size() != static_cast<size_t>(cat.plural.forms())) it = cat.texts.erase(it);
        else ++it;
    }
    return cat;
}

// ---- Texts ----

std::string tr(std::string_view english) {
    const auto* found = lookUp(english);
    return found && found->size() == 1 ? (*found)[0] : std::string(english);
}

std::string fill(std::string text, std::string_view name, std::string_view value) {
    const std::string key = "{" + std::string(name) + "}";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

std::string trn(std::string_view singular, std::string_view plural, long long n) {
    const unsigned long long magnitude = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    std::string chosen(magnitude == 1 ? singular : plural);
    if (const auto* found = lookUp(singular); found && found->size() > 1) {
        int form = state().catalogue.plural.formFor(magnitude);
        chosen = (*found)[static_cast<size_t>(form)];
    }
    return fill(std::move(chosen), "n", formatNumber(n));
}

std::string formatNumber(long long n) {
    const unsigned long long magnitude = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    return (n < 0 ? "-" : "") + grouped(std::to_string(magnitude), currentLanguage());
}

std::string formatDecimal(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 6), value);
    std::string s = buf;
    const bool negative = !s.empty() && s[0] == '-';
    if (negative) s.erase(0, 1);
    size_t dot = s.find('.');
    std::string whole = s.substr(0, dot);
    if (whole.empty() || !std::isdigit(static_cast<unsigned char>(whole[0]))) return buf;  // inf, nan
    const Language& l = currentLanguage();
    std::string out = (negative ? "-" : "") + grouped(whole, l);
    if (dot != std::string::npos) out += l.decimal + s.substr(dot + 1);
    return out;
}

// ---- Languages ----

std::span<const Language> languages() { return kLanguages; }
const Language& currentLanguage() { return *state().language; }

const Language* matchLanguage(std::string_view code) {
    code = code.substr(0, code.find_first_of(".@"));
    size_t cut = code.find_first_of("_-");
    std::string language(code.substr(0, cut)), territory;
    if (cut != std::string_view::npos) territory = std::string(code.substr(cut + 1));
    for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : territory) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (language.empty()) return nullptr;
    const Language* byLanguage = nullptr;
    for (const Language& l : kLanguages) {
        std::string_view lc = l.code;
        if (lc == language + "_" + territory) return &l;
        // "de_AT" is German; "pt" and "pt_PT" take the one Portuguese the game has.
        if (lc.substr(0, lc.find('_')) == language && !byLanguage) byLanguage = &l;
    }
    return byLanguage;
}

std::string systemLanguage(const std::function<const char*(const char*)>& env, std::string* unknown) {
    auto read = [&](const char* name) -> std::string_view {
        const char* v = env(name);
        return v ? std::string_view(v) : std::string_view{};
    };
    std::string_view locale = read("LC_ALL");
    if (locale.empty()) locale = read("LC_MESSAGES");
    if (locale.empty()) locale = read("LANG");
    std::string_view base = locale.substr(0, locale.find_first_of(".@"));
    if (base.empty() || base == "C" || base == "POSIX") return "";
    std::string firstUnknown;
    auto tryCode = [&](std::string_view code) -> const Language* {
        if (code.empty()) return nullptr;
        const Language* l = matchLanguage(code);
        if (!l && firstUnknown.empty()) firstUnknown = std::string(code);
        return l;
    };
    for (std::string_view list = read("LANGUAGE"); !list.empty();) {
        size_t colon = list.find(':');
        if (const Language* l = tryCode(list.substr(0, colon))) return std::string(l->code);
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    if (const Language* l = tryCode(locale)) return std::string(l->code);
    if (unknown) *unknown = firstUnknown;
    return "";
}

std::string_view useLanguage(std::string_view code, const std::filesystem::path& folder) {
    State& s = state();
    s.language = &kLanguages[0];
    s.catalogue = Catalogue{};
    const Language* l = matchLanguage(code);
    if (!l) {
        platform::log("language \"" + std::string(code.substr(0, 40)) + "\" unknown; texts stay English");
        return s.language->code;
    }
    if (l == &kLanguages[0]) return s.language->code;
    const std::filesystem::path file = folder / (std::string(l->code) + ".po");
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string why = "cannot be read";
    std::optional<Catalogue> cat = in ? parseCatalogue(text.str(), &why) : std::nullopt;
    if (!cat) {
        platform::log("language catalogue " + file.string() + " unusable (" + why + "); texts stay English");
        return s.language->code;
    }
    s.catalogue = std::move(*cat);
    s.language = l;
    return s.language->code;
}

}  // namespace pimbo
