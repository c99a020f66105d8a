#pragma once
// The four save records and their file form: one compact JSON object per file, keys in field
// order, integers as plain numbers, texts as strings, UTF-8.
//
//   std::string text = toJson(infos);               // {"levelinfo":1,"xpinfo":0,...}
//   std::string why;
//   if (!fromJson(text, infos, &why)) log(why);     // what could be read is in infos
//
// Reading fills the fields whose keys it knows and ignores every other key; a key that is missing
// leaves its field as it was before the read (so read over a default record to get defaults).
// A text that is not a JSON object is not read at all. A known key with a value of the wrong type
// (a text where a number belongs, a fraction, a number outside 32 bits) is skipped like a missing
// key, and every other key is still read: one bad value costs that value only.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pimbo::data {

// "/infos.json": stats, needs and timestamps.
struct information {
    int32_t levelinfo = 0;
    int32_t xpinfo = 0;
    int32_t moneyinfo = 0;
    int32_t energyinfo = 0;
    int32_t hungerinfo = 0;
    std::string getdirtytimeinfo;        // unpadded "d-M-yyyy H:m:s"
    std::string countinghungerboolinfo;  // "true" or "false"
    std::string increaseTime1Energy;     // "dd-MM-yyyy HH:mm:ss" from here on
    std::string increaseTime2Energy;
    std::string increaseTime1Hunger;
    std::string increaseTime2Hunger;
    std::string stchestDate;
    std::string lechestDate;
    friend bool operator==(const information&, const information&) = default;
};

// The food kinds; their order indexes counts, prices, fullness points and pictures.
inline constexpr int kFoodKinds = 9;

// "/foodcount.json": pieces owned of each food kind, in food order.
struct foodcount {
    int32_t applecount = 0;
    int32_t watermeloncount = 0;
    int32_t avokadocount = 0;
    int32_t bananacount = 0;
    int32_t chocolatecount = 0;
    int32_t cakecount = 0;
    int32_t pizzacount = 0;
    int32_t burgercount = 0;
    int32_t energydrinkcount = 0;
    // "foodout": the kinds taken out of the fridge and not eaten yet (in the hand, lying in the
    // room, or at the pet's mouth). A food out is still the fridge's: a game stopped before it was
    // eaten, even by a kill, gives it back at the next start. Written only when there is one.
    std::vector<int32_t> foodout;
    static constexpr size_t kMostOut = 16;  // more than any player can have out at once
    // The count of food kind 0 … 8; nullptr for any other number.
    int32_t* count(int whichfood);
    const int32_t* count(int whichfood) const;
    friend bool operator==(const foodcount&, const foodcount&) = default;
};

// "/highscores.json": the best score of each mini-game.
struct highscores {
    int32_t game1highscore = 0;
    int32_t game2highscore = 0;
    int32_t game3highscore = 0;
    int32_t game4highscore = 0;
    int32_t game5highscore = 0;
    int32_t game6highscore = 0;
    friend bool operator==(const highscores&, const highscores&) = default;
};

// The item groups of "/buyeditems.json", one row of the bought-items matrix each. A group's fields
// are its name followed by 1 … count ("hat1" … "hat6"); the file lists the groups in this order.
struct ItemGroup {
    std::string_view name;
    int count;
};
inline constexpr std::array<ItemGroup, 18> kItemGroups{{
    {"facialhair", 10},   {"makeup", 8},        {"glasses", 10},      {"hat", 6},           {"uppercloth", 9},
    {"bottomcloth", 4},   {"bedroomwall", 7},   {"bathroomwall", 7},  {"kitchenwall", 7},   {"playroomwall", 7},
    {"bedroomfloor", 6},  {"bathroomfloor", 6}, {"kitchenfloor", 6},  {"playroomfloor", 6}, {"bed", 3},
    {"lamp", 4},          {"soap", 3},          {"fridge", 3},
}};
inline constexpr int kItemCount = [] {
    int n = 0;
    for (const auto& g : kItemGroups) n += g.count;
    return n;
}();
static_assert(kItemCount == 112);

// "/buyeditems.json": the ownership state of every item, in file order.
struct buyeditems {
    std::array<int32_t, kItemCount> fields{};

    // The field of group `row`, column `column` (its number minus one): cell(3, 5) is "hat6".
    int32_t& cell(int row, int column) { return fields[static_cast<size_t>(offset(row) + column)]; }
    int32_t cell(int row, int column) const { return fields[static_cast<size_t>(offset(row) + column)]; }
    // Where group `row` starts among the fields.
    static int offset(int row);
    // The field names in file order: "facialhair1" … "fridge3".
    static const std::array<std::string, kItemCount>& keys();

    friend bool operator==(const buyeditems&, const buyeditems&) = default;
};

std::string toJson(const information& r);
std::string toJson(const foodcount& r);
std::string toJson(const highscores& r);
std::string toJson(const buyeditems& r);

// What a read made of a text; true when every known key of it was read.
struct ReadResult {
    bool object = false;  // the text is one JSON object; when it is not, `into` is unchanged
    int skipped = 0;      // known keys whose value has the wrong type; their fields are unchanged
    explicit operator bool() const { return object && skipped == 0; }
};

// The keys of a file that no field of its record matches (a newer version's fields, say), kept so
// that a save does not lose them. Each key with its value is kept up to kMaxOtherKeyBytes of JSON
// text, and all of them up to kMaxOtherKeysBytes: anything bigger is no field of ours and would be
// read at every start, so it is dropped (named in `dropped`, cut short).
inline constexpr size_t kMaxOtherKeyBytes = 16 * 1024;
inline constexpr size_t kMaxOtherKeysBytes = 64 * 1024;
struct OtherKeys {
    std::vector<std::pair<std::string, std::string>> kept;  // key, its value as compact JSON, in file order
    std::vector<std::string> dropped;
    friend bool operator==(const OtherKeys&, const OtherKeys&) = default;
};
// The other keys of `text` for record R (information, foodcount, highscores, buyeditems); none
// when the text is not a JSON object.
template <class R>
OtherKeys otherKeys(std::string_view text);
template <>
OtherKeys otherKeys<information>(std::string_view text);
template <>
OtherKeys otherKeys<foodcount>(std::string_view text);
template <>
OtherKeys otherKeys<highscores>(std::string_view text);
template <>
OtherKeys otherKeys<buyeditems>(std::string_view text);
// A record's compact JSON object (toJson) with the kept keys after its own.
std::string withOtherKeys(std::string json, const OtherKeys& others);

// `why` (when given) says what is wrong: the parse error, or each skipped key and its value.
ReadResult fromJson(std::string_view text, information& into, std::string* why = nullptr);
ReadResult fromJson(std::string_view text, foodcount& into, std::string* why = nullptr);
ReadResult fromJson(std::string_view text, highscores& into, std::string* why = nullptr);
ReadResult fromJson(std::string_view text, buyeditems& into, std::string* why = nullptr);

}  // namespace pimbo::data
