// The saved look record: its file form, reading rules, and the built-in default look.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "engine/color.h"
#include "platform/builtin_texts.h"
#include "shop/customizations.h"

namespace pimbo::shop {
namespace {

using Json = nlohmann::ordered_json;

// Order and spelling are both part of the contract: the record the code writes and the built-in
// default are each compared with this list as a whole vector, so a key added, dropped, renamed or
// moved fails them. The 25 colour keys come first, then the 21 sprite keys. Body parts, eyes,
// mouth and hands with feet have a colour but no sprite, so the two halves don't pair up one to
// one.
const std::vector<std::string> kKeysInOrder = {"bodypartsColor",
                                               "eyesColor",
                                               "mouthColor",
                                               "handsfeetColor",
                                               "facialhairColor",
                                               "makeupColor",
                                               "glassesColor",
                                               "hatColor",
                                               "haticColor",
                                               "upperclothColor",
                                               "upperclothicColor",
                                               "bottomclothColor",
                                               "bedroomwallColor",
                                               "bathroomwallColor",
                                               "kitchenwallColor",
                                               "chestroomwallColor",
                                               "bedroomfloorColor",
                                               "bathroomfloorColor",
                                               "kitchenfloorColor",
                                               "chestroomfloorColor",
                                               "bedColor",
                                               "lampbodyColor",
                                               "lampfootColor",
                                               "soapColor",
                                               "fridgeColor",
                                               "facialhairSprite",
                                               "makeupSprite",
                                               "glassesSprite",
                                               "hatSprite",
                                               "haticSprite",
                                               "upperclothSprite",
                                               "upperclothicSprite",
                                               "bottomclothSprite",
                                               "bedroomwallSprite",
                                               "bathroomwallSprite",
                                               "kitchenwallSprite",
                                               "chestroomwallSprite",
                                               "bedroomfloorSprite",
                                               "bathroomfloorSprite",
                                               "kitchenfloorSprite",
                                               "chestroomfloorSprite",
                                               "bedSprite",
                                               "lampbodySprite",
                                               "lampfootSprite",
                                               "soapSprite",
                                               "fridgeSprite"};

// Relies on ordered_json keeping the keys as they stand in the text. The default nlohmann::json
// sorts them, which would hide a change of order. Text that doesn't parse throws and so fails the
// calling test.
std::vector<std::string> keysOf(const std::string& text) {
    std::vector<std::string> keys;
    // The parsed value needs a name of its own: items() only refers to it, and a temporary inside
    // the range-for could be gone before the first step.
    const Json j = Json::parse(text);
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    return keys;
}

TEST(LookRecord, WritesTheFortySixKeysInOrderCompactly) {
    customizations r;
    r.hatSprite = 4;
    r.haticColor = "FF0000FF";
    std::string text = toJson(r);
    EXPECT_EQ(keysOf(text), kKeysInOrder);
    // Looks at the whole text, values included, so it holds only while no value in the record
    // contains a space.
    EXPECT_EQ(text.find(' '), std::string::npos);
    EXPECT_NE(text.find("\"haticColor\":\"FF0000FF\""), std::string::npos);
    // The comma right after the 4 rules out both a quoted number and a longer one such as 4.0, and
    // it can be expected because other sprite keys follow hatSprite.
    EXPECT_NE(text.find("\"hatSprite\":4,"), std::string::npos);  // integers bare
}

// The changed fields include the first and the last key of the file form, so a reader that stops
// short at either end is noticed.
TEST(LookRecord, ReadsBackWhatItWrote) {
    customizations r;
    r.bodypartsColor = "C0FFEE80";
    r.upperclothSprite = 8;
    r.upperclothicSprite = 8;
    r.fridgeSprite = 3;
    customizations back;
    ASSERT_TRUE(fromJson(toJson(r), back));
    EXPECT_EQ(back, r);
}

TEST(LookRecord, MissingKeysKeepTheirValueAndUnknownKeysAreIgnored) {
    customizations r;
    r.eyesColor = "112233FF";
    r.bedSprite = 2;
    // The text mixes one known key with an unknown one holding an array and with "eyes", which is
    // close to eyesColor but must not be taken for it. The two fields set above would show a
    // reader that clears the record first.
    ASSERT_TRUE(fromJson(R"({"hatSprite":5,"somethingElse":[1,2],"eyes":"no"})", r));
    EXPECT_EQ(r.hatSprite, 5);
    EXPECT_EQ(r.eyesColor, "112233FF");
    EXPECT_EQ(r.bedSprite, 2);
}

class LookRecordRefuses : public ::testing::TestWithParam<const char*> {};

// The hat index is set to 2 so that both a reset to defaults and a half-finished read would differ
// from the copy. The last case makes this count: it holds a complete object with hatSprite 3, and
// that 3 must not reach the record.
TEST_P(LookRecordRefuses, AndLeavesTheRecordAsItWas) {
    customizations r;
    r.hatSprite = 2;
    const customizations before = r;
    std::string why;
    EXPECT_FALSE(fromJson(GetParam(), r, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(r, before);
}

// Refused are empty text, text that isn't JSON, an object cut short, valid JSON that is an array
// or a string, and a good object with more text behind it. The whole text has to be exactly one
// object.
INSTANTIATE_TEST_SUITE_P(Look, LookRecordRefuses,
                         ::testing::Values("", "hello", "{\"hatSprite\":", "[1,2,3]", "\"FFFFFFFF\"",
                                           R"({"hatSprite":3} and more)"));

// A value of the wrong type is skipped like a missing key; the other keys are still read.
struct WrongTypes {
    const char* text;
    std::vector<std::string> skipped;  // the keys named, in order
};
// GoogleTest finds this through the parameter's namespace and prints the JSON in failure messages
// in place of the struct's raw bytes.
void PrintTo(const WrongTypes& c, std::ostream* os) { *os << c.text; }

class LookRecordWrongTypes : public ::testing::TestWithParam<WrongTypes> {};

TEST_P(LookRecordWrongTypes, CostOnlyTheirOwnValues) {
    customizations r;
    r.hatSprite = 2;
    r.eyesColor = "112233FF";
    r.bodypartsColor = "445566FF";
    std::string why;
    data::ReadResult read = fromJson(GetParam().text, r, &why);
    EXPECT_TRUE(read.object);
    // The result answers two questions: object says the text was a JSON object at all, while the
    // conversion to bool is true only for a clean read, so one skipped key makes it false.
    EXPECT_FALSE(read);
    EXPECT_EQ(read.skipped, static_cast<int>(GetParam().skipped.size()));
    size_t at = 0;
    for (const auto& key : GetParam().skipped) {
        // Each search starts at the previous hit, so the message must name the keys in the listed
        // order. For the last case "bodypartsColor is " has to come before "hatSprite is ".
        at = why.find(key + " is ", at);
        EXPECT_NE(at, std::string::npos) << why << " names " << key;
    }
    // Both checks hold for all the cases, because each text either gives the key a wrong type or
    // leaves it out.
    EXPECT_EQ(r.hatSprite, 2) << "a skipped index keeps its value";
    EXPECT_EQ(r.bodypartsColor, "445566FF") << "a skipped colour keeps its value";
    // In each text fridgeSprite stands after a bad value, so reading it proves that the reader
    // carries on past the bad one.
    EXPECT_EQ(r.fridgeSprite, 1) << "the good keys are read";
    EXPECT_EQ(r.soapColor, "AABBCCFF");
}

// An index is refused as a string, a fraction, an array, or a whole number too large for a 32-bit
// int; a colour is refused as a number or null. The last case has two bad keys, so both the count
// and the order are tested.
INSTANTIATE_TEST_SUITE_P(
    Look, LookRecordWrongTypes,
    ::testing::Values(WrongTypes{R"({"hatSprite":"four","fridgeSprite":1,"soapColor":"AABBCCFF"})", {"hatSprite"}},
                      WrongTypes{R"({"hatSprite":4.5,"fridgeSprite":1,"soapColor":"AABBCCFF"})", {"hatSprite"}},
                      WrongTypes{R"({"hatSprite":99999999999,"fridgeSprite":1,"soapColor":"AABBCCFF"})", {"hatSprite"}},
                      WrongTypes{R"({"bodypartsColor":16777215,"soapColor":"AABBCCFF","fridgeSprite":1})",
                                 {"bodypartsColor"}},
                      WrongTypes{R"({"bodypartsColor":null,"soapColor":"AABBCCFF","hatSprite":[4],"fridgeSprite":1})",
                                 {"bodypartsColor", "hatSprite"}}));

TEST(LookRecord, RedTextParsesAsOpaqueRed) {
    // The parser is given a leading # that the record's own text doesn't carry, and toHexText
    // gives the text back without it. Alpha is the last pair: FF, 00, 00, FF become 1, 0, 0, 1.
    auto red = engine::parseHtmlColor("#FF0000FF");
    ASSERT_TRUE(red);
    EXPECT_TRUE(engine::sameColor(*red, {1, 0, 0, 1}));
    EXPECT_EQ(engine::toHexText(*red), "FF0000FF");
}

// The compiled-in first look: the exact file form, every colour a colour, every index inside its
// list, nothing worn and the default decorations.
TEST(LookDefault, IsAValidLookInTheExactFileForm) {
    auto text = builtinText("customizationlist");
    ASSERT_TRUE(text);
    std::string t(*text);
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    EXPECT_EQ(keysOf(t), kKeysInOrder);

    customizations look;
    // This placeholder isn't eight hex digits, so the pattern check below fails if the reader
    // leaves the field untouched.
    look.bodypartsColor = "not read";
    ASSERT_TRUE(fromJson(t, look));
    // Comparing text with text also catches differences that parsing would forgive, such as
    // spacing or a quoted number.
    EXPECT_EQ(toJson(look), t) << "the default is written exactly as the game writes a look";

    const std::regex colourText("^[0-9A-F]{8}$");
    // The field tables pair each key with a pointer to member, so a field added to them is checked
    // here without a change to the test.
    for (const auto& f : kLookColorFields) {
        EXPECT_TRUE(std::regex_match(look.*f.member, colourText)) << f.key << " = " << look.*f.member;
        EXPECT_TRUE(engine::parseHtmlColor("#" + look.*f.member)) << f.key;
    }
    for (const auto& f : kLookIndexFields) EXPECT_EQ(look.*f.member, 0) << f.key;
    // A coloured pet, not a white one, with eyes darker than its fur.
    auto fur = *engine::parseHtmlColor("#" + look.bodypartsColor);
    auto eyes = *engine::parseHtmlColor("#" + look.eyesColor);
    EXPECT_FALSE(engine::sameColor(fur, engine::Color::white()));
    // The channel sums are compared, with the fur's halved: fur adding up to 2.0 needs eyes adding
    // up to less than 1.0.
    EXPECT_LT(eyes.r + eyes.g + eyes.b, (fur.r + fur.g + fur.b) / 2);
    EXPECT_EQ(defaultLook(), look);
}

}  // namespace
}  // namespace pimbo::shop
