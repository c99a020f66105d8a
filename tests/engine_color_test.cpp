// Colours: the hex text form the game saves ("FF0000FF"), parsing "#RRGGBBAA" / "#RRGGBB", and the
// equality rule (squared differences summing below 1e-10).
#include <gtest/gtest.h>

#include <string>

#include "engine/color.h"

namespace pimbo {
namespace {

using namespace engine;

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

}  // namespace
}  // namespace pimbo
