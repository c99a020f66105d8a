// Game 2's automation scenarios, run through the real program headless with seed 1: a player's taps
// fly the pet through the gaps along each way to the end panel (from the hub's second tile without
// a second chance; keeping playing and a second knock-out, with double money; a keep-playing
// advertisement that brings nothing). What the scripts print is checked line by line, then the save
// files they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "support/script_story.h"

namespace pimbo {
namespace {

using testing::expectStory;
using testing::runScript;
using testing::ScriptRun;

// Coins for a first run's score at level 1: the score × 1.1 to the nearest, doubled, doubled again
// as a first run's score is its high score.
int firstRunCoins(int score) { return 4 * static_cast<int>(std::nearbyint(1.1f * static_cast<float>(score))); }

TEST(Game2Scripts, FromTheHubWithoutASecondChance) {
    testing::TempDir dir;
    ScriptRun r = runScript("game2_skip.pimbo", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    auto n = expectStory(r, {
                                "highscore: 0",  // the hub's label of game 2, before
                                "true",          // game 2's start panel
                                "#",             // the score when the pet is knocked out
                                "true",          // the second-chance panel
                                "skiptoendgame", "game2 10 xp kazanıldı",
                                "false",  // the second-chance panel
                                "true",   // the end panel
                                "true",   // its picture, after the panel's animation
                                "score: #", "highscore: #", "+#",
                                // the window runs out behind the end panel: nothing more
                                "timerdan girdi la",
                                "highscore: #",  // the hub's label of game 2, after
                            });
    ASSERT_EQ(n.size(), 5u);
    EXPECT_GE(n[0], 3) << "the taps fly the pet through three gaps";
    EXPECT_EQ(n[1], n[0]);
    EXPECT_EQ(n[2], n[0]) << "a first run's score is its high score";
    EXPECT_EQ(n[3], firstRunCoins(n[0]));
    EXPECT_EQ(n[4], n[0]) << "the hub shows the new high score";
    EXPECT_EQ(r.file("highscores.json")["game2highscore"], n[0]);
    EXPECT_EQ(r.file("infos.json")["energyinfo"], 95);
    EXPECT_EQ(r.file("infos.json")["xpinfo"], 10);
    EXPECT_EQ(r.file("infos.json")["moneyinfo"], 60 + n[3]);
    EXPECT_EQ(r.file("preferences.json")["gamesplayed"], 1);
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "customizations loaded"), r.lines.end())
        << "the pet wears the saved look";
}

TEST(Game2Scripts, KeepPlayingThenASecondKnockOutAndDoubleMoney) {
    testing::TempDir dir;
    ScriptRun r = runScript("game2_keepplay.pimbo", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    auto n = expectStory(r, {
                                "#",     // the score at the first knock-out
                                "true",  // the second-chance panel
                                "keepplay",
                                "false",  // the advertisement watched: the panel is gone
                                "true",   // the starting-again panel
                                "3",      // counting down
                                // the window runs out during the countdown and does nothing
                                "timerdan girdi la",
                                "false",  // the countdown is over
                                // the second knock-out: straight to the end
                                " second chance den  girdi", "skiptoendgame", "game2 10 xp kazanıldı",
                                "false",  // no second-chance panel
                                "true",   // the end panel
                                "score: #", "+#",
                                "false",  // the double-money button, after its advertisement
                                "+#",
                            });
    ASSERT_EQ(n.size(), 4u);
    EXPECT_GE(n[0], 1);
    EXPECT_GT(n[1], n[0]) << "the score goes on from where it was after starting again";
    EXPECT_EQ(n[2], firstRunCoins(n[1]));
    EXPECT_EQ(n[3], 2 * n[2]) << "the coin label shows the coins twice";
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "-1 -2"), r.lines.end()) << "the pet put back at (-1, -2)";
    EXPECT_EQ(r.file("highscores.json")["game2highscore"], n[1]);
    EXPECT_EQ(r.file("infos.json")["moneyinfo"], 60 + 2 * n[2]);
    EXPECT_EQ(r.file("infos.json")["energyinfo"], 95);
    EXPECT_EQ(r.file("preferences.json")["gamesplayed"], 1);
}

TEST(Game2Scripts, AKeepPlayingAdThatBringsNothing) {
    testing::TempDir dir;
    ScriptRun r = runScript("game2_noreward.pimbo", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    auto n = expectStory(r, {
                                "true",  // the second-chance panel
                                "keepplay",
                                "true",   // closed early: the panel is back
                                "false",  // without its keep-playing button
                                "true",   // skip is still there
                                // the window runs again and ends the game
                                "timerdan girdi la", "skiptoendgame", "game2 10 xp kazanıldı",
                                "false",  // the second-chance panel
                                "true",   // the end panel
                                "true",   // its picture: the end panel's animation ran
                                "+#",
                            });
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(r.file("infos.json")["moneyinfo"], 60 + n[0]);
    EXPECT_GT(r.file("highscores.json")["game2highscore"].get<int>(), 0);
    EXPECT_EQ(r.file("preferences.json")["gamesplayed"], 1);
}

}  // namespace
}  // namespace pimbo
