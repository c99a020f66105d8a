// The automation scenarios of tests/scripts/ run through the real program, headless with seed 1:
// game 1 along each way to its end panel, and one typical run from the home scene through the hub
// and back. What the scripts print (the game's log, labels, shown-checks) is checked line by line,
// then the save files they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/script_story.h"

namespace pimbo {
namespace {

using testing::expectStory;
using testing::runScript;
using testing::ScriptRun;

TEST(Game1Scripts, NoSecondChanceTaken) {
    testing::TempDir dir;
    ScriptRun r = runScript("game1_skip.pimbo", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    auto n = expectStory(r, {
                                "true",  // the start panel
                                "touch",
                                "#",     // the score after 4 s
                                "true",  // the second-chance panel, once the clock has run out
                                "true",  // its keep-playing button
                                "skiptoendgame", "ife girdi", "game1 10 xp kazanıldı",
                                "false",  // the second-chance panel
                                "true",   // the end panel
                                "true",   // its picture, after the panel's animation
                                "score: #", "highscore: #", "+#",
                                // the window runs out behind the end panel
                                "timerdan girdi la", "skiptoendgame",
                            });
    ASSERT_EQ(n.size(), 4u);
    EXPECT_GT(n[1], 0);
    EXPECT_EQ(n[1], n[2]) << "a first run's score is its high score";
    EXPECT_EQ(r.file("highscores.json")["game1highscore"], n[1]);
    EXPECT_EQ(r.file("infos.json")["energyinfo"], 95);
    EXPECT_EQ(r.file("infos.json")["xpinfo"], 10);
    EXPECT_EQ(r.file("infos.json")["moneyinfo"], 60 + n[3]);
    EXPECT_EQ(r.file("preferences.json")["gamesplayed"], 1);
}

TEST(Game1Scripts, ASecondStopAfterKeepingPlaying) {
    testing::TempDir dir;
    ScriptRun r = runScript("game1_keepplay.pimbo", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    auto n = expectStory(r, {
                                "touch",
                                "true",  // the second-chance panel
                                "keepplay",
                                "false",  // the advertisement watched: the panel is gone
                                "true",   // and play goes on
                                // the first countdown runs out behind the play and does nothing
                                "timerdan girdi la",
                                // the second stop: straight to the end
                                " second chance den  girdi", "ife girdi", "game1 10 xp kazanıldı",
                                "false",  // no second-chance panel
                                "true",   // the end panel
                                "score: #", "+#",
                                // nothing won: no offer to double it
                                "false", "false",
                            });
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[1], 0) << "the pet stood where the bombs fall";
    EXPECT_EQ(r.file("highscores.json")["game1highscore"], n[0]);
    EXPECT_EQ(r.file("infos.json")["moneyinfo"], 60);
    EXPECT_EQ(r.file("infos.json")["energyinfo"], 95);
    EXPECT_EQ(r.file("preferences.json")["gamesplayed"], 1);
}

TEST(Game1Scripts, AnAdThatBringsNothing) {
    testing::TempDir dir;
    ScriptRun r = runScript("game1_noreward.pimbo", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    auto n = expectStory(r, {
                                "touch",
                                "true",  // the second-chance panel
                                "keepplay",
                                "true",   // closed early: the panel is back
                                "false",  // without its keep-playing button
                                "true",   // skip is still there
                                // the countdown runs again and ends the game
                                "timerdan girdi la", "skiptoendgame", "ife girdi", "game1 10 xp kazanıldı",
                                "false",  // the second-chance panel
                                "true",   // the end panel
                                "true",   // its picture: the end panel's animation ran
                                "+#",
                            });
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(r.file("infos.json")["moneyinfo"], 60 + n[0]);
    EXPECT_EQ(r.file("preferences.json")["gamesplayed"], 1);
}

TEST(HubScripts, ATypicalRunFromHomeThroughTheHubAndBack) {
    testing::TempDir dir;
    ScriptRun r = runScript("hub_typical_run.pimbo", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    auto n = expectStory(r, {
                                "highscore: #",  // the hub's label of game 1, before
                                "true",          // game 1's start panel
                                "touch",
                                "true",  // the second-chance panel
                                "keepplay",
                                "true",  // play goes on after the advertisement
                                "timerdan girdi la", " second chance den  girdi", "ife girdi",
                                "game1 10 xp kazanıldı",
                                "true",  // the end panel
                                "score: #", "highscore: #", "+#",
                                "highscore: #",  // the hub's label of game 1, after
                                "true",          // home again: its navigation bar
                            });
    ASSERT_EQ(n.size(), 5u);
    EXPECT_EQ(n[0], 0);
    EXPECT_GT(n[1], 0);
    EXPECT_EQ(n[2], n[1]);
    EXPECT_EQ(n[4], n[1]) << "the hub shows the new high score";
    EXPECT_EQ(r.file("highscores.json")["game1highscore"], n[1]);
    EXPECT_EQ(r.file("infos.json")["energyinfo"], 95);
    EXPECT_EQ(r.file("infos.json")["xpinfo"], 10);
    EXPECT_EQ(r.file("infos.json")["moneyinfo"], 60 + n[3]);
    EXPECT_EQ(r.file("preferences.json")["gamesplayed"], 1);
    const auto& lines = r.lines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "customizations loaded"), lines.end())
        << "game 1's pet wears the saved look";
}

}  // namespace
}  // namespace pimbo
