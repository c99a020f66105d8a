// Tuning values the game's arithmetic needs within a range (clocks and periods it divides by or
// repeats, sizes, counts it loops over) keep their default when a tuning file gives them zero, a
// negative or a huge value, with one log line naming the key, the value and the range; the scene
// that uses the value plays on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/tuning.h"
#include "platform/builtin_texts.h"
#include "scenes/scenes.h"
#include "support/table_cases.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

using engine::Tuning;
using testing::PrintTo;

// Feeds one bad number at a time into the tuning and checks that the shipped number survives. Each
// row of the table becomes one test, which parses the shipped text with and without a one-key
// override, compares the two results, then starts a whole game on the same override, reads its log
// and plays the scene. Two further tests look at the ranges themselves: the shipped text has to
// satisfy them, and a shipped number that breaks its range is dropped, so that the reader's
// fallback applies.
const std::string kShipped(builtinText("tuning").value_or("{}"));

struct RangeCase {
    const char* what;
    const char* component;
    const char* field;
    const char* bad;    // as a tuning file writes it
    const char* scene;  // the scene that reads it
    // Matched as text against the log line, so it has to follow the log's wording, including
    // whether a bound reads "above 0" or "0 to".
    const char* range;  // as the log line gives it
};

class TuningOutOfRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(TuningOutOfRange, KeepsTheDefaultWithOneLineAndTheSceneRuns) {
    const RangeCase& c = GetParam();
    const std::string key = std::string(c.component) + "." + c.field;
    // For game1, timertime and 0 this builds {"game1": {"timertime": 0}}. The bad value goes in
    // unquoted, so it is parsed as a number and 1e30 keeps its exponent form.
    const std::string over = std::string(R"({")") + c.component + R"(": {")" + c.field + R"(": )" + c.bad + "}}";
    const Tuning shipped = Tuning::fromTexts(kShipped);
    const Tuning tuned = Tuning::fromTexts(kShipped, over);
    // Both lookups are asserted because the next check dereferences them. A misspelt key in the
    // table stops here instead of passing with nothing tested.
    ASSERT_NE(shipped.value(c.component, c.field), nullptr) << key << " is in the shipped tuning";
    ASSERT_NE(tuned.value(c.component, c.field), nullptr);
    EXPECT_EQ(*tuned.value(c.component, c.field), *shipped.value(c.component, c.field)) << "the default stays";

    testing::TestGame t({.tuningOverride = over});
    std::vector<std::string> lines;
    // Gathered before any scene is loaded, so these are the lines that starting the game produced.
    for (const auto& l : t.log.lines())
        if (l.find("tuning: ") == 0) lines.push_back(l);
    // Exactly one line also shows that the other shipped values raise no complaint. It is an
    // assertion because lines[0] is read below.
    ASSERT_EQ(lines.size(), 1u) << over;
    // rfind from position 0 can match only at the start of the line, and the space after the key
    // stops a longer key with the same beginning from passing.
    EXPECT_EQ(lines[0].rfind("tuning: " + key + " ", 0), 0u) << lines[0];
    // The opening bracket fixes where the range starts, so "0 to 100" cannot match the tail of a
    // range such as "-10 to 100".
    EXPECT_NE(lines[0].find(std::string("(") + c.range), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("the default " + shipped.value(c.component, c.field)->dump() + " is kept"),
              std::string::npos)
        << lines[0];

    // The scene plays: its first touch (which starts a mini-game), then a few seconds.
    scenes::registerScenes(t.engine());
    t.engine().loadScene(c.scene);
    t.frames(3);
    // The frames before this let the new scene update before it is touched.
    t.touchAt({270, 620});
    t.seconds(3);
    ASSERT_NE(t.engine().activeScene(), nullptr);
    EXPECT_EQ(t.engine().activeScene()->name(), c.scene);
    // A spawn period of zero or a batch of 1000000000 taken at its word would show up here as a
    // flood of objects.
    EXPECT_LT(t.engine().activeScene()->objects().size(), 5000u) << "nothing piles up";
}

// Each bad value breaks the bound beside it: zero is used where the range starts above 0 or at 1,
// while ranges that include 0 get a negative or a huge number. The component and the scene can
// differ, as with dragdropsoap, which is exercised through homescene.
const RangeCase kOutOfRange[] = {
    {"hungerClockZero", "homescript", "howMinutesPer1Hunger", "0", "homescene", "1 to 525600"},
    {"energyClockNegative", "homescript", "howMinutesPer1Energy", "-3", "homescene", "1 to 525600"},
    {"soapGlideZero", "dragdropsoap", "timeGoingBed", "0", "homescene", "above 0, at most 60"},
    {"soapWashNegative", "dragdropsoap", "lerpTime", "-1", "homescene", "above 0, at most 1000"},
    {"petPlaceHuge", "homescene", "petFeetY", "1e30", "homescene", "-1000000 to 1000000"},
    {"game1ClockZero", "game1", "timertime", "0", "game1", "above 0, at most 3600"},
    {"game1SpawnZero", "game1", "spawntime", "0", "game1", "above 0, at most 60"},
    {"game1BombsNegative", "game1", "bombspawntime", "-22", "game1", "above 0, at most 600"},
    {"game1SkyFadeZero", "game1", "duration", "0", "game1", "above 0, at most 600"},
    {"game2SpawnZero", "game2", "timeBetweenSpawn", "0", "game2", "above 0, at most 60"},
    {"game2FlapNegative", "game2", "velocity", "-7.5", "game2", "0 to 100"},
    {"game2PetNoSize", "game2", "petWidth", "0", "game2", "above 0, at most 10"},
    {"game3BatchHuge", "game3platformcontroller", "batch", "1000000000", "game3", "1 to 1000"},
    {"game3RefillHuge", "game3platformcontroller", "refillAtOrBelow", "10000000", "game3", "0 to 1000"},
    {"game3EdgeNegative", "game3platformcontroller", "maxPetX", "-2.4", "game3", "0 to 100"},
    {"game3BounceNegative", "game3charactercontroller", "bounceHeight", "-4.6", "game3", "above 0, at most 100"},
    {"game3SkyStepZero", "game3sky", "colorStep", "0", "game3", "above 0, at most 1000000"},
    {"game4ClockNegative", "game4", "timertime", "-30", "game4", "above 0, at most 3600"},
    {"game4PopNegative", "game4", "popSeconds", "-0.15", "game4", "0 to 60"},
    {"game5TopUpHuge", "game5", "topUpRows", "10000000", "game5", "0 to 200"},
    {"game5DensityNegative", "game5", "petDensity", "-5", "game5", "above 0, at most 1000"},
    {"game5HardFromHuge", "game5", "hardFrom", "1e12", "game5", "0 to 1000000000"},
    {"game6ClockZero", "game6", "timertime", "0", "game6", "above 0, at most 3600"},
    {"game6DealsHuge", "game6", "maxDeals", "1e9", "game6", "0 to 1000"},
    {"game6PenaltyNegative", "game6", "missPenalty", "-1", "game6", "0 to 3600"},
};

INSTANTIATE_TEST_SUITE_P(Tuning, TuningOutOfRange, ::testing::ValuesIn(kOutOfRange), testing::caseName<RangeCase>);

TEST(TuningRanges, TheShippedTuningKeepsThemAndNamesEveryRangedValue) {
    const Tuning shipped = Tuning::fromTexts(kShipped);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(shipped.notes().empty()) << shipped.notes().front();
    // A range on a value the game no longer has would guard nothing.
    for (const auto& r : engine::tuningRanges())
        EXPECT_NE(shipped.value(r.component, r.field), nullptr) << r.component << "." << r.field;
}

// With 0 shipped and -1 laid over it there is no good number to fall back on, so the lookup gives
// null and number() returns the caller's 1.0. The single note quotes -1, the overriding value.
TEST(TuningRanges, AShippedValueOutOfItsRangeLeavesTheReaderItsOwnDefault) {
    const Tuning t = Tuning::fromTexts(R"({"game1": {"spawntime": 0, "timertime": 60}})",
                                       R"({"game1": {"spawntime": -1}})");
    EXPECT_EQ(t.value("game1", "spawntime"), nullptr);
    EXPECT_EQ(t.number("game1", "spawntime", 1.0f), 1.0f);
    // Getting 60 and not the fallback 5 shows that dropping one field leaves its neighbours in the
    // same component alone.
    EXPECT_EQ(t.number("game1", "timertime", 5.0f), 60.0f) << "a good value stays";
    ASSERT_EQ(t.notes().size(), 1u);
    EXPECT_NE(t.notes()[0].find("game1.spawntime -1 is outside its range"), std::string::npos) << t.notes()[0];
    EXPECT_NE(t.notes()[0].find("the game's own default is used"), std::string::npos) << t.notes()[0];
}


struct HostileOverride {
    const char* what;
    std::string (*text)();  // built when the case runs: megabytes of text would slow every start of the suite
};

class HostileOverrides : public ::testing::TestWithParam<HostileOverride> {};

// However deep or long an override is, checking it and laying it over the table neither crashes nor
// builds a message of its size: the message quotes a short excerpt.
TEST_P(HostileOverrides, AreRefusedWithAShortMessage) {
    const std::string text = GetParam().text();
    const auto problem = Tuning::overrideProblem(kShipped, text);
    ASSERT_TRUE(problem.has_value());
    EXPECT_LT(problem->size(), 1500u) << problem->substr(0, 300);
    try {
        (void)Tuning::fromTexts(kShipped, text);
    } catch (const std::exception& e) {
        EXPECT_LT(std::string(e.what()).size(), 300u);
    }
}

std::string nested(int depth) { return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']'); }

const HostileOverride kHostileOverrides[] = {
    {"deepEverywhere", [] { return nested(100000); }},
    {"deepWrongKind", [] { return R"({"homescript":{"howMinutesPer1Hunger":)" + nested(100000) + "}}"; }},
    {"deepJustPastTheBound", [] { return R"({"homescript":{"howMinutesPer1Hunger":)" + nested(40) + "}}"; }},
    {"longWrongKind",
     [] { return R"({"homescript":{"howMinutesPer1Hunger":")" + std::string(1 << 20, 'x') + "\"}}"; }},
    {"longUnknownComponent", [] { return "{\"" + std::string(1 << 20, 'c') + "\":{}}"; }},
    {"longUnknownField", [] { return R"({"homescript":{")" + std::string(1 << 20, 'f') + "\":1}}"; }},
    {"longBrokenText", [] { return "{\"homescript\":\"" + std::string(1 << 20, 'x'); }},
};
INSTANTIATE_TEST_SUITE_P(Tuning, HostileOverrides, ::testing::ValuesIn(kHostileOverrides),
                         testing::caseName<HostileOverride>);

}  // namespace
}  // namespace pimbo
