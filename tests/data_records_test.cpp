/*
 * Checks how the four save records turn into JSON text with toJson and back with fromJson, without
 * a scene or a save folder. fromJson reads over a record that already holds values, so a key that
 * is missing or spoilt leaves what was there. Its ReadResult separates three outcomes: true when
 * nothing was skipped, false with `object` set when some values were, and false without `object`
 * when the text was unusable and the record is untouched. Tables of texts cover the failures, and
 * the last test puts the built-in defaults through the same two functions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/records.h"
#include "platform/builtin_texts.h"

namespace pimbo::data {
namespace {

// The filled fields differ from one another, so swapped keys would show. A negative xpinfo and the
// largest 32-bit moneyinfo must come back unchanged: the records do not apply the game's bounds,
// the keeper does.
information sampleInformation() {
    information r;
    r.levelinfo = 7;
    r.xpinfo = -3;
    r.moneyinfo = 2147483647;
    r.energyinfo = 55;
    r.hungerinfo = 0;
    r.getdirtytimeinfo = "5-3-2024 9:7:0";
    r.countinghungerboolinfo = "true";
    r.increaseTime1Energy = "05-03-2024 09:07:00";
    r.increaseTime2Energy = "06-03-2024 10:08:01";
    r.increaseTime1Hunger = "07-03-2024 11:09:02";
    r.increaseTime2Hunger = "08-03-2024 12:10:03";
    r.stchestDate = "çalıştı \"quoted\"";  // texts stay UTF-8 and survive escaping
    r.lechestDate = "";
    return r;
}

template <class R>
R readBack(const R& r) {
    // Reading into a fresh record means that a field left out by toJson comes back with its
    // initial value and fails the comparison. A fatal assertion cannot be used here, as the
    // function returns a value.
    R back;
    std::string why;
    EXPECT_TRUE(fromJson(toJson(r), back, &why)) << why;
    return back;
}

TEST(DataRecords, EveryRecordSurvivesARoundTrip) {
    EXPECT_EQ(readBack(sampleInformation()), sampleInformation());

    foodcount f;
    // Gives each kind its own number, from -5 for kind 0 to 83 for kind 8, so mixed-up kinds are
    // noticed.
    for (int kind = 0; kind < kFoodKinds; ++kind) *f.count(kind) = kind * 11 - 5;
    EXPECT_EQ(readBack(f), f);

    highscores h{1, 22, 333, 4444, 55555, -6};
    EXPECT_EQ(readBack(h), h);

    buyeditems b;
    // Cycles through 0 to 3, the range the defaults are held to at the end of this file.
    for (size_t i = 0; i < b.fields.size(); ++i) b.fields[i] = static_cast<int32_t>(i % 4);
    EXPECT_EQ(readBack(b), b);
}

TEST(DataRecords, FilesAreCompactObjectsInFieldOrder) {
    // The exact text counts: no spaces, keys in field order. Moving a field would change the file
    // and also the meaning of each positional value in highscores{...}.
    EXPECT_EQ(toJson(highscores{1, 2, 3, 4, 5, 6}),
              R"({"game1highscore":1,"game2highscore":2,"game3highscore":3,"game4highscore":4,)"
              R"("game5highscore":5,"game6highscore":6})");
    EXPECT_EQ(toJson(sampleInformation()),
              R"({"levelinfo":7,"xpinfo":-3,"moneyinfo":2147483647,"energyinfo":55,"hungerinfo":0,)"
              R"("getdirtytimeinfo":"5-3-2024 9:7:0","countinghungerboolinfo":"true",)"
              R"("increaseTime1Energy":"05-03-2024 09:07:00","increaseTime2Energy":"06-03-2024 10:08:01",)"
              R"("increaseTime1Hunger":"07-03-2024 11:09:02","increaseTime2Hunger":"08-03-2024 12:10:03",)"
              R"("stchestDate":"çalıştı \"quoted\"","lechestDate":""})");
    foodcount f;
    f.energydrinkcount = 9;
    EXPECT_EQ(toJson(f),
              R"({"applecount":0,"watermeloncount":0,"avokadocount":0,"bananacount":0,"chocolatecount":0,)"
              R"("cakecount":0,"pizzacount":0,"burgercount":0,"energydrinkcount":9})");
}

TEST(DataRecords, ItemKeysRunGroupByGroupAndCellsMapToThem) {
    // A group's position is its row and its number the length of that row, so hat is row 3 with
    // six columns. Inserting a group shifts the row of each one after it.
    const std::vector<std::pair<std::string, int>> groups = {
        {"facialhair", 10}, {"makeup", 8},        {"glasses", 10},      {"hat", 6},          {"uppercloth", 9},
        {"bottomcloth", 4}, {"bedroomwall", 7},   {"bathroomwall", 7},  {"kitchenwall", 7},  {"playroomwall", 7},
        {"bedroomfloor", 6}, {"bathroomfloor", 6}, {"kitchenfloor", 6}, {"playroomfloor", 6}, {"bed", 3},
        {"lamp", 4},        {"soap", 3},          {"fridge", 3}};
    std::vector<std::string> expected;
    for (const auto& [name, count] : groups)
        for (int n = 1; n <= count; ++n) expected.push_back(name + std::to_string(n));

    buyeditems b;
    b.cell(0, 0) = 1;   // facialhair1
    b.cell(3, 0) = 2;   // hat1
    b.cell(3, 5) = 3;   // hat6
    b.cell(17, 2) = 2;  // fridge3
    // ordered_json keeps the keys in the order of the text. The plain json type sorts them, which
    // would hide a wrong order.
    auto j = nlohmann::ordered_json::parse(toJson(b));
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(j["facialhair1"], 1);
    EXPECT_EQ(j["hat1"], 2);
    EXPECT_EQ(j["hat6"], 3);
    EXPECT_EQ(j["fridge3"], 2);
    // Untouched cells stay 0, so setting fridge3 has not spilled into its neighbour.
    EXPECT_EQ(j["fridge2"], 0);
    EXPECT_EQ(j["bottomcloth1"], 0);
}

TEST(DataRecords, UnknownKeysAreIgnoredAndMissingKeysKeepTheirValue) {
    information r;
    r.xpinfo = 9;
    r.lechestDate = "01-01-2024 00:00:00";
    // "lechestdate" differs in case only and holds a number. If it were matched to the real key,
    // it would count as a skipped value and the result would be false.
    ASSERT_TRUE(fromJson(R"({"levelinfo":4,"bonus":1,"nested":{"a":[1,"x"]},"lechestdate":5})", r));
    EXPECT_EQ(r.levelinfo, 4);
    EXPECT_EQ(r.xpinfo, 9);
    EXPECT_EQ(r.lechestDate, "01-01-2024 00:00:00");  // keys are matched exactly, case included

    buyeditems b;
    b.cell(17, 2) = 2;
    // hat7 and fridge0 lie just outside their groups, since hats end at 6 and numbering starts at
    // 1. They must be ignored instead of landing in a nearby cell.
    ASSERT_TRUE(fromJson(R"({"hat6":1,"hat7":3,"fridge0":3})", b));
    EXPECT_EQ(b.cell(3, 5), 1);
    EXPECT_EQ(b.cell(17, 2), 2);
}

TEST(DataRecords, TheWholeRangeOf32BitsIsRead) {
    highscores h;
    // Both ends of the range are accepted; one step further out is refused in the wrong-type table
    // below.
    ASSERT_TRUE(fromJson(R"({"game1highscore":-2147483648,"game2highscore":2147483647})", h));
    EXPECT_EQ(h.game1highscore, -2147483648);
    EXPECT_EQ(h.game2highscore, 2147483647);
}

struct BrokenText {
    std::string text;
    std::string why;  // a part of the reason given
};

class DataRecordsBroken : public ::testing::TestWithParam<BrokenText> {};

TEST_P(DataRecordsBroken, FailsAndLeavesTheRecordAsItWas) {
    // Starts from a filled record so that a partial write shows. In {"levelinfo":1} trailing the
    // level itself is readable, yet the 7 must stay.
    information r = sampleInformation();
    std::string why;
    ReadResult read = fromJson(GetParam().text, r, &why);
    EXPECT_FALSE(read);
    EXPECT_FALSE(read.object);
    EXPECT_EQ(r, sampleInformation());
    EXPECT_NE(why.find(GetParam().why), std::string::npos) << why;
}

// [1,2] and 42 are valid JSON and fail only because a record needs an object, so their reason
// differs from that of cut or trailing text.
INSTANTIATE_TEST_SUITE_P(
    Data, DataRecordsBroken,
    ::testing::Values(BrokenText{"", "parse error"}, BrokenText{"{", "parse error"},
                      BrokenText{R"({"levelinfo":1,"xpinfo":0,"moneyinf)", "parse error"},
                      BrokenText{R"({"levelinfo":1} trailing)", "parse error"}, BrokenText{"[1,2]", "not a JSON object"},
                      BrokenText{"42", "not a JSON object"}));

// A value of the wrong type is skipped like a missing key; every other key of the text is read.
struct WrongTypeCase {
    const char* what;
    std::string text;
    // Hides the record type behind one signature, so a single table can hold cases for all four
    // records.
    std::function<std::string(std::string_view text, std::string* why, int* skipped)> read;  // the record's
    std::string expected;  // the record afterwards, in file form
    // The length of this list is also the number of values that must be skipped.
    std::vector<std::string> why;  // parts of the reason, in order
};
void PrintTo(const WrongTypeCase& c, std::ostream* os) { *os << c.what; }

// Reads `text` over `start` and gives back the record in file form.
template <class R>
auto readOver(R start) {
    // The starting record is captured by value and copied on each call, so a call leaves it
    // unchanged.
    return [start](std::string_view text, std::string* why, int* skipped) {
        R r = start;
        ReadResult read = fromJson(text, r, why);
        // The two results together say that the text was usable but at least one value was passed
        // over.
        EXPECT_TRUE(read.object);
        EXPECT_FALSE(read);
        *skipped = read.skipped;
        return toJson(r);
    };
}

class DataRecordsWrongType : public ::testing::TestWithParam<WrongTypeCase> {};

TEST_P(DataRecordsWrongType, CostsThatValueOnly) {
    const WrongTypeCase& c = GetParam();
    std::string why;
    int skipped = 0;
    EXPECT_EQ(c.read(c.text, &why, &skipped), c.expected);
    EXPECT_EQ(skipped, static_cast<int>(c.why.size()));
    // Each search begins where the previous part was found, so the order is tested as well:
    // "game1highscore is 1.5" has to come before "; game4highscore is null".
    size_t at = 0;
    for (const auto& part : c.why) {
        at = why.find(part, at);
        ASSERT_NE(at, std::string::npos) << why << " names " << part;
    }
}

// With level 4 a case can tell the kept value from the sample's 7 and from a converted "1".
information withLevel(int level) {
    information r = sampleInformation();
    r.levelinfo = level;
    return r;
}
buyeditems itemsWith(int row, int column, int value) {
    buyeditems b;
    b.cell(row, column) = value;
    return b;
}

// A spoilt value leaves the starting value in place, not a built-in default. In
// MoneyTooBigForThirtyTwoBits both numbers are one step outside the range, and the text has
// moneyinfo first while the reason names xpinfo first: reasons follow the field order, not the
// text.
INSTANTIATE_TEST_SUITE_P(
    Data, DataRecordsWrongType,
    ::testing::Values(
        WrongTypeCase{"OneHighScoreAText",
                      R"({"game1highscore":12,"game2highscore":"lots","game3highscore":30,"game4highscore":4,)"
                      R"("game5highscore":5,"game6highscore":66})",
                      readOver(highscores{1, 2, 3, 4, 5, 6}), toJson(highscores{12, 2, 30, 4, 5, 66}),
                      {"game2highscore is \"lots\", not a whole number"}},
        WrongTypeCase{"TwoHighScoresBad", R"({"game1highscore":1.5,"game4highscore":null,"game6highscore":9})",
                      readOver(highscores{1, 2, 3, 4, 5, 6}), toJson(highscores{1, 2, 3, 4, 5, 9}),
                      {"game1highscore is 1.5", "; game4highscore is null"}},
        WrongTypeCase{"LevelAText", R"({"levelinfo":"1","moneyinfo":77,"stchestDate":"01-01-2025 00:00:00"})",
                      readOver(withLevel(4)),
                      [] {
                          information r = withLevel(4);
                          r.moneyinfo = 77;
                          r.stchestDate = "01-01-2025 00:00:00";
                          return toJson(r);
                      }(),
                      {"levelinfo is \"1\", not a whole number"}},
        WrongTypeCase{"MoneyTooBigForThirtyTwoBits", R"({"moneyinfo":2147483648,"xpinfo":-2147483649,"energyinfo":3})",
                      readOver(sampleInformation()),
                      [] {
                          // Only the energy changes; xpinfo stays -3 and moneyinfo stays
                          // 2147483647.
                          information r = sampleInformation();
                          r.energyinfo = 3;
                          return toJson(r);
                      }(),
                      {"xpinfo is -2147483649", "moneyinfo is 2147483648"}},
        WrongTypeCase{"ChestDateANumber", R"({"stchestDate":5,"lechestDate":"02-02-2024 00:00:00"})",
                      readOver(sampleInformation()),
                      [] {
                          information r = sampleInformation();
                          r.lechestDate = "02-02-2024 00:00:00";
                          return toJson(r);
                      }(),
                      {"stchestDate is 5, not a text"}},
        WrongTypeCase{"FoodCountAWord", R"({"applecount":"two","bananacount":1})", readOver(foodcount{.applecount = 4}),
                      toJson(foodcount{.applecount = 4, .bananacount = 1}), {"applecount is \"two\""}},
        WrongTypeCase{"ItemAWord", R"({"facialhair1":2,"hat1":"bought","fridge3":2})", readOver(itemsWith(3, 0, 1)),
                      [] {
                          // hat1 starts at 1 and keeps it although the text says "bought", while
                          // the two good cells around it are read.
                          buyeditems b = itemsWith(3, 0, 1);
                          b.cell(0, 0) = 2;
                          b.cell(17, 2) = 2;
                          return toJson(b);
                      }(),
                      {"hat1 is \"bought\""}}),
    [](const auto& i) { return std::string(i.param.what); });

TEST(DataRecords, BuiltinDefaultsAreInTheFileForm) {
    // Each default is read without error and is already written exactly as a save would write it.
    information i;
    foodcount f;
    highscores h;
    buyeditems b;
    // A failed ASSERT leaves only this lambda, so the remaining records are still checked.
    auto check = [](std::string_view name, auto& record) {
        auto text = builtinText(name);
        ASSERT_TRUE(text) << name;
        std::string why;
        ASSERT_TRUE(fromJson(*text, record, &why)) << name << ": " << why;
        // The opening tests rely on this when they compare saved files with the built-in texts
        // byte for byte.
        EXPECT_EQ(toJson(record), *text) << name;
    };
    check("infos", i);
    check("foodcount", f);
    check("highscores", h);
    check("buyeditems", b);

    // The same range the keeper holds energy to, so the default energy is not altered when it is
    // loaded.
    EXPECT_GE(i.energyinfo, 0);
    EXPECT_LE(i.energyinfo, 100);
    EXPECT_GE(i.hungerinfo, 0);
    EXPECT_LE(i.hungerinfo, 100);
    EXPECT_EQ(i.countinghungerboolinfo, "false");
    for (int32_t v : b.fields) EXPECT_TRUE(v >= 0 && v <= 3) << v;
}

}  // namespace
}  // namespace pimbo::data
