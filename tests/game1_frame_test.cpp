// Game 1 in its real scene: the frame around the play — the first touch and the energy it costs,
// pause, the one second chance per visit and its three ways out (keep playing, skip, an
// advertisement that brings nothing), the end with its coins, experience, high score and
// "gamesplayed", double money and play again.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/datas.h"
#include "data/preference_keys.h"
#include "engine/ui.h"
#include "games/game1/game1.h"
#include "scenes/scenes.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

using nlohmann::json;

// One visit of "game1", as the hub's button starts it.
struct Game1Visit {
    // Scenes are registered before one is loaded by name, and two frames pass so that the new
    // scene is active before bind() looks things up in it.
    explicit Game1Visit(testing::TestGameOptions options = {}) : t(std::move(options)) {
        scenes::registerScenes(t.engine());
        t.engine().loadScene("game1");
        t.frames(2);
        bind();
    }
    // Looks up the pointers in whatever scene is active now. They belong to that scene, so a test
    // that ends up in a new one has to call this again.
    void bind() {
        scene = t.engine().activeScene();
        g = scene->find("pimborig")->get<games::game1>();
        keeper = data::datas::of(*scene);
    }

    void touchAt(engine::Vec2 at) { t.touchAt(at); }
    // The first touch, on the start panel away from every button.
    void start() { touchAt({270, 700}); }
    void press(const std::string& name) { t.press(name); }
    bool shown(const std::string& name) { return t.shown(name); }
    // The clock runs out on the next frame.
    void runOut() {
        // 0.01 s is less than one frame of 1/60 s, so the next step takes the clock below zero.
        // This works while time runs, so after start() and not in a pause.
        g->time = 0.01f;
        t.frames(1);
    }
    // Counts lines equal to the whole text, blanks included; a part of a line does not match.
    int logged(const std::string& line) const {
        const auto& lines = t.log.lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    int played(const std::string& clip, const std::string& source = "") const {
        int n = 0;
        for (const auto& e : t.audio.events())
            if (e.action == "play" && e.clip == clip && (source.empty() || e.source == source)) ++n;
        return n;
    }
    // A file that is absent is read as JSON null, so a test fails on its comparison instead of on
    // a parse error.
    json file(const std::string& name) const { return json::parse(t.folder.readText(name).value_or("null")); }
    int gamesPlayed() const { return t.preferences.getInt(data::kGamesPlayedKey); }
    float scale() { return t.engine().time().timeScale; }

    testing::TestGame t;
    engine::Scene* scene = nullptr;
    games::game1* g = nullptr;
    data::datas* keeper = nullptr;
};

// ---- The first touch and the energy ----

TEST(Game1Frame, WaitsForTheFirstTouchWithTimeStandingStill) {
    Game1Visit v;
    EXPECT_TRUE(v.shown("startgamepanel"));
    EXPECT_FALSE(v.shown("game1Panel"));
    EXPECT_FALSE(v.shown("pausebutton"));
    EXPECT_FALSE(v.shown("score"));
    EXPECT_EQ(v.scale(), 0.0f);
    const float clock = v.g->time;
    // Allows for one frame of ticking while the scene was starting: 1.5 ÷ 60 is 0.025 s.
    EXPECT_NEAR(clock, v.g->timertime, 1.5f / 60);
    v.t.seconds(3);
    EXPECT_EQ(v.g->time, clock) << "the clock does not run before the first touch";
    EXPECT_TRUE(v.t.screenSleep.neverSleep());

    v.start();
    EXPECT_EQ(v.logged("touch"), 1);
    EXPECT_FALSE(v.shown("startgamepanel"));
    EXPECT_TRUE(v.shown("game1Panel"));
    EXPECT_TRUE(v.shown("pausebutton"));
    EXPECT_TRUE(v.shown("score"));
    EXPECT_EQ(v.scale(), 1.0f);
    EXPECT_EQ(v.played("buttonSound", "soundeffectSRC1"), 1);
    EXPECT_EQ(v.played("game1Music", "soundeffectSRC6"), 1);
    v.t.seconds(2);
    // Half a second of slack, so the check does not depend on the exact frame in which the clock
    // started.
    EXPECT_LT(v.g->time, v.g->timertime - 1.5f);
    EXPECT_EQ(v.logged("touch"), 1) << "only the first touch counts";
}

struct EnergyCase {
    int before, after;
};
class Game1Energy : public ::testing::TestWithParam<EnergyCase> {};

TEST_P(Game1Energy, FiveAreTakenOneSecondAfterTheFirstTouchNeverBelowZero) {
    Game1Visit v;
    v.keeper->infos.energyinfo = GetParam().before;
    v.t.seconds(4);  // waiting costs nothing
    EXPECT_EQ(v.keeper->infos.energyinfo, GetParam().before);

    v.start();
    // 0.9 and then 0.2 more place the checks at 0.9 s and 1.1 s, on either side of the moment the
    // energy is taken.
    v.t.seconds(0.9);
    EXPECT_EQ(v.keeper->infos.energyinfo, GetParam().before) << "not before a second of play";
    v.t.seconds(0.2);
    EXPECT_EQ(v.keeper->infos.energyinfo, GetParam().after);
    EXPECT_EQ(v.file("/infos.json")["energyinfo"], GetParam().after) << "written at once";
    v.t.seconds(3);
    EXPECT_EQ(v.keeper->infos.energyinfo, GetParam().after) << "taken once";
}

// An ordinary amount, one that lands exactly on zero, and one where 3 − 5 = −2 has to be held at
// zero.
INSTANTIATE_TEST_SUITE_P(Game1, Game1Energy,
                         ::testing::Values(EnergyCase{100, 95}, EnergyCase{5, 0}, EnergyCase{3, 0}));

TEST(Game1Frame, LeavingBeforeTheFirstTouchCostsNothing) {
    Game1Visit v;
    v.t.seconds(3);
    v.g->mainMenu();
    v.t.frames(2);
    ASSERT_EQ(v.t.engine().activeScene()->name(), "gamesscene");
    v.t.seconds(3);
    EXPECT_EQ(v.file("/infos.json")["energyinfo"], 100);
    // Read from the new scene's keeper, because v.keeper was looked up in the game scene that was
    // left.
    EXPECT_EQ(data::datas::of(*v.t.engine().activeScene())->infos.energyinfo, 100);
    // The key is absent, not zero: an abandoned visit does not touch the counter.
    EXPECT_FALSE(v.t.preferences.hasKey(data::kGamesPlayedKey));
    // Waiting had set the scale to 0, and leaving must undo that or scaled time in the next scene
    // would stand still.
    EXPECT_EQ(v.scale(), 1.0f);
}

TEST(Game1Frame, PauseStopsScaledTimeAndTheMusic) {
    Game1Visit v;
    v.start();
    v.t.seconds(1);
    v.press("pausebutton");
    EXPECT_TRUE(v.g->paused);
    EXPECT_TRUE(v.shown("pausepanel"));
    EXPECT_EQ(v.logged("pause game"), 1);
    EXPECT_EQ(v.scale(), 0.0f);
    const float clock = v.g->time;
    const double scaled = v.t.engine().time().time;
    // Taken about when the energy falls due, so it may be before or after the payment. The check
    // asks just that nothing changes during the pause.
    const int energy = v.keeper->infos.energyinfo;
    v.t.seconds(5);
    EXPECT_EQ(v.g->time, clock);
    EXPECT_EQ(v.t.engine().time().time, scaled);
    EXPECT_EQ(v.keeper->infos.energyinfo, energy);
    bool musicPaused = false;
    for (const auto& e : v.t.audio.events()) musicPaused |= e.action == "pause" && e.source == "soundeffectSRC6";
    EXPECT_TRUE(musicPaused);

    v.press("continueButton");
    EXPECT_FALSE(v.g->paused);
    EXPECT_FALSE(v.shown("pausepanel"));
    // Pausing and continuing write the same line, so there are two in total.
    EXPECT_EQ(v.logged("pause game"), 2);
    v.t.seconds(1);
    EXPECT_LT(v.g->time, clock - 0.9f);
}

// ---- The second chance ----

TEST(Game1Frame, ARunOutClockOffersTheSecondChance) {
    Game1Visit v;
    v.start();
    v.runOut();
    EXPECT_FALSE(v.g->gameison);
    EXPECT_TRUE(v.shown("secondchancepanel"));
    EXPECT_TRUE(v.shown("keepplaybutton"));
    EXPECT_FALSE(v.shown("game1Panel"));
    EXPECT_FALSE(v.shown("pausebutton"));
    EXPECT_FALSE(v.shown("score"));
    EXPECT_FALSE(v.shown("endgamePanel"));
    EXPECT_EQ(v.played("loseSound", "soundeffectSRC5"), 1);
    v.t.seconds(2);
    EXPECT_EQ(v.played("loseSound"), 1) << "offered once however long the clock stays below zero";
    // Two seconds are about 120 frames, and by then the value is past 100: it goes on counting
    // while the panel is up and is not a plain flag.
    EXPECT_GT(v.g->secondchance, 100);
    // Two seconds after the offer 3 remain, so the window is five seconds long; the bar shows the
    // share left, 3 ÷ 5 = 0.6.
    EXPECT_NEAR(v.g->secondchancetime, 3.0f, 0.05f);
    EXPECT_NEAR(v.t.engine().find("secondchancetimerbar")->transform.scale.x, 0.6f, 0.01f);
}

TEST(Game1Frame, KeepPlayingIsUsedOnceTheSecondStopEndsAtOnce) {
    Game1Visit v;
    std::vector<std::string> asked;
    // Notes each purpose asked for and answers nothing; the test then gives the reward itself by
    // calling keepPlay().
    v.g->showRewardedAd = [&](const std::string& purpose) { asked.push_back(purpose); };
    v.start();
    v.runOut();
    v.t.seconds(1);
    v.press("keepplaybutton");
    EXPECT_EQ(asked, std::vector<std::string>{"keepplay"});
    EXPECT_EQ(v.logged("keepplay"), 1);
    EXPECT_TRUE(v.g->paused);
    EXPECT_EQ(v.scale(), 0.0f);
    EXPECT_TRUE(v.shown("secondchancepanel")) << "up while the advertisement plays";

    v.g->keepPlay();  // the placement: the reward was earned
    v.t.frames(1);
    EXPECT_FALSE(v.g->paused);
    EXPECT_TRUE(v.g->gameison);
    // The fresh clock is 30 s, the same number the rules table holds for game 1.
    EXPECT_NEAR(v.g->time, 30.0f, 0.05f);
    EXPECT_EQ(v.g->secondchance, 0);
    EXPECT_FALSE(v.shown("secondchancepanel"));
    EXPECT_TRUE(v.shown("game1Panel"));
    EXPECT_TRUE(v.shown("pausebutton"));
    EXPECT_TRUE(v.shown("score"));

    // The first countdown runs out behind the play and changes nothing.
    v.t.seconds(5);
    // The old countdown still reports its end, but with play running again it must not go on to
    // end the game.
    EXPECT_EQ(v.logged("timerdan girdi la"), 1);
    EXPECT_EQ(v.logged("skiptoendgame"), 0);
    EXPECT_FALSE(v.shown("endgamePanel"));
    EXPECT_TRUE(v.g->gameison);

    v.runOut();
    EXPECT_EQ(v.logged(" second chance den  girdi"), 1);
    EXPECT_TRUE(v.shown("endgamePanel"));
    EXPECT_FALSE(v.shown("secondchancepanel"));
    EXPECT_EQ(v.played("loseSound"), 1) << "no second lose sound";
    EXPECT_EQ(v.g->endgame, 1);
    EXPECT_EQ(v.gamesPlayed(), 1);
    // Three more seconds give a repeated ending time to show up as a second count.
    v.t.seconds(3);
    EXPECT_EQ(v.logged("game1 10 xp kazanıldı"), 1);
    EXPECT_EQ(v.gamesPlayed(), 1);
    EXPECT_EQ(asked.size(), 1u);
}

TEST(Game1Frame, SkipThenTheWindowRunningOutEndsOnce) {
    Game1Visit v;
    v.start();
    v.runOut();
    v.t.seconds(1);
    const int money = v.keeper->infos.moneyinfo;
    v.g->catchedfood = 30;  // 3 coins of base: 6 at level 1 after rounding 3.3 → 3, doubled; 12 with the high score
    v.press("skipbutton");
    EXPECT_EQ(v.logged("skiptoendgame"), 1);
    EXPECT_TRUE(v.shown("endgamePanel"));
    EXPECT_FALSE(v.shown("secondchancepanel"));
    EXPECT_EQ(v.gamesPlayed(), 1);

    // The five-second window keeps running after the skip. When it closes it enters the same
    // ending again, which is why endgame and the log line reach 2 while pay, experience and the
    // game count stay at one.
    v.t.seconds(5);
    EXPECT_EQ(v.logged("timerdan girdi la"), 1);
    EXPECT_EQ(v.logged("skiptoendgame"), 2);
    EXPECT_EQ(v.g->endgame, 2);
    EXPECT_EQ(v.logged("game1 10 xp kazanıldı"), 1);
    EXPECT_EQ(v.logged("ife girdi"), 1);
    EXPECT_EQ(v.gamesPlayed(), 1);
    EXPECT_EQ(v.keeper->infos.moneyinfo, money + 12) << "paid once";
    EXPECT_EQ(v.file("/infos.json")["moneyinfo"], money + 12);
    EXPECT_EQ(v.played("highscoreSound") + v.played("gameoverSound"), 1);
}

TEST(Game1Frame, AKeepPlayingAdThatBringsNothingGivesTheSecondChancePanelBack) {
    Game1Visit v;
    // The request is accepted and nothing comes back until the test calls noReward().
    v.g->showRewardedAd = [](const std::string&) {};
    v.start();
    v.runOut();
    v.t.seconds(1);
    v.press("keepplaybutton");
    const float left = v.g->secondchancetime;
    // The time scale is 0 here, so these are two real seconds in which the countdown must not
    // move.
    v.t.seconds(2);
    EXPECT_EQ(v.g->secondchancetime, left) << "the countdown stands while the advertisement is asked for";

    v.g->noReward("keepplay");
    v.t.frames(1);
    EXPECT_FALSE(v.g->paused);
    EXPECT_EQ(v.scale(), 1.0f);
    EXPECT_TRUE(v.shown("secondchancepanel"));
    EXPECT_FALSE(v.shown("keepplaybutton")) << "that advertisement is used up";
    EXPECT_TRUE(v.shown("skipbutton"));
    // Stops about 0.3 s before the window closes; the 0.5 s after it crosses that point by about
    // 0.2 s.
    v.t.seconds(left - 0.3f);
    EXPECT_FALSE(v.shown("endgamePanel"));
    v.t.seconds(0.5);
    EXPECT_EQ(v.logged("timerdan girdi la"), 1);
    EXPECT_EQ(v.logged("skiptoendgame"), 1);
    EXPECT_TRUE(v.shown("endgamePanel"));
    v.t.seconds(1);
    EXPECT_TRUE(v.shown("endgameImage")) << "the end panel's animation runs on";
    EXPECT_EQ(v.gamesPlayed(), 1);
}

TEST(Game1Frame, AfterAnAdThatBroughtNothingSkipStillEnds) {
    Game1Visit v;
    v.g->showRewardedAd = [](const std::string&) {};
    v.start();
    v.runOut();
    v.press("keepplaybutton");
    v.g->noReward("keepplay");
    v.t.frames(1);
    v.press("skipbutton");
    EXPECT_EQ(v.logged("skiptoendgame"), 1);
    EXPECT_TRUE(v.shown("endgamePanel"));
    v.t.seconds(1);
    EXPECT_TRUE(v.shown("endgameImage"));
    // One ending so far: the skip came early, and the window has more time left than this test
    // waits.
    EXPECT_EQ(v.g->endgame, 1);
    EXPECT_EQ(v.gamesPlayed(), 1);
}

// ---- The end ----

struct EndCase {
    int level, foods, extras, bombs, storedHigh;
    // coins is the final amount, after the doubling for a new high score.
    int coins, highAfter, xp;
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of EndCase.
// Without it a failing case is printed as raw bytes.
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << "level " << c.level << ", " << c.foods << " foods, " << c.extras << " extra, " << c.bombs
        << " bombs, stored high " << c.storedHigh;
}
class Game1End : public ::testing::TestWithParam<EndCase> {};

TEST_P(Game1End, PaysCoinsAndExperienceKeepsTheHighScoreAndCountsTheGame) {
    const EndCase& c = GetParam();
    Game1Visit v;
    v.keeper->infos.levelinfo = c.level;
    v.keeper->hscores.game1highscore = c.storedHigh;
    const int money = v.keeper->infos.moneyinfo;
    v.start();
    v.g->catchedfood = c.foods;
    v.g->extratimecounter = c.extras;
    v.g->bombcounter = c.bombs;
    v.runOut();
    v.press("skipbutton");

    // Strictly greater: a score equal to the stored one keeps the record and earns no doubling.
    const bool best = c.foods > c.storedHigh;
    EXPECT_EQ(v.t.engine().find("moneytext")->get<engine::Text>()->text, "+" + std::to_string(c.coins));
    EXPECT_EQ(v.t.engine().find("lastscoretext")->get<engine::Text>()->text, "score: " + std::to_string(c.foods));
    EXPECT_EQ(v.t.engine().find("highscoretext")->get<engine::Text>()->text,
              "highscore: " + std::to_string(c.highAfter));
    EXPECT_EQ(v.keeper->infos.moneyinfo, money + c.coins);
    EXPECT_EQ(v.file("/infos.json")["moneyinfo"], money + c.coins);
    EXPECT_EQ(v.file("/highscores.json")["game1highscore"], c.highAfter);
    EXPECT_EQ(v.logged("ife girdi"), best ? 1 : 0);
    EXPECT_EQ(v.played(best ? "highscoreSound" : "gameoverSound", "soundeffectSRC5"), 1);
    EXPECT_EQ(v.played(best ? "gameoverSound" : "highscoreSound"), 0);
    EXPECT_EQ(v.logged("game1 " + std::to_string(c.xp) + " xp kazanıldı"), 1);
    EXPECT_EQ(v.gamesPlayed(), 1);
    EXPECT_EQ(v.g->money, c.coins);
    EXPECT_EQ(v.g->xp, c.xp);
    // Doubling is offered only for coins won.
    v.t.seconds(2);
    EXPECT_EQ(v.shown("watchad2xbutton"), c.coins > 0);
    EXPECT_EQ(v.shown("watchad2xtext"), c.coins > 0);
}

// The base is foods ÷ 10 in whole numbers, plus extras, minus bombs. In the last row 250 ÷ 10 =
// 25, × 1.1 = 27.5, rounded to the even 28 and doubled to 56; without a new high score it stays
// 56. Experience there is 250 ÷ 10 = 25.
INSTANTIATE_TEST_SUITE_P(Game1, Game1End,
    ::testing::Values(
        // base 5 + 3 − 1 = 7: 10.5 → 10, 20, 40 with the new high score
        EndCase{5, 57, 3, 1, 0, 40, 57, 10},
        // the same run equal to the stored high score: not a new one
        EndCase{5, 57, 3, 1, 57, 20, 57, 10},
        // base 0 + 0 − 2: −3, −6, then 0 coins, even with a new high score
        EndCase{5, 5, 0, 2, 0, 0, 5, 10},
        // base 0: nothing to double
        EndCase{1, 9, 0, 0, 100, 0, 100, 10},
        // base 5 at level 1: 5.5 → 6, 12
        EndCase{1, 50, 0, 0, 100, 12, 100, 10},
        // level 0: the multiplier is 1
        EndCase{0, 30, 0, 0, 100, 6, 100, 10},
        // experience: 10 up to a score of 109, a tenth of the score from 110
        EndCase{1, 100, 0, 0, 999, 22, 999, 10}, EndCase{1, 109, 0, 0, 999, 22, 999, 10},
        EndCase{1, 110, 0, 0, 999, 24, 999, 11}, EndCase{1, 250, 0, 0, 999, 56, 999, 25}));

TEST(Game1Frame, DoubleMoneyAddsTheCoinsOnceMoreAndShowsTwice) {
    Game1Visit v;
    std::vector<std::string> asked;
    v.g->showRewardedAd = [&](const std::string& purpose) { asked.push_back(purpose); };
    // Level 5 with 57 foods, 3 extras and 1 bomb is the first row of the table above, so the run
    // pays 40.
    v.keeper->infos.levelinfo = 5;
    v.start();
    v.g->catchedfood = 57;
    v.g->extratimecounter = 3;
    v.g->bombcounter = 1;
    v.runOut();
    v.press("skipbutton");
    // Read after the ending has paid, so the 40 coins are already in it and the doubling adds a
    // second 40.
    const int money = v.keeper->infos.moneyinfo;
    ASSERT_EQ(v.g->money, 40);
    v.t.seconds(2);

    v.press("watchad2xbutton");
    EXPECT_EQ(asked, std::vector<std::string>{"doublemoney"});
    v.g->noReward("doublemoney");
    v.t.frames(1);
    EXPECT_TRUE(v.shown("watchad2xbutton")) << "an advertisement without reward leaves the button";
    EXPECT_EQ(v.keeper->infos.moneyinfo, money);

    v.g->doubleMoney();  // the placement: the reward was earned
    v.t.frames(1);
    EXPECT_FALSE(v.shown("watchad2xbutton"));
    EXPECT_FALSE(v.shown("watchad2xtext"));
    EXPECT_EQ(v.keeper->infos.moneyinfo, money) << "half a second later";
    // With the single frame before it, this passes the half second after which the coins arrive.
    v.t.seconds(0.6);
    EXPECT_EQ(v.keeper->infos.moneyinfo, money + 40);
    EXPECT_EQ(v.file("/infos.json")["moneyinfo"], money + 40);
    EXPECT_EQ(v.t.engine().find("moneytext")->get<engine::Text>()->text, "+80");
    // The text shows the doubled 80, but money keeps the coins of the run itself.
    EXPECT_EQ(v.g->money, 40);
    EXPECT_EQ(v.played("doublemoneySound", "soundeffectSRC5"), 1);
    v.t.seconds(1);
    EXPECT_NEAR(v.t.engine().find("moneytext")->transform.scale.x, 1.0f, 0.01f);
}

struct PlayAgainCase {
    int energy;
    bool restarts;
};
class Game1PlayAgain : public ::testing::TestWithParam<PlayAgainCase> {};

TEST_P(Game1PlayAgain, NeedsTenEnergyOrOpensTheNotice) {
    Game1Visit v;
    v.start();
    v.runOut();
    v.press("skipbutton");
    v.t.seconds(2);
    // Set just before the press, so what the run itself cost does not change the number under
    // test.
    v.keeper->infos.energyinfo = GetParam().energy;
    engine::Scene* before = v.t.engine().activeScene();
    v.press("playagainbutton");
    v.t.frames(1);
    if (GetParam().restarts) {
        ASSERT_NE(v.t.engine().activeScene(), before);
        v.bind();
        EXPECT_EQ(v.scene->name(), "game1");
        EXPECT_TRUE(v.shown("startgamepanel"));
        // A fresh visit gets its first touch and its second chance back.
        EXPECT_EQ(v.g->firstTouch, 0);
        EXPECT_FALSE(v.g->secondchanceplayed);
        EXPECT_EQ(v.scale(), 0.0f);
    } else {
        EXPECT_EQ(v.t.engine().activeScene(), before);
        EXPECT_TRUE(v.shown("energydrinkshoppanel"));
        EXPECT_TRUE(v.shown("noenergytext"));
        EXPECT_FALSE(v.shown("energytext"));
        // The end panel stays up behind the notice, so closing the notice leads back to it.
        EXPECT_TRUE(v.shown("endgamePanel"));
        v.press("energynoticeClose");
        EXPECT_FALSE(v.shown("energydrinkshoppanel"));
        EXPECT_FALSE(v.shown("noenergytext"));
    }
}

// Nine is the highest amount that is refused and ten the lowest that is accepted.
INSTANTIATE_TEST_SUITE_P(Game1, Game1PlayAgain, ::testing::Values(PlayAgainCase{9, false}, PlayAgainCase{10, true}));

}  // namespace
}  // namespace pimbo
