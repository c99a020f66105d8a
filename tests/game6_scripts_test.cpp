// Game 6 played through the real program, headless with seed 1, as tests/scripts/game6_keepplay.pimbo
// plays it: groups popped on the dealt board, a single head that costs time, the clock run out, the
// keep-playing advertisement, the second stop and the end panel. What the script prints is checked
// in order, then the save files it leaves.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/script_story.h"

namespace pimbo {
namespace {

// The frame's log lines as game 6 writes them, what the script prints (labels, shown-checks, head
// colours) and any new deal; loading, saving and the scans' counts left out.
std::vector<std::string> story(const std::vector<std::string>& lines) {
    static const std::set<std::string> frame{"keepplay", "skiptoendgame", "timerdan girdi la",
                                             " second chance den girdi", "ife girdi", "true", "false"};
    static const std::regex printed(
        R"(\d+|[0-9A-F]{8}|score: \d+|highscore: \d+|\+\d+|game6 \d+ xp kazanıldı|New Layout)");
    std::vector<std::string> kept;
    for (const auto& l : lines)
        if (frame.count(l) || std::regex_match(l, printed)) kept.push_back(l);
    return kept;
}

TEST(Game6Scripts, PopsGroupsKeepsPlayingAndReachesTheEnd) {
    testing::TempDir dir;
    const testing::ScriptRun r = testing::runScript("game6_keepplay.pimbo", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> expected{
        "true",  // the start panel
        "true",  // the in-game panel after the first touch
        "0",     // which popped nothing
        "3",     // a vertical three
        "13",    // five and five more
        "22",    // three groups of three
        "C77DB5FF", "C77DB5FF",  // the single head is still there after its press
        "22",                    // and scored nothing
        "true",                  // the second-chance panel, once the clock has run out
        "keepplay",
        "false",  // the advertisement watched: the panel is gone
        "true",   // and play goes on
        "1",      // on the board as it was
        "timerdan girdi la",  // the first window runs out behind the play
        " second chance den girdi", "ife girdi", "game6 10 xp kazanıldı",
        "false",  // no second-chance panel
        "true",   // the end panel
        "true",   // its picture, after the panel's animation
        "score: 22", "highscore: 22",
        "+4",  // 22 div 20 = 1; at level 1, 1.1 rounds to 1; doubled 2; a new high score: 4
    };
    const auto got = story(r.lines);
    EXPECT_EQ(got, expected) << "got:\n" << testing::joined(got);

    EXPECT_EQ(r.file("highscores.json")["game6highscore"], 22);
    EXPECT_EQ(r.file("infos.json")["moneyinfo"], 64);
    EXPECT_EQ(r.file("infos.json")["xpinfo"], 10);
    EXPECT_EQ(r.file("infos.json")["energyinfo"], 95);
    EXPECT_EQ(r.file("preferences.json")["gamesplayed"], 1);
}

}  // namespace
}  // namespace pimbo
