// Game 5's automation scenarios of tests/scripts/, run through the real program, headless with
// seed 1: from the hub's tile through a climb, each kind of hazard, keep playing and the end
// panel. What the scripts print is checked line by line, then the save files they leave.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/script_story.h"

namespace pimbo {
namespace {

using testing::expectStory;
using testing::runScript;
using testing::ScriptRun;

// Game 5's story: its log lines and what the scripts print; the jump counts and loading chatter
// are left out.
const testing::StoryLines& game5Story() {
    static const testing::StoryLines lines{{"CREATED", "GAMEOVER", "dedbutwait", "destoyedby destroer", "keepplay",
                                            "skiptoendgame", "timerdan girdi la", " second chance den  girdi",
                                            "true", "false"},
                                           std::regex(R"(score: \d+|highscore: \d+|\+\d+|game5 \d+ xp kazanıldı)")};
    return lines;
}

TEST(Game5Scripts, ClimbFallKeepPlayingClimbAgainAndEnd) {
    testing::TempDir dir;
    ScriptRun r = runScript("game5_climb.pimbo", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    auto n = expectStory(r, {
                                "CREATED",
                                "true",  // the start panel, loaded by the hub's tile
                                // five jumps, the last onto a fragile branch: it breaks
                                "destoyedby destroer",
                                "true",  // the second-chance panel
                                "keepplay",
                                "CREATED",  // the new wave
                                "true",     // its countdown
                                "timerdan girdi la",  // the window runs out behind it, doing nothing
                                "false",              // play again
                                "GAMEOVER",           // an empty side
                                "destoyedby destroer",
                                " second chance den  girdi", "skiptoendgame", "game5 10 xp kazanıldı",
                                "dedbutwait",
                                "false",  // no second-chance panel
                                "true",   // the end panel
                                "score: #", "highscore: #", "+#",
                            }, game5Story());
    ASSERT_EQ(n.size(), 3u);
    EXPECT_GT(n[0], 50) << "both climbs scored";
    EXPECT_EQ(n[1], n[0]) << "a first run's score is its high score";
    // Level 1, base score ÷ 50: × 1.1, rounded, doubled, doubled again for the high score.
    const int base = n[0] / 50;
    EXPECT_EQ(n[2], std::max(2 * static_cast<int>(std::nearbyint(1.1f * static_cast<float>(base))), 1) * 2);
    EXPECT_EQ(r.file("highscores.json")["game5highscore"], n[0]);
    EXPECT_EQ(r.file("infos.json")["energyinfo"], 95);
    EXPECT_EQ(r.file("infos.json")["xpinfo"], 10);
    EXPECT_EQ(r.file("infos.json")["moneyinfo"], 60 + n[2]);
    EXPECT_EQ(r.file("preferences.json")["gamesplayed"], 1);
}

TEST(Game5Scripts, ABombThrowsThePetOffAndANothingRunPaysOneCoin) {
    testing::TempDir dir;
    ScriptRun r = runScript("game5_bomb.pimbo", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    expectStory(r, {
                       "CREATED",
                       "dedbutwait",  // a second after the blast
                       "true",        // the second-chance panel
                       "skiptoendgame", "game5 10 xp kazanıldı",
                       "true",  // the end panel
                       "score: 0", "+1",
                   }, game5Story());
    EXPECT_EQ(r.file("highscores.json")["game5highscore"], 0);
    EXPECT_EQ(r.file("infos.json")["moneyinfo"], 61);
    EXPECT_EQ(r.file("infos.json")["energyinfo"], 95);
    EXPECT_EQ(r.file("preferences.json")["gamesplayed"], 1);
}

}  // namespace
}  // namespace pimbo
