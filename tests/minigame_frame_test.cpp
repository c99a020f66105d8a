// The mini-game frame around the play, run over a game of each kind (game 1, timed, in its real
// scene; a tiny knock-out game) and over game 2, a knock-out game in its real scene: the first
// touch and the energy it costs, pause, the one second chance per visit and its three ways out
// (keep playing, skip, an advertisement that brings nothing), the end with its coins, experience,
// high score and "gamesplayed", double money and play again; then what is the timed kind's alone
// (the clock bar and the tick-tock) and the knock-out kind's alone (the starting-again countdown).
// Advertisements come from the real placement on the house advertising service.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "data/datas.h"
#include "data/preference_keys.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/sprites.h"
#include "engine/ui.h"
#include "games/minigame.h"
#include "services/house_ads.h"
#include "support/minigame_visit.h"
#include "support/table_cases.h"

namespace pimbo {
namespace {

using games::GameKind;
using services::HouseAds;
using testing::MiniGameScene;
using testing::MiniGameVisit;
using testing::PrintTo;

// One step at sixty frames a second. Most timing tolerances below are given in frames, since an
// event can only be seen on the frame after it falls due.
constexpr float kFrame = 1.0f / 60;

class MiniGameFrame : public ::testing::TestWithParam<MiniGameScene> {
protected:
    // The tests share one body for both kinds of game and branch on this only where the kinds
    // really differ.
    bool timed() const { return GetParam().kind == GameKind::Timed; }
};

// ---- The first touch and the energy ----

TEST_P(MiniGameFrame, WaitsForTheFirstTouchWithTimeStandingStill) {
    MiniGameVisit v(GetParam());
    const auto& ui = v.game.ui;
    EXPECT_TRUE(v.shown(ui.startPanel));
    EXPECT_FALSE(v.shown(ui.inGamePanel));
    EXPECT_FALSE(v.shown("pausebutton"));
    EXPECT_FALSE(v.shown(ui.score));
    EXPECT_FALSE(v.shown(ui.endPanel));
    EXPECT_FALSE(v.shown("secondchancepanel"));
    EXPECT_FALSE(v.shown("startingagainpanel"));
    EXPECT_EQ(v.scale(), 0.0f);
    EXPECT_TRUE(v.t.screenSleep.neverSleep());
    if (timed()) {
        // The clock may lose a frame before scaled time is stopped, so it is compared with a frame
        // and a half to spare.
        EXPECT_NEAR(v.g->time, v.g->timertime, 1.5f * kFrame);
    }
    // Both clocks are noted before three seconds of waiting and must be exactly equal afterwards;
    // no tolerance is given because nothing may move at all.
    const double scaled = v.now();
    const float clock = v.g->time;
    v.t.seconds(3);
    EXPECT_EQ(v.now(), scaled) << "scaled time stands still before the first touch";
    EXPECT_EQ(v.g->time, clock);
    EXPECT_FALSE(v.placement->rewardedAdKeepPlay) << "the advertisements are asked for on scaled time too";

    v.start();
    EXPECT_EQ(v.logged("touch"), v.game.logsTouchAndPause ? 1 : 0);
    EXPECT_FALSE(v.shown(ui.startPanel));
    // A scene may have no in-game panel, in which case its name is empty and there is nothing to
    // look up.
    if (!ui.inGamePanel.empty()) {
        EXPECT_TRUE(v.shown(ui.inGamePanel));
    }
    EXPECT_TRUE(v.shown("pausebutton"));
    EXPECT_TRUE(v.shown(ui.score));
    EXPECT_EQ(v.scale(), 1.0f);
    EXPECT_EQ(v.played("buttonSound", "soundeffectSRC1"), 1);
    EXPECT_EQ(v.played(v.game.musicClip, v.game.musicSource), 1);
    v.t.seconds(2);
    EXPECT_GT(v.now(), scaled + 1.9);
    if (timed()) {
        EXPECT_LT(v.g->time, v.g->timertime - 1.5f);
    }
    // Two seconds of running time are enough for both rewarded advertisements to be ready, whereas
    // the three seconds of waiting above brought none.
    EXPECT_TRUE(v.placement->rewardedAdKeepPlay);
    EXPECT_TRUE(v.placement->rewardedAdDoubleMoney);

    // A second touch goes through the same path; the unchanged sound count shows that it isn't
    // taken for another start.
    v.start();
    EXPECT_EQ(v.played("buttonSound"), 1) << "only the first touch counts";
    EXPECT_LE(v.logged("touch"), 1);
}

struct EnergyCase {
    const char* what;
    int before, after;
};
class MiniGameEnergy : public ::testing::TestWithParam<std::tuple<MiniGameScene, EnergyCase>> {};

TEST_P(MiniGameEnergy, FiveAreTakenOneSecondAfterTheFirstTouchNeverBelowZero) {
    const auto& [game, c] = GetParam();
    MiniGameVisit v(game);
    // Written straight into the keeper's record, so the case starts from an exact amount without
    // any spending or saving beforehand.
    v.keeper->infos.energyinfo = c.before;
    v.t.seconds(4);  // waiting costs nothing
    EXPECT_EQ(v.keeper->infos.energyinfo, c.before);

    v.start();
    // The two waits put the charge between 0.9 and 1.1 seconds after the touch.
    v.t.seconds(0.9);
    EXPECT_EQ(v.keeper->infos.energyinfo, c.before) << "not before a second of play";
    v.t.seconds(0.2);
    EXPECT_EQ(v.keeper->infos.energyinfo, c.after);
    // The file is read as well as the memory, since energy taken but not saved would come back at
    // the next load.
    EXPECT_EQ(v.file("/infos.json")["energyinfo"], c.after) << "written at once";
    v.t.seconds(3);
    EXPECT_EQ(v.keeper->infos.energyinfo, c.after) << "taken once";
}

// Each frame scene is run with each amount. 100 becomes 95 and 5 becomes exactly 0, while 3 stops
// at 0 and doesn't go to −2.
INSTANTIATE_TEST_SUITE_P(Frame, MiniGameEnergy,
                         ::testing::Combine(::testing::ValuesIn(testing::frameScenes()),
                                            ::testing::Values(EnergyCase{"from100", 100, 95}, EnergyCase{"from5", 5, 0},
                                                              EnergyCase{"from3", 3, 0})),
                         testing::CrossedCaseName{});

TEST_P(MiniGameFrame, LeavingBeforeTheFirstTouchCostsNothing) {
    MiniGameVisit v(GetParam());
    v.t.seconds(3);
    v.g->mainMenu();
    // The scene change needs frames to take effect, and the assertion after it guards the lookups
    // that follow.
    v.t.frames(2);
    ASSERT_EQ(v.t.engine().activeScene()->name(), "gamesscene");
    v.t.seconds(3);
    EXPECT_EQ(v.file("/infos.json")["energyinfo"], 100);
    // The data keeper is looked up in the scene that is now active, because the visit's own
    // pointer was taken in the mini-game scene that has just been left.
    EXPECT_EQ(data::datas::of(*v.t.engine().activeScene())->infos.energyinfo, 100);
    EXPECT_EQ(v.t.preferences.getInt(data::kGamesPlayedKey), 0);  // no game was finished (the hub's review prompt starts the count at 0)
    // The mini-game held scaled time at 0 while waiting, so leaving has to set it running again or
    // the next scene would stand still.
    EXPECT_EQ(v.scale(), 1.0f);
}

// The start panel's way back, pressed or by Escape: the hub, and the visit cost nothing and never
// began (no first touch, no music).
TEST_P(MiniGameFrame, TheStartPanelsBackButtonAndEscapeLeaveForTheHubAtNoCost) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Escape" : "the back button");
        MiniGameVisit v(GetParam());
        v.t.seconds(1);
        ASSERT_TRUE(v.shown("startbackbutton"));
        if (byKey) {
            v.t.engine().input().keyDown(engine::Key::Escape);
            v.t.frames(1);
        } else {
            v.press("startbackbutton");
        }
        v.t.frames(2);  // (the scene, and its controller with it, is gone: what it did is in the log)
        ASSERT_EQ(v.t.engine().activeScene()->name(), "gamesscene");
        v.t.seconds(2);
        EXPECT_EQ(v.file("/infos.json")["energyinfo"], 100);
        EXPECT_EQ(v.played(v.game.musicClip), 0);
        EXPECT_EQ(v.played("buttonSound", "soundeffectSRC1"), 0) << "the press that left was no first touch";
        EXPECT_EQ(v.t.preferences.getInt(data::kGamesPlayedKey), 0);
    }
    MiniGameVisit v(GetParam());
    v.start();
    EXPECT_FALSE(v.shown("startbackbutton")) << "it goes with the start panel";
}

// Under the start and the end panel the game's own quiet loop plays; the game's music in between.
TEST_P(MiniGameFrame, ItsQuietLoopPlaysUnderTheStartAndEndPanelsOnly) {
    MiniGameVisit v(GetParam());
    const std::string loop = "game" + std::to_string(v.g->rules().number) + "PanelMusic";
    ASSERT_NE(v.g->panelmusic, nullptr);
    EXPECT_EQ(v.played(loop, "panelmusic"), 1);
    EXPECT_TRUE(v.g->panelmusic->isPlaying());
    v.start();
    EXPECT_FALSE(v.g->panelmusic->isPlaying());
    EXPECT_EQ(v.played(v.game.musicClip, v.game.musicSource), 1);
    v.stop();
    v.press("skipbutton");
    EXPECT_EQ(v.played(loop, "panelmusic"), 2);
    EXPECT_TRUE(v.g->panelmusic->isPlaying());
}

TEST_P(MiniGameFrame, PauseStopsScaledTimeAndTheMusic) {
    MiniGameVisit v(GetParam());
    const int logs = v.game.logsTouchAndPause ? 1 : 0;
    // Counts the events of one action on the game's music source only, so sounds on other sources
    // don't disturb the result. Each comparison adds 0 or 1.
    auto musicDid = [&](const std::string& action) {
        int n = 0;
        for (const auto& e : v.t.audio.events()) n += e.action == action && e.source == v.game.musicSource;
        return n;
    };
    v.start();
    v.t.seconds(1);
    v.press("pausebutton");
    EXPECT_TRUE(v.g->paused);
    EXPECT_TRUE(v.shown("pausepanel"));
    EXPECT_EQ(v.logged("pause game"), logs);
    EXPECT_EQ(v.scale(), 0.0f);
    EXPECT_EQ(musicDid("pause"), 1);
    const float clock = v.g->time;
    const double scaled = v.now();
    // The pause falls close to the one-second mark at which energy is taken. Whichever side it
    // landed on, the amount read here must not change while paused.
    const int energy = v.keeper->infos.energyinfo;
    v.t.seconds(5);
    EXPECT_EQ(v.g->time, clock);
    EXPECT_EQ(v.now(), scaled);
    EXPECT_EQ(v.keeper->infos.energyinfo, energy);

    v.press("continueButton");
    EXPECT_FALSE(v.g->paused);
    EXPECT_FALSE(v.shown("pausepanel"));
    // Continuing logs the same line as pausing, so a game that logs has two by now and a game that
    // doesn't still has none.
    EXPECT_EQ(v.logged("pause game"), 2 * logs);
    EXPECT_EQ(musicDid("resume"), 1);
    v.t.seconds(1);
    EXPECT_GT(v.now(), scaled + 0.9);
    if (timed()) {
        EXPECT_LT(v.g->time, clock - 0.9f);
    }
}

// ---- The second chance ----

TEST_P(MiniGameFrame, AStoppedRunOffersTheSecondChance) {
    MiniGameVisit v(GetParam());
    v.start();
    // From here the frame itself has to notice that the run has stopped; the test presses nothing
    // before the panel is up.
    v.stop();
    EXPECT_FALSE(v.g->gameison);
    EXPECT_TRUE(v.shown("secondchancepanel"));
    EXPECT_TRUE(v.shown("keepplaybutton"));
    EXPECT_TRUE(v.shown("skipbutton"));
    // Game 5 leaves its in-game panel (its jump buttons) up behind the panel.
    EXPECT_EQ(v.shown(v.game.ui.inGamePanel), !v.game.ui.inGamePanel.empty() && !v.g->rules().secondChanceHidesInGamePanel);
    EXPECT_FALSE(v.shown("pausebutton"));
    EXPECT_FALSE(v.shown(v.game.ui.score));
    EXPECT_FALSE(v.shown(v.game.ui.endPanel));
    EXPECT_EQ(v.played("loseSound", v.game.loseSource), 1);
    v.t.seconds(2);
    EXPECT_EQ(v.played("loseSound"), 1) << "offered once however long the run stays stopped";
    // Two seconds are about 120 frames, so a value above 100 shows that this counter goes on
    // rising while the run stays stopped, and yet the sound and the offer came only once.
    EXPECT_GT(v.g->secondchance, 100);
    // The window lasts five seconds: two are gone, three are left, and the bar's width is the
    // share left, 3 / 5 = 0.6.
    EXPECT_NEAR(v.g->secondchancetime, 3.0f, 0.05f);
    EXPECT_NEAR(v.t.engine().find("secondchancetimerbar")->transform.scale.x, 0.6f, 0.01f);
    EXPECT_FALSE(v.shown(v.game.ui.endPanel));
}

TEST_P(MiniGameFrame, KeepPlayingIsUsedOnceTheSecondStopEndsAtOnce) {
    MiniGameVisit v(GetParam());
    const auto& ui = v.game.ui;
    v.start();
    // The advertisement has to be ready before the stop, otherwise pressing keep playing would
    // lead to the no-reward path tested further down.
    v.loadAds();
    v.stop();
    v.t.seconds(1);
    v.press("keepplaybutton");
    EXPECT_EQ(v.logged("keepplay"), 1);
    EXPECT_TRUE(v.g->paused);
    EXPECT_EQ(v.scale(), 0.0f);
    EXPECT_TRUE(v.ads->showing());
    EXPECT_FALSE(v.placement->rewardedAdKeepPlay) << "the visit's keep-playing advertisement is used";
    EXPECT_TRUE(v.shown("secondchancepanel")) << "up while the advertisement plays";
    // Taken while the advertisement is up and compared after it closes, which shows that the
    // window is frozen and not started afresh.
    const float left = v.g->secondchancetime;
    v.press("skipbutton");
    EXPECT_EQ(v.logged("skiptoendgame"), 0) << "the advertisement covers the panel and takes its presses";

    v.watchAd();
    EXPECT_NEAR(v.g->secondchancetime, left, 1.5f * kFrame) << "the window stood still while the advertisement played";
    EXPECT_FALSE(v.g->paused);
    EXPECT_EQ(v.scale(), 1.0f);
    EXPECT_FALSE(v.shown("secondchancepanel"));
    // Here the kinds part. A timed game is back in play at once with its clock set to
    // keepPlayClock, while a knock-out game first counts down and stays stopped until that is
    // over.
    if (timed()) {
        EXPECT_TRUE(v.g->gameison);
        EXPECT_NEAR(v.g->time, v.game.keepPlayClock, 0.05f);
        EXPECT_EQ(v.g->secondchance, 0);
        EXPECT_TRUE(v.shown(ui.inGamePanel));
    } else {
        EXPECT_FALSE(v.g->gameison) << "not before the starting-again countdown";
        EXPECT_TRUE(v.shown("startingagainpanel"));
        // The countdown takes 3.25 seconds, so this wait ends just after it.
        v.t.seconds(3.3);
        EXPECT_TRUE(v.g->gameison);
        EXPECT_FALSE(v.shown("startingagainpanel"));
    }
    EXPECT_TRUE(v.shown("pausebutton"));
    EXPECT_TRUE(v.shown(ui.score));

    // The window runs out behind the play and changes nothing.
    v.t.seconds(5);
    // The log line marks the window running out. About four of its five seconds were left when the
    // advertisement was pressed, so the wait above outlasts it, and the play going on behind it
    // must not be ended.
    EXPECT_EQ(v.logged("timerdan girdi la"), 1);
    EXPECT_EQ(v.logged("skiptoendgame"), 0);
    EXPECT_FALSE(v.shown(ui.endPanel));
    EXPECT_TRUE(v.g->gameison);

    // The one chance of the visit is spent, so this stop has to lead to the end panel without a
    // press and without the second chance panel coming up.
    v.stop();
    EXPECT_EQ(v.logged(v.game.secondChanceLog), 1);
    EXPECT_TRUE(v.shown(ui.endPanel));
    EXPECT_FALSE(v.shown("secondchancepanel"));
    EXPECT_FALSE(v.shown("startingagainpanel"));
    EXPECT_EQ(v.played("loseSound"), 1) << "no second lose sound";
    EXPECT_EQ(v.gamesPlayed(), 1);
    // Gives the end time to repeat itself if it were going to; the experience line and the games
    // count must still stand at one.
    v.t.seconds(3);
    EXPECT_EQ(v.logged(v.game.scene + " 10 xp kazanıldı"), 1);
    EXPECT_EQ(v.gamesPlayed(), 1);
    EXPECT_EQ(v.logged("keepplay"), 1);
    if (timed()) {
        EXPECT_EQ(v.g->endgame, 1);
    } else {
        // In a knock-out game the direct end is logged as a skip although no button was pressed.
        EXPECT_EQ(v.logged("skiptoendgame"), 1);
        EXPECT_EQ(v.g->secondchance, 1) << "the end stops the stop detection";
    }
}

TEST_P(MiniGameFrame, SkipThenTheWindowRunningOutEndsOnce) {
    MiniGameVisit v(GetParam());
    // Level 1 gives the multiplier 1.1 used in the sum below, and a stored high score of 0 lets a
    // positive score count as a new one.
    v.keeper->infos.levelinfo = 1;
    v.keeper->hscores.*v.game.highScore = 0;
    // Starting from 4 tells adding to the stored count apart from writing a plain 1.
    v.t.preferences.setInt(data::kGamesPlayedKey, 4);
    v.start();
    v.stop();
    v.t.seconds(1);
    const int money = v.keeper->infos.moneyinfo;
    // The run's values are set after the stop and before the skip, so play can no longer change
    // them and the end pays from exactly these.
    v.setRun(v.game.scoreFor(3), 3);  // 3 × 1.1 = 3.3 → 3, doubled 6; 12 with the new high score
    v.press("skipbutton");
    EXPECT_EQ(v.logged("skiptoendgame"), 1);
    EXPECT_TRUE(v.shown(v.game.ui.endPanel));
    EXPECT_FALSE(v.shown("secondchancepanel"));
    EXPECT_EQ(v.gamesPlayed(), 5) << "one more than stored";

    // One second of the window was used before the skip, so five more carry it past its end while
    // the end panel is already up. That is the moment at which a second payment could happen.
    v.t.seconds(5);
    EXPECT_EQ(v.logged("timerdan girdi la"), 1);
    // A timed game's window still skips (its end test keeps the end from running twice); a
    // knock-out game's window does nothing once the game has ended.
    EXPECT_EQ(v.logged("skiptoendgame"), timed() ? 2 : 1);
    EXPECT_EQ(v.g->endgame, timed() ? 2 : 1);
    EXPECT_EQ(v.logged(v.game.scene + " 10 xp kazanıldı"), 1);
    EXPECT_EQ(v.logged("ife girdi"), v.game.logsNewHighScore ? 1 : 0);
    EXPECT_EQ(v.gamesPlayed(), 5);
    EXPECT_EQ(v.keeper->infos.moneyinfo, money + 12) << "paid once";
    EXPECT_EQ(v.file("/infos.json")["moneyinfo"], money + 12);
    // Only one of the two end sounds may play, and only once; adding the counts checks both at the
    // same time.
    EXPECT_EQ(v.played("highscoreSound") + v.played("gameoverSound"), 1);
}

// The keep-playing advertisement brings nothing: none was loaded, or the player closed it early.
struct NoRewardCase {
    const char* what;
    // True when the advertisement appears and is closed before its reward, false when there was
    // none to show. Both must end in the same state.
    bool shownFirst;
};
class MiniGameNoReward : public ::testing::TestWithParam<std::tuple<MiniGameScene, NoRewardCase>> {};

TEST_P(MiniGameNoReward, GivesTheSecondChancePanelBackWithItsWindowRunningOn) {
    const auto& [game, c] = GetParam();
    MiniGameVisit v(game);
    // Both settings have to be made before the game starts, since advertisements begin loading
    // once scaled time runs.
    if (c.shownFirst) v.ads->closeNextShown();
    else v.ads->setFill(HouseAds::Fill::Never);
    v.start();
    v.loadAds();
    v.stop();
    v.t.seconds(1);
    v.press("keepplaybutton");
    EXPECT_TRUE(v.g->paused);
    EXPECT_EQ(v.ads->showing(), c.shownFirst);
    const float left = v.g->secondchancetime;
    int waited = 0;
    // The two cases take different times to report back, so the test steps frame by frame until
    // the pause is lifted and gives up after 180 frames, or three seconds. The count is then used
    // to tell a shown advertisement from one that was missing.
    while (v.g->paused && waited < 180) {
        v.t.frames(1);
        ++waited;
    }
    ASSERT_FALSE(v.g->paused) << "the placement told the frame";
    if (c.shownFirst) {
        // A second is 60 frames; 55 leaves a little room for the frames on which showing and
        // closing take effect.
        EXPECT_GE(waited, 55) << "the advertisement was on screen for a second";
    }
    EXPECT_NEAR(v.g->secondchancetime, left, 1.5f * kFrame) << "the window stood still while the advertisement was asked for";
    v.t.frames(1);
    EXPECT_FALSE(v.ads->showing());
    EXPECT_EQ(v.scale(), 1.0f);
    EXPECT_TRUE(v.shown("secondchancepanel"));
    EXPECT_FALSE(v.shown("keepplaybutton")) << "that advertisement is used up";
    EXPECT_TRUE(v.shown("skipbutton"));
    EXPECT_FALSE(v.shown("startingagainpanel"));
    EXPECT_FALSE(v.g->gameison);
    // Stops 0.3 seconds before the window closes, and the next wait goes 0.2 seconds beyond it.
    // With 4.0 seconds left that means checks at 3.7 and 4.2.
    v.t.seconds(left - 0.3f);
    EXPECT_FALSE(v.shown(game.ui.endPanel));
    v.t.seconds(0.5);
    EXPECT_EQ(v.logged("timerdan girdi la"), 1);
    EXPECT_EQ(v.logged("skiptoendgame"), 1);
    EXPECT_TRUE(v.shown(game.ui.endPanel));
    v.t.seconds(1);
    // The picture appears only if time keeps running after the end, so a scale left at 0 by the
    // failed advertisement would show up here.
    EXPECT_TRUE(v.shown("endgameImage")) << "the end panel's animation runs on";
    EXPECT_EQ(v.gamesPlayed(), 1);
}

INSTANTIATE_TEST_SUITE_P(Frame, MiniGameNoReward,
                         ::testing::Combine(::testing::ValuesIn(testing::frameScenes()),
                                            ::testing::Values(NoRewardCase{"noneLoaded", false},
                                                              NoRewardCase{"closedEarly", true})),
                         testing::CrossedCaseName{});

// The counterpart of letting the window run out: the button must still work after the failed
// advertisement, with most of the window left.
TEST_P(MiniGameFrame, AfterAnAdThatBroughtNothingSkipStillEnds) {
    MiniGameVisit v(GetParam());
    v.ads->setFill(HouseAds::Fill::Never);
    v.start();
    v.loadAds();
    v.stop();
    v.press("keepplaybutton");
    v.t.frames(1);
    ASSERT_FALSE(v.g->paused);
    v.press("skipbutton");
    EXPECT_EQ(v.logged("skiptoendgame"), 1);
    EXPECT_TRUE(v.shown(v.game.ui.endPanel));
    v.t.seconds(1);
    EXPECT_TRUE(v.shown("endgameImage"));
    // Checked after a further second so that a repeated end would have had time to raise the
    // counter.
    EXPECT_EQ(v.g->endgame, 1);
    EXPECT_EQ(v.gamesPlayed(), 1);
}

// ---- The end ----

// A game whose coin base is its score plays only the cases where the two agree.
struct EndCase {
    const char* what;
    // The score decides the high score and the coin base decides the payment. They are separate
    // because in many runs they differ, as with score 57 and base 7.
    int level, score, coinBase, storedHigh;
    // The expected results after both doublings: what is paid out and shown, and the high score
    // that is stored afterwards.
    int coins, highAfter;
};
class MiniGameEnd : public ::testing::TestWithParam<std::tuple<MiniGameScene, EndCase>> {};

TEST_P(MiniGameEnd, PaysCoinsAndExperienceKeepsTheHighScoreAndCountsTheGame) {
    const auto& [game, c] = GetParam();
    if (game.coinBaseFromScore) GTEST_SKIP() << "its coins follow from its score; its own tests pay them";
    // Not every pair of score and base can come from real play in each game, so impossible pairs
    // are skipped and not forced on it.
    if (!game.runPossible(c.score, c.coinBase)) GTEST_SKIP() << "no run of this game scores so";
    MiniGameVisit v(game);
    v.keeper->infos.levelinfo = c.level;
    v.keeper->hscores.*game.highScore = c.storedHigh;
    // Read before the end, so the checks measure what was added and don't depend on the starting
    // amount.
    const int money = v.keeper->infos.moneyinfo;
    v.start();
    v.stop();
    // Must come after the stop, when play no longer changes the score, and before the skip, which
    // works out the payment.
    v.setRun(c.score, c.coinBase);
    v.press("skipbutton");

    // Strictly greater: with 57 stored, a run of 57 leaves the record alone, misses the extra
    // doubling and gets the ordinary end sound.
    const bool best = c.score > c.storedHigh;
    EXPECT_EQ(v.text(game.ui.coins), "+" + std::to_string(c.coins));
    EXPECT_EQ(v.text(game.ui.lastScore), "score: " + std::to_string(c.score));
    EXPECT_EQ(v.text(game.ui.highScore), "highscore: " + std::to_string(c.highAfter));
    EXPECT_EQ(v.g->money, c.coins);
    EXPECT_EQ(v.keeper->infos.moneyinfo, money + c.coins);
    EXPECT_EQ(v.file("/infos.json")["moneyinfo"], money + c.coins);
    EXPECT_EQ(v.keeper->hscores.*game.highScore, c.highAfter);
    // Memory and file are checked separately, so a high score that is changed but not saved fails
    // here.
    EXPECT_EQ(v.file("/highscores.json")[game.highScoreKey], c.highAfter);
    EXPECT_EQ(v.logged("ife girdi"), best && game.logsNewHighScore ? 1 : 0);
    EXPECT_EQ(v.played(best ? "highscoreSound" : "gameoverSound", game.endSource), 1);
    EXPECT_EQ(v.played(best ? "gameoverSound" : "highscoreSound"), 0);
    EXPECT_EQ(v.played(game.musicClip, game.musicSource), 1);
    // The music must have been started once and also stopped; the play count alone can't show the
    // second part, so the events are searched for a stop on its source.
    bool musicStopped = false;
    for (const auto& e : v.t.audio.events()) musicStopped |= e.action == "stop" && e.source == game.musicSource;
    EXPECT_TRUE(musicStopped);
    EXPECT_EQ(v.g->xp, 10);
    EXPECT_EQ(v.logged(game.scene + " 10 xp kazanıldı"), 1);
    EXPECT_EQ(v.gamesPlayed(), 1);
}

// Coins are the base times 1 + level / 10, rounded to the nearest whole number with halves going
// to the even one, then doubled, and doubled again for a new high score. A negative result pays 0.
// The rounding comes before the doubling: at level 5 a base of 3 gives 4.5, 4, 8 and 16, while
// doubling first would give 9 and then 18.
INSTANTIATE_TEST_SUITE_P(
    Frame, MiniGameEnd,
    ::testing::ValuesIn(testing::crossedRuns<EndCase>({
        // 7 × 1.5 = 10.5 → 10, doubled 20, 40 with the new high score
        EndCase{"halfToEvenThenTheHighScoreDoubles", 5, 57, 7, 0, 40, 57},
        // the same run equal to the stored high score: not a new one
        EndCase{"equalIsNoNewHighScore", 5, 57, 7, 57, 20, 57},
        // the same coins where the base is the score
        EndCase{"halfToEvenThenTheHighScoreDoublesBaseIsScore", 5, 7, 7, 0, 40, 7},
        EndCase{"equalIsNoNewHighScoreBaseIsScore", 5, 7, 7, 7, 20, 7},
        // −2 × 1.5 = −3, doubled −6, then 0 coins, even with a new high score
        EndCase{"negativeBasePaysNothing", 5, 5, -2, 0, 0, 5},
        // 5 × 1.1 = 5.5 → 6, doubled 12
        EndCase{"halfToEvenUp", 1, 50, 5, 100, 12, 100},
        EndCase{"halfToEvenUpBaseIsScore", 1, 5, 5, 100, 12, 100},
        // level 0: the multiplier is 1
        EndCase{"levelZero", 0, 30, 3, 100, 6, 100},
        EndCase{"levelZeroBaseIsScore", 0, 3, 3, 100, 6, 100},
        // 3 × 1.5 = 4.5 → 4, doubled 8, 16 with the new high score
        EndCase{"halfToEvenDown", 5, 60, 3, 0, 16, 60},
        EndCase{"halfToEvenDownNoNewHighScore", 5, 60, 3, 60, 8, 60},
        // 5 × 1.5 = 7.5 → 8, doubled 16, 32 with the new high score
        EndCase{"halfToEvenUpAtLevelFive", 5, 100, 5, 0, 32, 100},
        EndCase{"nothingWonPaysNothing", 5, 19, 0, 0, 0, 19},
    })),
    testing::CrossedCaseName{});

// How the end panel greets a run, against the high score it was played for.
TEST(MiniGameEndLook, ARecordLightsAllStarsOtherwiseHowNearTheBest) {
    using Look = games::minigame::EndLook;
    struct Case {
        int score, best;
        Look look;
    };
    for (const Case& c : {
             Case{0, 0, {false, 0}},      // nothing, and nothing to beat: no record
             Case{0, 50, {false, 0}},
             Case{1, 0, {true, 3}},       // the first points ever
             Case{51, 50, {true, 3}},
             Case{50, 50, {false, 2}},    // equal is no record
             Case{34, 51, {false, 2}},    // two thirds exactly
             Case{33, 51, {false, 1}},
             Case{1, 1000, {false, 1}},
             Case{-5, 0, {false, 0}},     // a score below nothing is nothing
             Case{2000000000, 1999999999, {true, 3}},
             Case{1400000000, 2000000000, {false, 2}},  // no overflow on the way
         }) {
        EXPECT_EQ(games::minigame::endLookFor(c.score, c.best), c.look) << c.score << " against " << c.best;
    }
}

struct EndLookCase {
    const char* what;
    int score, storedHigh;
    const char* title;
    const char* picture;
    int litStars;
};
class MiniGameEndPanel : public ::testing::TestWithParam<std::tuple<MiniGameScene, EndLookCase>> {};

TEST_P(MiniGameEndPanel, ShowsARecordDistinctlyAndNothingToCelebrateAtZero) {
    const auto& [game, c] = GetParam();
    MiniGameVisit v(game);
    v.keeper->hscores.*game.highScore = c.storedHigh;
    v.start();
    v.stop();
    v.setRun(c.score, c.score / game.scoreFor(1));  // the base a run of this score has in every game
    v.press("skipbutton");
    v.t.seconds(2.5);  // the picture and the stars are in
    EXPECT_EQ(v.text("endgameTitle"), c.title);
    ASSERT_TRUE(v.shown("endgameImage"));
    EXPECT_EQ(v.g->endgamePicture->sprite, v.t.engine().services().sprites->get(c.picture));
    int lit = 0;
    for (engine::Image* star : v.g->endstars) {
        ASSERT_NE(star, nullptr);
        EXPECT_TRUE(star->gameObject().activeInHierarchy());
        lit += star->color.a > 0.9f;
    }
    EXPECT_EQ(lit, c.litStars);
}

INSTANTIATE_TEST_SUITE_P(Frame, MiniGameEndPanel,
                         ::testing::Combine(::testing::ValuesIn(testing::frameScenes()),
                                            ::testing::Values(
                                                EndLookCase{"record", 300, 100, "New record!", "endgameImage", 3},
                                                EndLookCase{"near", 250, 300, "Well played!", "endgameMedal", 2},
                                                EndLookCase{"ordinary", 50, 300, "Good try!", "endgameMedal", 1},
                                                EndLookCase{"zero", 0, 300, "No points this time", "endgameZero", 0},
                                                EndLookCase{"zeroFirstRun", 0, 0, "No points this time", "endgameZero", 0})),
                         testing::CrossedCaseName{});

struct DoubleMoneyCase {
    const char* what;
    bool watched;
};
class MiniGameDoubleMoney : public ::testing::TestWithParam<std::tuple<MiniGameScene, DoubleMoneyCase>> {};

// The normal end pays 40 first, and the advertisement then adds the same 40 again, so the balance
// is compared in two steps.
TEST_P(MiniGameDoubleMoney, AWatchedAdAddsTheCoinsOnceMoreAndShowsTwice) {
    const auto& [game, c] = GetParam();
    MiniGameVisit v(game);
    v.keeper->infos.levelinfo = 5;
    v.keeper->hscores.*game.highScore = 0;
    v.start();
    v.loadAds();
    v.stop();
    v.setRun(v.game.scoreFor(7), 7);  // 7 × 1.5 = 10.5 → 10, doubled 20, 40 with the new high score
    v.press("skipbutton");
    // Read after the skip, so the first 40 coins are already in it and only the bonus is measured
    // from here on.
    const int money = v.keeper->infos.moneyinfo;
    ASSERT_EQ(v.g->money, 40);
    v.t.seconds(2);

    // Applies to the next advertisement shown, so it has to be set before the button is pressed.
    if (!c.watched) v.ads->closeNextShown();
    v.press("watchad2xbutton");
    ASSERT_TRUE(v.ads->showing());
    if (!c.watched) {
        v.t.seconds(2);
        EXPECT_FALSE(v.ads->showing());
        // Without the reward nothing may change: the button stays for another try, and neither the
        // balance nor the shown amount moves.
        EXPECT_TRUE(v.shown("watchad2xbutton")) << "an advertisement without reward leaves the button";
        EXPECT_EQ(v.keeper->infos.moneyinfo, money);
        EXPECT_EQ(v.text(game.ui.coins), "+40");
        return;
    }
    v.watchAd();
    EXPECT_FALSE(v.shown("watchad2xbutton"));
    EXPECT_FALSE(v.shown("watchad2xtext"));
    // The payment isn't made in the same moment as the reward. It is still missing here and has
    // arrived 0.6 seconds later.
    EXPECT_EQ(v.keeper->infos.moneyinfo, money) << "half a second later";
    v.t.seconds(0.6);
    EXPECT_EQ(v.keeper->infos.moneyinfo, money + 40);
    EXPECT_EQ(v.file("/infos.json")["moneyinfo"], money + 40);
    // Only the text shows the doubled sum, 40 + 40 = 80. The game's own money value stays at 40,
    // the amount that was added the second time.
    EXPECT_EQ(v.text(game.ui.coins), "+80");
    EXPECT_EQ(v.g->money, 40);
    EXPECT_EQ(v.played("doublemoneySound", "soundeffectSRC" + std::to_string(v.g->rules().doubleMoneySource)), 1);
    v.t.seconds(1);
    // The coin text changes size when the bonus arrives and must be back at its normal scale a
    // second later.
    EXPECT_NEAR(v.t.engine().find(game.ui.coins)->transform.scale.x, 1.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Frame, MiniGameDoubleMoney,
                         ::testing::Combine(::testing::ValuesIn(testing::freeCoinScenes()),
                                            ::testing::Values(DoubleMoneyCase{"watched", true},
                                                              DoubleMoneyCase{"closedEarly", false})),
                         testing::CrossedCaseName{});

struct PlayAgainCase {
    const char* what;
    int energyOverNeed;  // the energy left, against what play again needs
    bool restarts;
};
class MiniGamePlayAgain : public ::testing::TestWithParam<std::tuple<MiniGameScene, PlayAgainCase>> {};

// The two cases sit on either side of the limit: one point too few opens the notice, and exactly
// enough restarts.
TEST_P(MiniGamePlayAgain, NeedsItsEnergyOrOpensTheNotice) {
    const auto& [game, c] = GetParam();
    MiniGameVisit v(game);
    v.start();
    v.stop();
    v.press("skipbutton");
    v.t.seconds(2);
    const int energy = game.playAgainEnergy + c.energyOverNeed;
    // Spends the difference, so that exactly the wanted amount is left whatever the first visit
    // has already used.
    v.keeper->decreaseEnergy(v.keeper->infos.energyinfo - energy);
    // Kept only to be compared by address: a restart loads a scene with the same name, so the name
    // alone couldn't tell the two apart.
    engine::Scene* before = v.t.engine().activeScene();
    v.press("playagainbutton");
    v.t.frames(1);
    if (c.restarts) {
        ASSERT_NE(v.t.engine().activeScene(), before);
        // Points the visit at the new scene's objects. Without this the checks below would still
        // use those of the scene just left.
        v.bind();
        EXPECT_EQ(v.scene->name(), game.scene);
        EXPECT_TRUE(v.shown(game.ui.startPanel));
        EXPECT_EQ(v.g->firstTouch, 0);
        EXPECT_FALSE(v.g->secondchanceplayed);
        EXPECT_EQ(v.scale(), 0.0f);
        v.start();
        v.t.seconds(1.1);
        // Only five are missing after 1.1 seconds of play, so pressing play again takes no energy
        // itself; it just requires that enough is there.
        EXPECT_EQ(v.keeper->infos.energyinfo, energy - 5) << "the new visit takes its five";
    } else {
        EXPECT_EQ(v.t.engine().activeScene(), before);
        EXPECT_TRUE(v.shown("energydrinkshoppanel"));
        EXPECT_TRUE(v.shown("noenergytext"));
        EXPECT_FALSE(v.shown("energytext"));
        // The notice opens over the end panel and doesn't replace it, so closing it leaves the
        // player where they were.
        EXPECT_TRUE(v.shown(game.ui.endPanel));
        v.press("energynoticeClose");
        EXPECT_FALSE(v.shown("energydrinkshoppanel"));
        EXPECT_FALSE(v.shown("noenergytext"));
    }
}

INSTANTIATE_TEST_SUITE_P(Frame, MiniGamePlayAgain,
                         ::testing::Combine(::testing::ValuesIn(testing::frameScenes()),
                                            ::testing::Values(PlayAgainCase{"oneShort", -1, false},
                                                              PlayAgainCase{"justEnough", 0, true})),
                         testing::CrossedCaseName{});

INSTANTIATE_TEST_SUITE_P(Frame, MiniGameFrame, ::testing::ValuesIn(testing::frameScenes()),
                         testing::caseName<MiniGameScene>);

// ---- The timed kind: the clock bar and the tick-tock ----

TEST(TimedFrame, TheClockBarFollowsTheClockAndTicksEveryHalfSecondBelowTen) {
    MiniGameVisit v(testing::game1Scene());
    v.start();
    v.t.seconds(1);
    const engine::GameObject* bar = v.t.engine().find("timerbar");
    // The bar's width is the share of the clock that is left.
    EXPECT_NEAR(bar->transform.scale.x, v.g->time / v.g->timertime, 1e-4f);
    // Without a limit the share would be above 1 here, for example 80 / 60 with a clock of 60.
    v.g->time = v.g->timertime + 20;  // extra time past the full clock
    v.t.frames(1);
    EXPECT_EQ(bar->transform.scale.x, 1.0f) << "the bar never grows past its frame";
    EXPECT_EQ(v.played("tiktakSound"), 0);

    // Starts half a second above the limit, so the first tick has to wait for the clock to pass
    // 10.
    v.g->time = 10.5f;
    std::vector<float> ticks;  // the clock at each tick
    // Four ticks need about two seconds: half a second down to 10 and three gaps of half a second.
    // The 180 frames leave one second to spare, and the loop ends early once four are found.
    for (int f = 0; f < 180 && ticks.size() < 4; ++f) {
        // Comparing the play count before and after a single frame ties each tick to the clock
        // value at which it sounded.
        const int before = v.played("tiktakSound", "soundeffectSRC4");
        v.t.frames(1);
        if (v.played("tiktakSound", "soundeffectSRC4") > before) ticks.push_back(v.g->time);
    }
    // First as the clock falls below 10, then again each time the half second of the last has passed.
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_NEAR(ticks[0], 10.0f, 1.5f * kFrame);
    EXPECT_LT(ticks[0], 10.0f);
    for (size_t i = 1; i < ticks.size(); ++i) {
        // A gap may be short only by rounding but long by a few frames, since a tick waits for the
        // first frame after its half second is over.
        EXPECT_GE(ticks[i - 1] - ticks[i], 0.5f - 0.5f * kFrame) << "tick " << i;
        EXPECT_LE(ticks[i - 1] - ticks[i], 0.5f + 2.5f * kFrame) << "tick " << i;
    }
    // Counted without naming a source; equal to the four counted above, so none was played
    // elsewhere.
    EXPECT_EQ(v.played("tiktakSound"), 4) << "all on its own source";

    v.stop();
    const int ticked = v.played("tiktakSound");
    v.t.seconds(2);
    EXPECT_EQ(v.played("tiktakSound"), ticked) << "no tick once the run has stopped";
}

// ---- The knock-out kind: starting again ----

TEST(KnockOutFrame, StartingAgainPutsThePetBackCountsDownAndLetsPlayResume) {
    MiniGameVisit v(testing::knockOutScene());
    // The tiny game counts the calls it gets from the frame and notes their times, which lets the
    // test see when the pet is put back and when play is restored.
    auto& game = v.controller<testing::knockoutgame>();
    v.start();
    v.loadAds();
    // Away from the safe place, so that the later position check can succeed only if the pet was
    // really moved.
    game.pet->transform.position = {2, 3, 0};  // wherever the knock-out left it
    v.stop();
    v.t.seconds(1);
    v.press("keepplaybutton");
    EXPECT_EQ(game.resets, 0) << "not before the reward";
    v.watchAd();

    // The reward: the pet is put back, the countdown starts with time running and play still stopped.
    EXPECT_EQ(game.resets, 1);
    EXPECT_EQ(game.pet->transform.position.x, game.safePlace.x);
    EXPECT_EQ(game.pet->transform.position.y, game.safePlace.y);
    // Putting the pet back and restoring play are two separate steps with the countdown between
    // them.
    EXPECT_EQ(game.restores, 0);
    EXPECT_FALSE(game.paused);
    EXPECT_EQ(v.scale(), 1.0f);
    EXPECT_TRUE(v.shown("startingagainpanel"));
    EXPECT_EQ(v.text("startingagaintext"), "3");
    EXPECT_FALSE(v.shown("secondchancepanel"));
    EXPECT_FALSE(game.gameison);
    EXPECT_FALSE(v.shown("pausebutton"));
    EXPECT_FALSE(v.shown("scoretext"));

    // What the countdown shows, and when (seconds after the pet was put back).
    struct Step {
        std::string text;
        bool up;
        double at;
    };
    std::vector<Step> steps;
    // The state already checked above, so the list records only what changes after it.
    Step last{"3", true, 0};
    bool alwaysRunning = true, chanceAgain = false, resumedEarly = false;
    // Four seconds cover the 3.25 of the countdown and leave time to notice a further change or a
    // second offer.
    for (int f = 0; f < 60 * 4; ++f) {
        v.t.frames(1);
        // Time is measured on the scaled clock from the moment the pet was put back, not from the
        // end of the advertisement.
        Step now{v.text("startingagaintext"), v.shown("startingagainpanel"), v.now() - game.resetAt};
        if (now.text != last.text || now.up != last.up) steps.push_back(now);
        last = now;
        alwaysRunning &= v.scale() == 1.0f;
        chanceAgain |= v.shown("secondchancepanel");
        // While the panel is up, none of the signs of play may appear: the run switched on, the
        // game restored or the pause button visible.
        resumedEarly |= now.up && (game.gameison || game.restores > 0 || v.shown("pausebutton"));
    }
    // Must stop the test on a mismatch, because the loop below reads four entries by index.
    ASSERT_EQ(steps.size(), 4u);
    // The numbers change on whole seconds, and the 0 stays up for a quarter of a second before the
    // panel goes at 3.25.
    const Step expected[] = {{"2", true, 1}, {"1", true, 2}, {"0", true, 3}, {"0", false, 3.25}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(steps[i].text, expected[i].text) << "step " << i;
        EXPECT_EQ(steps[i].up, expected[i].up) << "step " << i;
        EXPECT_NEAR(steps[i].at, expected[i].at, 1.5 * kFrame) << "step " << i;
    }
    EXPECT_TRUE(alwaysRunning) << "scaled time runs through the countdown";
    EXPECT_FALSE(chanceAgain) << "the stopped run offers no second chance meanwhile";
    EXPECT_FALSE(resumedEarly);
    EXPECT_EQ(v.played("loseSound"), 1);

    // Play resumes as the panel goes.
    EXPECT_EQ(game.restores, 1);
    EXPECT_NEAR(game.restoredAt - game.resetAt, 3.25, 1.5 * kFrame);
    EXPECT_TRUE(game.gameison);
    EXPECT_FALSE(game.dead);
    // The stop counter is back at 0, so a later stop is noticed afresh.
    EXPECT_EQ(game.secondchance, 0);
    EXPECT_TRUE(v.shown("pausebutton"));
    EXPECT_TRUE(v.shown("scoretext"));
    EXPECT_EQ(v.logged("skiptoendgame"), 0);
    EXPECT_FALSE(v.shown("endgamePanel"));
    EXPECT_EQ(game.resets, 1);
}

// The window isn't cancelled when the chance is taken, so it can end while the run is still
// stopped. That must not be mistaken for a player who didn't answer.
TEST(KnockOutFrame, TheWindowRunningOutDuringTheCountdownDoesNotEndTheGame) {
    MiniGameVisit v(testing::knockOutScene());
    auto& game = v.controller<testing::knockoutgame>();
    v.start();
    v.loadAds();
    v.stop();
    v.t.seconds(4.5);  // half a second of the window left
    v.press("keepplaybutton");
    v.watchAd();
    ASSERT_TRUE(v.shown("startingagainpanel"));
    // Longer than the half second left in the window but shorter than the countdown, so the window
    // ends while the panel is still up.
    v.t.seconds(1);
    EXPECT_EQ(v.logged("timerdan girdi la"), 1) << "the window ran out while counting down";
    EXPECT_EQ(v.logged("skiptoendgame"), 0);
    EXPECT_FALSE(v.shown("endgamePanel"));
    EXPECT_TRUE(v.shown("startingagainpanel"));
    // Together with the second before it this makes 3.5 seconds, just past the countdown's 3.25.
    v.t.seconds(2.5);
    EXPECT_TRUE(game.gameison);
    EXPECT_EQ(game.restores, 1);
    // The key is written when a game is finished, so its absence shows that the end wasn't reached
    // even unseen.
    EXPECT_FALSE(v.t.preferences.hasKey(data::kGamesPlayedKey));
}

}  // namespace
}  // namespace pimbo
