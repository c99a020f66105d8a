// Game 2's own play in its real scene: the flap and when a tap does nothing, the knock-out by
// whatever solid the pet touches (only the first contact counts), scoring the gaps passed (only
// while the run is live), what becomes of the obstacles at a knock-out, starting again with one
// obstacle spawner, the clouds reaching their remover; and its parts of the end: the coin base and
// the experience from the score, and play again from 5 energy.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/physics.h"
#include "games/game2/game2charactercontroller.h"
#include "games/game2/game2cloudmove.h"
#include "games/game2/game2obstaclecontroller.h"
#include "games/game2/game2obstaclemove.h"
#include "support/minigame_visit.h"
#include "support/table_cases.h"

namespace pimbo {
namespace {

using games::game2obstaclecontroller;
using testing::PrintTo;
constexpr float kFrame = 1.0f / 60;

// One visit of "game2": the shipped tuning unless a test gives its own (the held-still pet of the
// frame's tables by default is not what these tests fly with).
struct Game2Play {
    explicit Game2Play(std::string tuning = "{}")
        : v(testing::game2Scene(), {.tuningOverride = std::move(tuning)}),
          t(v.t),
          g(&v.controller<game2obstaclecontroller>()),
          bird(*g->pimbobird),
          body(*bird.get<engine::Rigidbody>()),
          pet(*bird.get<games::game2charactercontroller>()) {}

    // Obstacles now in the scene (not removed).
    std::vector<engine::GameObject*> obstacles() const {
        std::vector<engine::GameObject*> all;
        for (auto& o : v.scene->objects())
            if (o->tag == "obstacle" && !o->destroyed()) all.push_back(o.get());
        return all;
    }
    // Runs frames for `seconds` and returns the scaled time at which each new obstacle appeared.
    std::vector<double> obstaclesMade(double seconds) {
        std::set<engine::ObjectId> seen;
        for (auto* o : obstacles()) seen.insert(o->id());
        std::vector<double> at;
        for (int f = 0; f < seconds * 60; ++f) {
            t.frames(1);
            for (auto* o : obstacles())
                if (seen.insert(o->id()).second) at.push_back(v.now());
        }
        return at;
    }
    // Runs frames until the condition holds (at most `seconds`).
    bool until(const std::function<bool()>& done, double seconds) {
        for (int f = 0; f < seconds * 60; ++f) {
            if (done()) return true;
            t.frames(1);
        }
        return done();
    }

    testing::MiniGameVisit v;
    testing::TestGame& t;
    game2obstaclecontroller* g;
    engine::GameObject& bird;
    engine::Rigidbody& body;
    games::game2charactercontroller& pet;
};

// ---- Flying ----

TEST(Game2Play, EveryTapWhileTheRunIsLiveFlapsTheFirstTouchToo) {
    Game2Play p;
    const engine::Vec3 waiting = p.bird.worldPosition();
    p.t.seconds(2);
    EXPECT_EQ(p.bird.worldPosition().y, waiting.y) << "the pet hangs still before the first touch";
    EXPECT_EQ(p.v.played("jumpSound"), 0);

    p.v.start();
    EXPECT_EQ(p.v.played("jumpSound", "soundeffectSRC2"), 1) << "the touch that starts the game flaps";
    p.t.frames(1);  // scaled time runs from the frame after the touch
    EXPECT_GT(p.bird.worldPosition().y, waiting.y);
    p.t.seconds(0.6);
    const float falling = p.body.velocity().y;
    EXPECT_LT(falling, 0.0f) << "gravity pulls it down again";
    // About 3 × 9.81 units per second per second.
    p.t.frames(6);
    EXPECT_NEAR(p.body.velocity().y - falling, -3 * 9.81f * 6 * kFrame, 0.3f);

    p.t.touchAt({400, 300});
    EXPECT_NEAR(p.body.velocity().y, 7.5f - 3 * 9.81f * kFrame, 0.3f) << "the tap's speed, less a frame of gravity";
    EXPECT_NEAR(p.body.velocity().x, 0.0f, 1e-4f);
    EXPECT_EQ(p.v.played("jumpSound", "soundeffectSRC2"), 2);
    EXPECT_EQ(p.bird.worldPosition().x, -1.0f) << "it flies at a fixed x";
}

TEST(Game2Play, ATapWhilePausedDoesNotMoveThePet) {
    Game2Play p;
    p.v.start();
    p.t.seconds(0.3);
    p.v.press("pausebutton");
    ASSERT_TRUE(p.g->paused);
    const int flaps = p.v.played("jumpSound");
    const engine::Vec3 at = p.bird.worldPosition();
    const float speed = p.body.velocity().y;
    p.t.touchAt({270, 800});
    p.t.seconds(1);
    EXPECT_EQ(p.bird.worldPosition().y, at.y);
    EXPECT_EQ(p.body.velocity().y, speed);
    EXPECT_EQ(p.v.played("jumpSound"), flaps);
}

// What the pet runs into: the ground, the sky's edge or a pillar.
struct KnockCase {
    const char* what;
    const char* tuning;
    engine::Vec2 push;  // the pet's speed after the first touch
    bool hover;         // kept at that speed, as a flying pet is always moving
};
class Game2KnockOut : public ::testing::TestWithParam<KnockCase> {};

TEST_P(Game2KnockOut, TheFirstSolidContactKnocksThePetOutAndStopsTheSpawner) {
    Game2Play p(GetParam().tuning);
    p.v.start();
    p.body.setVelocity(GetParam().push);
    ASSERT_TRUE(p.until(
        [&] {
            if (GetParam().hover && !p.pet.dead) p.body.setVelocity(GetParam().push);
            return p.pet.dead;
        },
        4))
        << "knocked out";
    EXPECT_FALSE(p.g->gameison);
    EXPECT_FALSE(p.g->spawning()) << "no new obstacle comes after a knock-out";
    p.t.frames(1);
    EXPECT_TRUE(p.v.shown("secondchancepanel"));
    EXPECT_EQ(p.v.played("loseSound", "soundeffectSRC3"), 1);

    // It falls on and lands; nothing more happens until it is put back.
    p.t.seconds(2);
    EXPECT_TRUE(p.pet.dead);
    EXPECT_EQ(p.v.played("loseSound"), 1);
    p.t.touchAt({270, 800});
    EXPECT_LT(p.body.velocity().y, 0.5f) << "taps do nothing while it is knocked out";
    EXPECT_EQ(p.v.played("jumpSound"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Game2, Game2KnockOut,
    ::testing::Values(
        // no flap after the first: it drops to the ground
        KnockCase{"ground", R"({"game2": {"velocity": 0}})", {0, 0}, false},
        // flung upwards with nothing pulling it back
        KnockCase{"ceiling", R"({"game2": {"gravityScale": 0}})", {0, 6}, false},
        // held still while a pillar comes at it, the gap far above
        KnockCase{"pillar", R"({"game2": {"gravityScale": 0, "velocity": 0, "minY": 2.2, "maxY": 2.2}})", {0, 0},
                  true}),
    testing::caseName<KnockCase>);

// ---- Scoring ----

TEST(Game2Play, EachGapPassedScoresOnceWithThePetHeldStill) {
    Game2Play p(testing::kGame2HeldStill);
    p.v.start();
    // The first obstacle comes in 5 units to the right of the pet and slides 2.5 a second: the pet
    // (0.5 wide) enters its gap zone (0.3 wide) 4.6 units later, 1.84 s after the start; the next
    // ones follow every 2.2 s.
    p.t.seconds(1.75);
    EXPECT_EQ(p.g->score, 0);
    p.t.seconds(0.2);
    EXPECT_EQ(p.g->score, 1);
    p.t.seconds(2.0);
    EXPECT_EQ(p.g->score, 1);
    p.t.seconds(0.2);
    EXPECT_EQ(p.g->score, 2);
    p.t.seconds(2.2);
    EXPECT_EQ(p.g->score, 3);
    p.t.frames(1);
    EXPECT_EQ(p.v.text("scoretext"), "3");
    EXPECT_EQ(p.v.played("scoreSound", "soundeffectSRC1"), 3);
    EXPECT_FALSE(p.pet.dead);
    EXPECT_TRUE(p.g->gameison);
}

TEST(Game2Play, AKnockedOutPetPassingAGapScoresNothing) {
    Game2Play p(testing::kGame2HeldStill);
    p.v.start();
    p.t.seconds(1.5);  // the first obstacle is half a second away
    ASSERT_EQ(p.obstacles().size(), 1u);
    p.v.game.stop(*p.g);
    p.t.seconds(0.6);  // it slides on into the pet (and goes at 2.2 s, when it becomes removable)
    ASSERT_EQ(p.obstacles().size(), 1u);
    EXPECT_LT(p.obstacles().front()->worldPosition().x, -1.0f) << "its gap zone is at the pet";
    EXPECT_EQ(p.g->score, 0);
    EXPECT_EQ(p.v.played("scoreSound"), 0);
}

TEST(Game2Play, AtAKnockOutTheRemovableObstaclesGoTheNewestSlidesOnThenGoesToo) {
    Game2Play p(testing::kGame2HeldStill);
    p.v.start();
    p.t.seconds(3);  // the first is removable, the second is the newest
    auto now = p.obstacles();
    ASSERT_EQ(now.size(), 2u);
    const engine::ObjectId older = now[0]->id(), newest = now[1]->id();
    EXPECT_TRUE(now[0]->get<games::game2obstaclemove>()->killable);
    EXPECT_FALSE(now[1]->get<games::game2obstaclemove>()->killable);
    const float x = now[1]->worldPosition().x;

    p.v.stop();
    p.t.frames(1);
    EXPECT_EQ(p.v.scene->findById(older), nullptr) << "the removable one goes at once";
    ASSERT_NE(p.v.scene->findById(newest), nullptr);
    EXPECT_LT(p.v.scene->findById(newest)->worldPosition().x, x) << "the newest slides on";
    // It was made at 2.2 s: removable, and so gone, at 4.4 s, when the spawner's wait would have ended.
    p.t.seconds(1.3);
    EXPECT_NE(p.v.scene->findById(newest), nullptr);
    p.t.seconds(0.2);
    EXPECT_EQ(p.v.scene->findById(newest), nullptr);
    EXPECT_TRUE(p.obstacles().empty());
    EXPECT_FALSE(p.g->spawning());
}

TEST(Game2Play, SevenGapsThenTheGroundTheSecondChanceDeclinedPaysSixteenAtLevelOne) {
    Game2Play p(testing::kGame2HeldStill);
    p.v.keeper->infos.levelinfo = 1;
    p.v.keeper->hscores.game2highscore = 10;
    const int money = p.v.keeper->infos.moneyinfo;
    p.v.start();
    ASSERT_TRUE(p.until([&] { return p.g->score == 7; }, 16));
    p.body.setGravityScale(3);  // it stops flying and drops onto the ground
    ASSERT_TRUE(p.until([&] { return p.pet.dead; }, 2));
    p.t.frames(1);
    EXPECT_TRUE(p.v.shown("secondchancepanel"));
    p.t.seconds(1);
    p.v.press("skipbutton");
    // 7 × 1.1 = 7.7 → 8, doubled 16; 7 is no new high score over 10.
    EXPECT_TRUE(p.v.shown("endgamePanel"));
    EXPECT_EQ(p.v.text("lastscoretext"), "score: 7");
    EXPECT_EQ(p.v.text("highscoretext"), "highscore: 10");
    EXPECT_EQ(p.v.text("moneytext"), "+16");
    EXPECT_EQ(p.v.file("/infos.json")["moneyinfo"], money + 16);
    EXPECT_EQ(p.v.file("/highscores.json")["game2highscore"], 10);
    EXPECT_EQ(p.v.played("gameoverSound", "soundeffectSRC3"), 1);
    EXPECT_EQ(p.v.logged("game2 10 xp kazanıldı"), 1);
    EXPECT_EQ(p.v.gamesPlayed(), 1);
}

// ---- Starting again ----

TEST(Game2Play, KeepPlayingPutsThePetBackClearsTheSkyAndASecondKnockOutEnds) {
    Game2Play p;
    p.v.start();
    p.v.loadAds();
    ASSERT_TRUE(p.until([&] { return p.pet.dead; }, 4));  // no more flaps: it drops to the ground
    p.t.seconds(1);
    ASSERT_FALSE(p.obstacles().empty()) << "the newest obstacle is still sliding";
    p.v.press("keepplaybutton");
    p.v.watchAd();

    // The countdown: the pet stilled at (−1, −2), no obstacle, none coming.
    ASSERT_TRUE(p.v.shown("startingagainpanel"));
    EXPECT_EQ(p.v.text("startingagaintext"), "3");
    EXPECT_EQ(p.bird.worldPosition().x, -1.0f);
    EXPECT_EQ(p.bird.worldPosition().y, -2.0f);
    EXPECT_TRUE(p.obstacles().empty());
    EXPECT_FALSE(p.g->spawning());
    std::vector<double> made = p.obstaclesMade(3.1);
    EXPECT_TRUE(made.empty());
    EXPECT_NEAR(p.bird.worldPosition().y, -2.0f, 1e-4f) << "held without gravity through the countdown";
    EXPECT_EQ(p.body.velocity().y, 0.0f);
    EXPECT_TRUE(p.pet.dead);

    // Play resumes: gravity back, the pet alive, the first new obstacle at once.
    made = p.obstaclesMade(0.2);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_FALSE(p.v.shown("startingagainpanel"));
    EXPECT_TRUE(p.g->gameison);
    EXPECT_FALSE(p.pet.dead);
    EXPECT_EQ(p.body.gravityScale, 3.0f);
    EXPECT_TRUE(p.g->spawning());
    EXPECT_GT(p.obstacles().front()->worldPosition().x, 3.4f) << "it has just come in";

    // Falling again, it lands on the ground: straight to the end.
    ASSERT_TRUE(p.until([&] { return p.pet.dead; }, 2));
    p.t.frames(1);
    EXPECT_EQ(p.v.logged(" second chance den  girdi"), 1);
    EXPECT_EQ(p.v.logged("skiptoendgame"), 1);
    EXPECT_TRUE(p.v.shown("endgamePanel"));
    EXPECT_FALSE(p.v.shown("secondchancepanel"));
    EXPECT_EQ(p.v.played("loseSound"), 1);
    EXPECT_EQ(p.v.gamesPlayed(), 1);
}

// The paid second chance is worth having: play resumes with a flap, so a player who taps half a
// second after the countdown (an ordinary reaction) keeps the pet flying; one who never taps
// still lands, as before.
TEST(Game2Play, AfterStartingAgainAnOrdinaryReactionKeepsThePetInTheAir) {
    for (const bool taps : {true, false}) {
        SCOPED_TRACE(taps ? "tapping after half a second" : "never tapping");
        Game2Play p;
        p.v.start();
        p.v.loadAds();
        ASSERT_TRUE(p.until([&] { return p.pet.dead; }, 4));
        p.v.press("keepplaybutton");
        p.v.watchAd();
        const int flaps = p.v.played("jumpSound");
        ASSERT_TRUE(p.until([&] { return p.g->gameison; }, 4));
        p.t.frames(1);
        EXPECT_GT(p.body.velocity().y, 0.0f) << "it rises as play resumes";
        EXPECT_EQ(p.v.played("jumpSound"), flaps + 1) << "and the flap is heard";
        EXPECT_FALSE(p.until([&] { return p.pet.dead; }, 0.5)) << "down before a player could react";
        if (taps) {
            p.t.touchAt({270, 700});
            EXPECT_FALSE(p.until([&] { return p.pet.dead; }, 0.4)) << "the tap saved it";
        } else {
            EXPECT_TRUE(p.until([&] { return p.pet.dead; }, 1.0)) << "with no tap it lands";
        }
    }
}

TEST(Game2Play, ALongSpawnIntervalStillLeavesOneSpawnerAfterStartingAgain) {
    // The interval outlasts the second chance and the countdown together.
    Game2Play p(R"({"game2": {"gravityScale": 0, "velocity": 0, "minY": 0.5, "maxY": 0.5, "petStartY": 0.5,
                              "petResetY": 0.5, "timeBetweenSpawn": 6}})");
    p.v.start();
    p.v.loadAds();
    p.t.seconds(0.5);
    p.v.stop();
    p.v.press("keepplaybutton");
    p.v.watchAd();
    const double resumed = p.v.now() + 3.25;
    std::vector<double> made = p.obstaclesMade(3.25 + 13);
    ASSERT_EQ(made.size(), 3u) << "at the restore, then every 6 s, and nothing more";
    EXPECT_NEAR(made[0], resumed, 1.5 * kFrame);
    EXPECT_NEAR(made[1] - made[0], 6.0, 1.5 * kFrame);
    EXPECT_NEAR(made[2] - made[1], 6.0, 1.5 * kFrame);
}

TEST(Game2Play, AnObstacleSlidingByDuringTheCountdownScoresNothing) {
    Game2Play p(testing::kGame2HeldStill);
    p.v.start();
    p.v.loadAds();
    p.t.seconds(0.5);
    p.v.stop();
    p.v.press("keepplaybutton");
    p.v.watchAd();
    ASSERT_TRUE(p.v.shown("startingagainpanel"));
    // One left over from before, right at the pet as the countdown runs.
    p.v.scene->instantiate(p.g->obstacle, {-0.4f, 0.5f, 0});
    p.t.seconds(1);
    EXPECT_EQ(p.g->score, 0);
    EXPECT_EQ(p.v.played("scoreSound"), 0);
}

// ---- Clouds ----

TEST(Game2Play, CloudsDriftLeftAndGoAtTheirRemover) {
    Game2Play p;
    p.v.start();
    engine::Scene& scene = *p.v.scene;
    const float removerX = scene.find("cloudkiller")->worldPosition().x;
    engine::GameObject& near = scene.instantiate(p.g->cloudlist[0], {removerX + 2.0f, 1, 0});
    engine::GameObject& far = scene.instantiate(p.g->cloudlist[1], {1.5f, 1, 0});
    const engine::ObjectId nearId = near.id(), farId = far.id();
    p.t.frames(1);
    auto* drift = near.get<games::game2cloudmove>();
    EXPECT_GE(drift->cloudspeed, 0.1f);
    EXPECT_LE(drift->cloudspeed, 1.0f);
    drift->cloudspeed = 3;  // half a second from the remover
    far.get<games::game2cloudmove>()->cloudspeed = 1;
    p.t.seconds(1);
    EXPECT_EQ(scene.findById(nearId), nullptr) << "the cloud met its remover";
    ASSERT_NE(scene.findById(farId), nullptr) << "a cloud away from it stays";
    EXPECT_NEAR(scene.findById(farId)->worldPosition().x, 0.5f, 0.05f);
}

TEST(Game2Play, CloudsKeepComingEveryFiveToNineSeconds) {
    Game2Play p(testing::kGame2HeldStill);
    p.v.start();
    std::set<engine::ObjectId> seen;
    std::vector<double> at;
    auto look = [&] {
        for (auto& o : p.v.scene->objects())
            if (o->name() == "cloud" && !o->destroyed() && seen.insert(o->id()).second) at.push_back(p.v.now());
    };
    look();
    for (int f = 0; f < 60 * 40; ++f) {
        p.t.frames(1);
        look();
    }
    ASSERT_GE(at.size(), 5u);
    for (size_t i = 1; i < at.size(); ++i) {
        const double gap = at[i] - at[i - 1];
        EXPECT_NEAR(gap, std::round(gap), 1.5 * kFrame) << "whole seconds";
        EXPECT_GE(gap, 5 - kFrame);
        EXPECT_LE(gap, 9 + kFrame);
    }
}

// ---- Game 2's parts of the end ----

struct EndCase {
    const char* what;
    int level, score, storedHigh;
    int coins, xp;
};
class Game2End : public ::testing::TestWithParam<EndCase> {};

TEST_P(Game2End, PaysTheScoreAsItsCoinBaseWithExperienceInWholeTens) {
    const EndCase& c = GetParam();
    testing::MiniGameVisit v(testing::game2Scene());
    auto& game = v.controller<game2obstaclecontroller>();
    v.keeper->infos.levelinfo = c.level;
    v.keeper->hscores.game2highscore = c.storedHigh;
    const int money = v.keeper->infos.moneyinfo;
    v.start();
    v.stop();
    game.score = c.score;
    v.press("skipbutton");

    const bool best = c.score > c.storedHigh;
    EXPECT_EQ(v.text("moneytext"), "+" + std::to_string(c.coins));
    EXPECT_EQ(v.text("lastscoretext"), "score: " + std::to_string(c.score));
    EXPECT_EQ(v.keeper->infos.moneyinfo, money + c.coins);
    EXPECT_EQ(v.file("/highscores.json")["game2highscore"], best ? c.score : c.storedHigh);
    EXPECT_EQ(v.logged("ife girdi"), 0);
    EXPECT_EQ(v.played(best ? "highscoreSound" : "gameoverSound", "soundeffectSRC3"), 1);
    EXPECT_EQ(v.logged("game2 " + std::to_string(c.xp) + " xp kazanıldı"), 1);
    EXPECT_EQ(v.file("/infos.json")["xpinfo"].get<int>() >= 0, true);
    EXPECT_EQ(game.xp, c.xp);
    EXPECT_EQ(games::game2obstaclecontroller::experienceFor(c.score), c.xp);
}

INSTANTIATE_TEST_SUITE_P(
    Game2, Game2End,
    ::testing::Values(
        // 7 × 1.1 = 7.7 → 8, doubled 16
        EndCase{"sevenAtLevelOne", 1, 7, 50, 16, 10},
        // with a new high score, 32
        EndCase{"sevenAtLevelOneBest", 1, 7, 0, 32, 10},
        // 2.1 × 15 is 31.4999981 in single precision: 31, not the 32 that exact arithmetic gives
        EndCase{"singlePrecision", 11, 15, 99, 62, 10},
        EndCase{"nothingPassed", 3, 0, 0, 0, 10},
        // experience: 10 up to a score of 19, then the score's whole tens
        EndCase{"ten", 0, 10, 99, 20, 10}, EndCase{"nineteen", 0, 19, 99, 38, 10},
        EndCase{"twenty", 0, 20, 99, 40, 20}, EndCase{"fiftySeven", 0, 57, 99, 114, 50}),
    testing::caseName<EndCase>);

class Game2PlayAgain : public ::testing::TestWithParam<int> {};

TEST_P(Game2PlayAgain, RestartsFromFiveEnergyAndTheNewVisitTakesItsFive) {
    const int energy = GetParam();
    testing::MiniGameVisit v(testing::game2Scene());
    v.start();
    v.stop();
    v.press("skipbutton");
    v.t.seconds(2);
    v.keeper->decreaseEnergy(v.keeper->infos.energyinfo - energy);
    engine::Scene* before = v.t.engine().activeScene();
    v.press("playagainbutton");
    v.t.frames(1);
    ASSERT_NE(v.t.engine().activeScene(), before);
    v.bind();
    EXPECT_EQ(v.scene->name(), "game2");
    EXPECT_TRUE(v.shown("startgamePanel"));
    EXPECT_EQ(v.controller<game2obstaclecontroller>().score, 0);
    v.start();
    v.t.seconds(1.1);
    EXPECT_EQ(v.keeper->infos.energyinfo, energy - 5);
    EXPECT_EQ(v.file("/infos.json")["energyinfo"], energy - 5);
}

INSTANTIATE_TEST_SUITE_P(Game2, Game2PlayAgain, ::testing::Values(5, 7, 9));

}  // namespace
}  // namespace pimbo
