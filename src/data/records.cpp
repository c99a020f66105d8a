#include "data/records.h"

#include "platform/json_text.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <variant>

namespace pimbo::data {

namespace {

using Json = nlohmann::ordered_json;

// One field of a record: its key and where it lives.
template <class R>
struct Field {
    std::string_view key;
    // The variant lets one table mix integer and text fields; std::visit picks the right kind when
    // a field is written or read.
    std::variant<int32_t R::*, std::string R::*> member;
};

// A field of `information` is saved and loaded through its line here, so a new field needs one.
// Changing a key makes the value under the old key in existing files count as unknown.
const Field<information> kInformationFields[] = {
    {"levelinfo", &information::levelinfo},
    {"xpinfo", &information::xpinfo},
    {"moneyinfo", &information::moneyinfo},
    {"energyinfo", &information::energyinfo},
    {"hungerinfo", &information::hungerinfo},
    {"getdirtytimeinfo", &information::getdirtytimeinfo},
    {"countinghungerboolinfo", &information::countinghungerboolinfo},
    {"increaseTime1Energy", &information::increaseTime1Energy},
    {"increaseTime2Energy", &information::increaseTime2Energy},
    {"increaseTime1Hunger", &information::increaseTime1Hunger},
    {"increaseTime2Hunger", &information::increaseTime2Hunger},
    {"stchestDate", &information::stchestDate},
    {"lechestDate", &information::lechestDate},
};

// In food order: the index of an entry is its food kind.
const Field<foodcount> kFoodCountFields[] = {
    {"applecount", &foodcount::applecount},         {"watermeloncount", &foodcount::watermeloncount},
    {"avokadocount", &foodcount::avokadocount},     {"bananacount", &foodcount::bananacount},
    {"chocolatecount", &foodcount::chocolatecount}, {"cakecount", &foodcount::cakecount},
    {"pizzacount", &foodcount::pizzacount},         {"burgercount", &foodcount::burgercount},
    {"energydrinkcount", &foodcount::energydrinkcount},
};
// Checks the number of entries only; their order matters too, since foodcount::count() uses the
// food kind as the index.
static_assert(std::size(kFoodCountFields) == kFoodKinds);

const Field<highscores> kHighscoreFields[] = {
    {"game1highscore", &highscores::game1highscore}, {"game2highscore", &highscores::game2highscore},
    {"game3highscore", &highscores::game3highscore}, {"game4highscore", &highscores::game4highscore},
    {"game5highscore", &highscores::game5highscore}, {"game6highscore", &highscores::game6highscore},
};

std::string dump(const Json& j) {
    // Compact (no spaces or line breaks); texts stay UTF-8; a broken byte never stops a save.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Parses a whole text that must be one JSON object.
bool parseObject(std::string_view text, Json& out, std::string* why) {
    if (auto problem = platform::parseJson(text, out)) {
        if (why) *why = *problem;
        return false;
    }
    // Texts such as [] or 5 are valid JSON but have no keys to look up.
    if (!out.is_object()) {
        if (why) *why = "not a JSON object";
        return false;
    }
    return true;
}

// The unsigned case comes first because is_number_integer() is true for unsigned numbers as well,
// and a huge one would wrap when fetched as int64_t: 18446744073709551615 would turn into -1 and
// pass the range test. 2147483647 is accepted and 2147483648 refused. A floating-point number such
// as 2.5 matches neither branch. On refusal `out` keeps its value.
bool readInt(const Json& value, std::string_view key, int32_t& out, std::string* why) {
    bool fits = false;
    if (value.is_number_unsigned()) {
        fits = value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    } else if (value.is_number_integer()) {
        auto v = value.get<int64_t>();
        fits = v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
    }
    if (!fits) {
        if (why) *why = std::string(key) + " is " + platform::excerptOf(value) + ", not a whole number of 32 bits";
        return false;
    }
    out = static_cast<int32_t>(value.get<int64_t>());
    return true;
}

bool readText(const Json& value, std::string_view key, std::string& out, std::string* why) {
    if (!value.is_string()) {
        if (why) *why = std::string(key) + " is " + platform::excerptOf(value) + ", not a text";
        return false;
    }
    out = value.get<std::string>();
    return true;
}

template <class R, size_t N>
std::string writeFields(const R& r, const Field<R> (&fields)[N]) {
    Json j = Json::object();
    for (const auto& f : fields)
        std::visit([&](auto member) { j[std::string(f.key)] = r.*member; }, f.member);
    return dump(j);
}

// Collects the values a read skips, and says what became of the whole read.
class Skips {
public:
    explicit Skips(std::string* why) : why_(why) {}
    // Reads one value with `read` (readInt or readText); a value of the wrong type is noted and skipped.
    template <class T, class Read>
    void take(const Json& value, std::string_view key, T& field, Read read) {
        std::string problem;
        if (read(value, key, field, &problem)) return;
        ++result_.skipped;
        // Joins the messages with "; " and needs an empty text to start from. Without `why` the
        // value is still counted as skipped.
        if (why_) *why_ += (why_->empty() ? "" : "; ") + problem;
    }
    ReadResult result() const { return result_; }

private:
    std::string* why_;
    // Starts with `object` true because a Skips is made only after parseObject has succeeded.
    ReadResult result_{.object = true};
};

template <class R, size_t N>
ReadResult readFields(std::string_view text, R& into, const Field<R> (&fields)[N], std::string* why) {
    Json j;
    if (!parseObject(text, j, why)) return {};
    // Drops whatever text the caller's string held, which would otherwise stand before the first
    // skip message; after a full read it is empty.
    if (why) why->clear();
    Skips skips(why);
    for (const auto& f : fields) {
        auto it = j.find(std::string(f.key));
        if (it == j.end()) continue;  // a missing key keeps what was there
        std::visit(
            [&](auto member) {
                // Must be `if constexpr`: the lambda is compiled for both kinds of member, and
                // readInt does not accept a std::string field, nor readText an integer one.
                if constexpr (std::is_same_v<decltype(member), int32_t R::*>)
                    skips.take(*it, f.key, into.*member, readInt);
                else
                    skips.take(*it, f.key, into.*member, readText);
            },
            f.member);
    }
    return skips.result();
}

// Built once, at first use. The map's keys are views into the strings of buyeditems::keys(), which
// stay valid because that array is static and taken by reference; a local copy would leave them
// dangling.
const std::unordered_map<std::string_view, size_t>& itemIndexByKey() {
    static const auto index = [] {
        std::unordered_map<std::string_view, size_t> m;
        const auto& keys = buyeditems::keys();
        for (size_t i = 0; i < keys.size(); ++i) m.emplace(keys[i], i);
        return m;
    }();
    return index;
}

}  // namespace

int32_t* foodcount::count(int whichfood) {
    if (whichfood < 0 || whichfood >= kFoodKinds) return nullptr;
    return &(this->*std::get<int32_t foodcount::*>(kFoodCountFields[whichfood].member));
}

// The cast is harmless because the other overload only works out an address, and the result is
// handed back as pointer to const.
const int32_t* foodcount::count(int whichfood) const { return const_cast<foodcount*>(this)->count(whichfood); }

// Sums the sizes of the groups before each row, once. Rows 0 to 2 hold 10, 8 and 10 items, so row
// 3 starts at 28 and cell(3, 5) is field 33. `row` must be 0 … 17; it is not checked here.
int buyeditems::offset(int row) {
    static const auto starts = [] {
        std::array<int, kItemGroups.size()> s{};
        int at = 0;
        for (size_t r = 0; r < kItemGroups.size(); ++r) {
            s[r] = at;
            at += kItemGroups[r].count;
        }
        return s;
    }();
    return starts[static_cast<size_t>(row)];
}

// Fills exactly kItemCount names, as that count is summed from the same table: index 0 is
// "facialhair1", 10 is "makeup1", 111 is "fridge3". These indexes are also those of `fields`.
const std::array<std::string, kItemCount>& buyeditems::keys() {
    static const auto names = [] {
        std::array<std::string, kItemCount> n;
        size_t i = 0;
        for (const auto& g : kItemGroups)
            for (int number = 1; number <= g.count; ++number) n[i++] = std::string(g.name) + std::to_string(number);
        return n;
    }();
    return names;
}

std::string toJson(const information& r) { return writeFields(r, kInformationFields); }
std::string toJson(const foodcount& r) {
    std::string text = writeFields(r, kFoodCountFields);
    if (r.foodout.empty()) return text;
    Json out = Json::array();
    for (int32_t kind : r.foodout) out.push_back(kind);
    text.pop_back();  // the closing brace
    return text + ",\"foodout\":" + dump(out) + "}";
}
std::string toJson(const highscores& r) { return writeFields(r, kHighscoreFields); }

std::string toJson(const buyeditems& r) {
    Json j = Json::object();
    const auto& keys = buyeditems::keys();
    for (size_t i = 0; i < keys.size(); ++i) j[keys[i]] = r.fields[i];
    return dump(j);
}

ReadResult fromJson(std::string_view text, information& into, std::string* why) {
    return readFields(text, into, kInformationFields, why);
}
ReadResult fromJson(std::string_view text, foodcount& into, std::string* why) {
    ReadResult result = readFields(text, into, kFoodCountFields, why);
    if (!result.object) return result;
    Json j;
    parseObject(text, j, nullptr);
    auto it = j.find("foodout");
    if (it == j.end()) return result;
    // The list as a whole, or nothing of it: its kinds are checked against the food table later.
    std::vector<int32_t> out;
    bool fits = it->is_array() && it->size() <= foodcount::kMostOut;
    for (size_t i = 0; fits && i < it->size(); ++i) {
        int32_t kind = 0;
        fits = readInt((*it)[i], "foodout", kind, nullptr);
        out.push_back(kind);
    }
    if (fits) {
        into.foodout = std::move(out);
    } else {
        ++result.skipped;
        if (why)
            *why += (why->empty() ? "" : "; ") + std::string("foodout is ") + platform::excerptOf(*it) +
                    ", not a list of at most " + std::to_string(foodcount::kMostOut) + " food kinds";
    }
    return result;
}
ReadResult fromJson(std::string_view text, highscores& into, std::string* why) {
    return readFields(text, into, kHighscoreFields, why);
}

ReadResult fromJson(std::string_view text, buyeditems& into, std::string* why) {
    Json j;
    if (!parseObject(text, j, why)) return {};
    if (why) why->clear();
    Skips skips(why);
    const auto& index = itemIndexByKey();
    // Walks the file's keys and looks each up in the hash index, since finding a key in an
    // `ordered_json` is a linear scan that would be repeated for all 112 names. Unknown keys are
    // passed over without counting as skipped.
    for (auto it = j.begin(); it != j.end(); ++it) {
        auto known = index.find(it.key());
        if (known == index.end()) continue;
        skips.take(it.value(), it.key(), into.fields[known->second], readInt);
    }
    return skips.result();
}

namespace {

bool isInformationKey(std::string_view key) {
    for (const auto& f : kInformationFields)
        if (f.key == key) return true;
    return false;
}
bool isFoodCountKey(std::string_view key) {
    if (key == "foodout") return true;
    for (const auto& f : kFoodCountFields)
        if (f.key == key) return true;
    return false;
}
bool isHighscoreKey(std::string_view key) {
    for (const auto& f : kHighscoreFields)
        if (f.key == key) return true;
    return false;
}
bool isItemKey(std::string_view key) { return itemIndexByKey().contains(key); }

OtherKeys otherKeysIn(std::string_view text, bool (*known)(std::string_view)) {
    OtherKeys others;
    Json j;
    if (!parseObject(text, j, nullptr)) return others;
    size_t total = 0;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (known(it.key())) continue;
        std::string value = dump(it.value());
        const size_t size = it.key().size() + value.size();
        if (size > kMaxOtherKeyBytes || total + size > kMaxOtherKeysBytes) {
            others.dropped.push_back(platform::excerpt(it.key(), 40));
            continue;
        }
        total += size;
        others.kept.emplace_back(it.key(), std::move(value));
    }
    return others;
}

}  // namespace

template <>
OtherKeys otherKeys<information>(std::string_view text) {
    return otherKeysIn(text, isInformationKey);
}
template <>
OtherKeys otherKeys<foodcount>(std::string_view text) {
    return otherKeysIn(text, isFoodCountKey);
}
template <>
OtherKeys otherKeys<highscores>(std::string_view text) {
    return otherKeysIn(text, isHighscoreKey);
}
template <>
OtherKeys otherKeys<buyeditems>(std::string_view text) {
    return otherKeysIn(text, isItemKey);
}

std::string withOtherKeys(std::string json, const OtherKeys& others) {
    if (others.kept.empty() || json.size() < 2 || json.back() != '}') return json;
    json.pop_back();
    for (const auto& [key, value] : others.kept) {
        if (json.size() > 1) json += ',';
        json += dump(Json(key));
        json += ':';
        json += value;
    }
    json += '}';
    return json;
}

}  // namespace pimbo::data
