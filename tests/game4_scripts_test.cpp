// Game 4 through the real program, headless with seed 1, as tests/scripts/game4_run.pimbo plays
// it: layouts solved by tapping heads, the clock run out, the second chance taken, the end panel.
// What it prints is checked line by line, then the save files it leaves.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "support/run_pimbo.h"
#include "support/temp_dir.h"

namespace pimbo {
namespace {

using nlohmann::json;

// The game's own lines and what the script prints; loading and saving chatter is left out.
std::vector<std::string> story(const std::vector<std::string>& lines) {
    static const std::regex kept(
        R"(going next layout|[\d.]+time added|keepplay|timerdan girdi la| second chance den girdi|ife girdi|)"
        R"(game4 \d+ xp kazanıldı|true|false|\d+|score: \d+|highscore: \d+|\+\d+)");
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (std::regex_match(l, kept)) out.push_back(l);
    return out;
}

TEST(Game4Scripts, SolvesLayoutsByTappingKeepsPlayingOnceAndEnds) {
    testing::TempDir dir;
    const auto save = dir.path() / "save";
    testing::PimboRun run = testing::runPimbo(testing::testScript("game4_run.pimbo"), save, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> expected{
        "true",  // the start panel
        // three layouts: 9, 8 and 6 heads
        "going next layout", "0.9time added", "going next layout", "0.8time added", "going next layout",
        "0.6time added", "23",
        "true",  // the second-chance panel, once the clock has run out
        "keepplay",
        "false", "true",  // the advertisement watched: the panel gone, play on
        "going next layout", "1time added", "33",
        // the first window runs out behind the play; the second stop ends the game
        "timerdan girdi la", " second chance den girdi", "ife girdi", "game4 10 xp kazanıldı",
        "false", "true",  // no second-chance panel, the end panel
        // 33 heads: 1 × 1.1 → 1, doubled 2, 4 with the new high score
        "score: 33", "highscore: 33", "+4"};
    std::string got;
    for (const auto& l : story(run.lines())) got += "[" + l + "] ";
    std::string want;
    for (const auto& l : expected) want += "[" + l + "] ";
    EXPECT_EQ(got, want);

    auto file = [&](const char* name) {
        std::ifstream in(save / name);
        return in ? json::parse(in) : json();
    };
    EXPECT_EQ(file("highscores.json")["game4highscore"], 33);
    EXPECT_EQ(file("infos.json")["energyinfo"], 95);
    EXPECT_EQ(file("infos.json")["xpinfo"], 10);
    EXPECT_EQ(file("infos.json")["moneyinfo"], 60 + 4);
    EXPECT_EQ(file("preferences.json")["gamesplayed"], 1);
}

}  // namespace
}  // namespace pimbo
