// Colours: the hex text form the game saves ("FF0000FF"), parsing "#RRGGBBAA" / "#RRGGBB", the
// equality rule (squared differences summing below 1e-10), sRGB in CIELAB and the CIEDE2000
// difference against published reference pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/color.h"
#include "support/table_cases.h"

namespace pimbo {
namespace {

using namespace engine;
using testing::PrintTo;

// Runs colours through the text parser, the formatter and the comparison, each driven by a table
// or a loop. Parsing returns an optional, so the tests assert that it holds a value before reading
// it. Colours are compared with sameColor rather than exactly, which makes the tolerance cases at
// the end matter to the round-trip tests as well.
struct Parsed {
    std::string text;
    int r, g, b, a;
};

class ParseColor : public ::testing::TestWithParam<Parsed> {};

TEST_P(ParseColor, ReadsTheChannelsAndFormatsBack) {
    const Parsed& p = GetParam();
    auto c = parseHtmlColor(p.text);
    ASSERT_TRUE(c.has_value()) << p.text;
    EXPECT_TRUE(sameColor(*c, Color::rgb8(p.r, p.g, p.b, p.a)));
    // Eight hex digits and the terminating null.
    char want[9];
    std::snprintf(want, sizeof want, "%02X%02X%02X%02X", p.r, p.g, p.b, p.a);
    // The formatter writes no leading #, but the parser requires one, so it is put back before the
    // text is read again.
    EXPECT_EQ(toHexText(*c), want);
    // The saved text read back through the parser gives the same colour.
    auto again = parseHtmlColor("#" + toHexText(*c));
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(sameColor(*again, *c));
}

// Six digits leave alpha at 255. In the three- and four-digit forms each digit is doubled: the 8
// in #0F08 becomes 0x88, which is 136.
INSTANTIATE_TEST_SUITE_P(Texts, ParseColor,
                         ::testing::Values(Parsed{"#FF0000FF", 255, 0, 0, 255}, Parsed{"#FF0000", 255, 0, 0, 255},
                                           Parsed{"#00000000", 0, 0, 0, 0}, Parsed{"#ffffff", 255, 255, 255, 255},
                                           Parsed{"#1a2B3c4D", 0x1a, 0x2b, 0x3c, 0x4d},
                                           Parsed{"#80808080", 128, 128, 128, 128}, Parsed{"#F00", 255, 0, 0, 255},
                                           Parsed{"#0F08", 0, 255, 0, 136}));

TEST(ColorText, OpaqueRedIsFF0000FF) {
    EXPECT_EQ(toHexText(Color{1, 0, 0, 1}), "FF0000FF");
    EXPECT_EQ(toHexText(Color::white()), "FFFFFFFF");
    EXPECT_EQ(toHexText(Color::clear()), "00000000");
}

// Red, green and alpha run through all 256 values, blue through 0 to 127. Red and green move in
// opposite directions, so swapping them would show.
TEST(ColorText, EveryByteSurvivesTheRoundTrip) {
    for (int v = 0; v < 256; ++v) {
        Color c = Color::rgb8(v, 255 - v, v / 2, v);
        auto back = parseHtmlColor("#" + toHexText(c));
        ASSERT_TRUE(back.has_value());
        ASSERT_TRUE(sameColor(*back, c)) << v;
    }
}

TEST(ColorText, FormatsUpperCaseAndClampsOutOfRangeChannels) {
    EXPECT_EQ(toHexText(Color::rgb8(0xab, 0xcd, 0xef, 0x12)), "ABCDEF12");
    // 1.5 is held to FF and -0.2 to 00; 0.5 * 255 = 127.5 rounds up to 128, which is 80 in hex.
    EXPECT_EQ(toHexText(Color{1.5f, -0.2f, 0.5f, 1}), "FF0080FF");
}

class RejectsGarbage : public ::testing::TestWithParam<std::string> {};

TEST_P(RejectsGarbage, GivesNothing) { EXPECT_FALSE(parseHtmlColor(GetParam()).has_value()) << GetParam(); }

// Only 3, 4, 6 or 8 digits after a single # are accepted. Spaces are not trimmed, and #-F0000 has
// the right length but a sign where a digit belongs, which a lenient number parser could let
// through.
INSTANTIATE_TEST_SUITE_P(Texts, RejectsGarbage,
                         ::testing::Values("", "#", "FF0000FF", "FF0000", "#GG0000", "#12345", "#1234567",
                                           "#FF0000FF00", "#FF000", " #FF0000", "#FF0000 ", "#FF 000", "#-F0000", "##FF0000",
                                           "#FF0000FG", "red"));

struct Pair {
    std::string name;
    Color a, b;
    bool same;
};

class SameColor : public ::testing::TestWithParam<Pair> {};

// Checked in both orders, since the result must not depend on which colour comes first. The four
// channels share one limit: 4e-6 in each sums to 6.4e-11 and passes, while 6e-6 in each sums to
// 1.44e-10 and fails, though a single channel off by 6e-6 would pass. One byte step is about
// 0.0039, far over the limit.
TEST_P(SameColor, SquaredDifferencesBelow1e10) {
    const Pair& p = GetParam();
    EXPECT_EQ(sameColor(p.a, p.b), p.same);
    EXPECT_EQ(sameColor(p.b, p.a), p.same);
}

// A difference d in one channel counts as d squared: 5e-6 gives 2.5e-11 (same), 1.2e-5 gives 1.44e-10 (not).
INSTANTIATE_TEST_SUITE_P(
    Pairs, SameColor,
    ::testing::Values(Pair{"identical", {0.2f, 0.4f, 0.6f, 1}, {0.2f, 0.4f, 0.6f, 1}, true},
                      Pair{"tinyInOneChannel", {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f + 5e-6f, 1}, true},
                      Pair{"justOverInOneChannel", {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f + 1.2e-5f, 1}, false},
                      Pair{"spreadOverFourChannelsUnder", {0, 0, 0, 0}, {4e-6f, 4e-6f, 4e-6f, 4e-6f}, true},
                      Pair{"spreadOverFourChannelsOver", {0, 0, 0, 0}, {6e-6f, 6e-6f, 6e-6f, 6e-6f}, false},
                      Pair{"oneByteApart", Color::rgb8(10, 20, 30), Color::rgb8(10, 20, 31), false},
                      Pair{"alphaCounts", {1, 1, 1, 1}, {1, 1, 1, 0.999f}, false},
                      Pair{"parsedVersusBytes", *parseHtmlColor("#FFC0CB"), Color::rgb8(255, 192, 203), true}),
    [](const auto& i) { return i.param.name; });

// Reference pairs for CIEDE2000 (Sharma, Wu and Dalal's test data, to four decimals). Besides
// ordinary pairs they hold the traps of the formula: hues either side of 0°/360°, where the mean
// hue and the hue difference must go the short way round; pairs whose mean hue lands on either
// side of 180°; a grey against a colour; the blue region where the rotation term counts; and very
// dark colours.
struct Reference {
    const char* what;
    Lab x, y;
    double dE;
};

class ColorDeltaE2000 : public ::testing::TestWithParam<Reference> {};

TEST_P(ColorDeltaE2000, MatchesThePublishedDifferenceEitherWayRound) {
    const Reference& r = GetParam();
    EXPECT_NEAR(deltaE2000(r.x, r.y), r.dE, 5e-5);
    EXPECT_NEAR(deltaE2000(r.y, r.x), r.dE, 5e-5);
}

INSTANTIATE_TEST_SUITE_P(
    SharmaPairs, ColorDeltaE2000,
    ::testing::Values(Reference{"blueChromaAndHue", {50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
                      Reference{"blueFarther", {50, 2.8361, -74.0200}, {50, 0, -82.7485}, 3.4412},
                      Reference{"blueOneUnit", {50, -1.3802, -84.2814}, {50, 0, -82.7485}, 1.0000},
                      Reference{"greyAgainstAColour", {50, 0, 0}, {50, -1, 2}, 2.3669},
                      Reference{"acrossZeroHueMeanUnder180", {50, 2.4900, -0.0010}, {50, -2.4900, 0.0009}, 7.1792},
                      Reference{"acrossZeroHueMeanOver180", {50, 2.4900, -0.0010}, {50, -2.4900, 0.0011}, 7.2195},
                      Reference{"oppositeHuesShortWayUnder", {50, -0.0010, 2.4900}, {50, 0.0009, -2.4900}, 4.8045},
                      Reference{"oppositeHuesShortWayOver", {50, -0.0010, 2.4900}, {50, 0.0011, -2.4900}, 4.7461},
                      Reference{"quarterTurn", {50, 2.5, 0}, {50, 0, -2.5}, 4.3065},
                      Reference{"largeToBluishPurple", {50, 2.5, 0}, {73, 25, -18}, 27.1492},
                      Reference{"largeToYellowGreen", {50, 2.5, 0}, {61, -5, 29}, 22.8977},
                      Reference{"largeToGreen", {50, 2.5, 0}, {56, -27, -3}, 31.9030},
                      Reference{"largeToOrange", {50, 2.5, 0}, {58, 24, 15}, 19.4535},
                      Reference{"redOneUnit", {50, 2.5, 0}, {50, 3.1736, 0.5854}, 1.0000},
                      Reference{"green", {60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
                      Reference{"cyan", {63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
                      Reference{"darkBlueRotation", {22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
                      Reference{"red", {36.4612, 47.8580, 18.3852}, {36.2715, 50.5065, 21.2231}, 1.4146},
                      Reference{"lightNearGrey", {90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
                      Reference{"nearBlack", {6.7747, -0.2908, -2.4247}, {5.8714, -0.0985, -2.2286}, 0.6377},
                      Reference{"blackest", {2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082}),
    testing::caseName<Reference>);

TEST(ColorDeltaE2000, IsZeroForOneColourAndGrowsWithLightness) {
    EXPECT_EQ(deltaE2000(Color::rgb8(0xE6, 0x9F, 0x00), Color::rgb8(0xE6, 0x9F, 0x00)), 0);
    EXPECT_LT(deltaE2000(Color::rgb8(128, 128, 128), Color::rgb8(140, 140, 140)),
              deltaE2000(Color::rgb8(128, 128, 128), Color::rgb8(160, 160, 160)));
    // Alpha is not a colour: a see-through red is still red.
    EXPECT_EQ(deltaE2000(Color{1, 0, 0, 1}, Color{1, 0, 0, 0.2f}), 0);
}

// sRGB colours in CIELAB under D65, as colour references list them.
struct InLab {
    const char* what;
    Color c;
    Lab lab;
};

class ColorInLab : public ::testing::TestWithParam<InLab> {};

TEST_P(ColorInLab, GivesTheListedValues) {
    const InLab& p = GetParam();
    const Lab got = toLab(p.c);
    EXPECT_NEAR(got.L, p.lab.L, 0.01);
    EXPECT_NEAR(got.a, p.lab.a, 0.02);
    EXPECT_NEAR(got.b, p.lab.b, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Colours, ColorInLab,
                         ::testing::Values(InLab{"white", Color::white(), {100, 0, 0}},
                                           InLab{"black", Color{0, 0, 0, 1}, {0, 0, 0}},
                                           InLab{"midGrey", Color::rgb8(128, 128, 128), {53.585, 0, 0}},
                                           InLab{"nearBlackGrey", Color::rgb8(3, 3, 3), {0.8225, 0, 0}},
                                           InLab{"red", Color{1, 0, 0, 1}, {53.2408, 80.0925, 67.2032}},
                                           InLab{"green", Color{0, 1, 0, 1}, {87.7347, -86.1827, 83.1793}},
                                           InLab{"blue", Color{0, 0, 1, 1}, {32.2970, 79.1875, -107.8602}}),
                         testing::caseName<InLab>);

}  // namespace
}  // namespace pimbo
