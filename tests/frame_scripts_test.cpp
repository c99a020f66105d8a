// The mini-game frame played through the real program from its automation script, headless with
// seed 1: the start panel's way back, and a player looking away from the second-chance panel and
// from the countdown to play again. What the script prints is checked in order, then the save
// files: the visit that was left cost nothing.
#include <gtest/gtest.h>

#include "support/script_story.h"

namespace pimbo {
namespace {

using testing::expectStory;
using testing::runScript;
using testing::ScriptRun;

TEST(FrameScripts, BackFromTheStartPanelThenLookingAwayCostsNoChance) {
    testing::TempDir dir;
    ScriptRun r = runScript("frame_back_and_away.pimbo", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    auto n = expectStory(r, {
                                "true",  // the start panel's way back
                                "true",  // Escape took the player to the hub
                                "true",  // the second visit: the pet is down, the second chance offered
                                "true",  // still offered after half a minute away
                                "false", // and no end panel behind it
                                "keepplay",
                                "true",  // the countdown to play again
                                "#",     // where it stood when the player looked away
                                "true",  // back: it waits behind the pause panel
                                "#",     // at the same count
                                "#",     // Continue: it goes on from there
                                "timerdan girdi la",  // the old window runs out unseen and does nothing
                                "false", // the countdown is over
                                "true",  // play resumed
                                "false", // no end
                            });
    ASSERT_EQ(n.size(), 3u);
    EXPECT_GE(n[0], 1);
    EXPECT_LE(n[0], 2);
    EXPECT_EQ(n[1], n[0]) << "the count held while the window was away";
    EXPECT_EQ(n[2], n[0]);
    EXPECT_EQ(r.file("infos.json")["energyinfo"], 95) << "only the visit that was played cost energy";
    EXPECT_EQ(r.file("preferences.json").value("gamesplayed", 0), 0);
}

}  // namespace
}  // namespace pimbo
