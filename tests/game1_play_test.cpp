// Game 1's own play in its real scene: the food interval that follows the score, the bomb waits
// that halve down to 1.5 s, the bomb's push (straight up for a bomb right under the pet), the
// time it takes and the half second after it; the pet kept inside the play area, and following
// only the touches that the screen UI did not take; and its parts of the end, the coin base from
// foods, extra-time items and bombs and the experience from the score.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/physics.h"
#include "engine/ui.h"
#include "games/game1/game1.h"
#include "support/minigame_visit.h"

namespace pimbo {
namespace {

struct Game1Play {
    explicit Game1Play(testing::TestGameOptions options = {})
        : v(testing::game1Scene(), std::move(options)), t(v.t), scene(v.scene), g(&v.controller<games::game1>()) {}
    void start() { v.start(); }
    // Items fall far to the side, where the pet catches nothing.
    void spawnAside() { g->minx = g->maxx = 40; }
    // Runs frames until `count` objects tagged `tag` have been created (counting those there now),
    // and returns the scaled time at which each new one appeared.
    std::vector<double> appearances(const std::string& tag, size_t count, double maxSeconds) {
        std::set<engine::ObjectId> seen;
        std::vector<double> at;
        for (auto& o : scene->objects())
            if (o->tag == tag) seen.insert(o->id());
        for (int f = 0; f < maxSeconds * 60 && at.size() < count; ++f) {
            t.frames(1);
            for (auto& o : scene->objects())
                if (o->tag == tag && seen.insert(o->id()).second) at.push_back(t.engine().time().time);
        }
        return at;
    }

    testing::MiniGameVisit v;
    testing::TestGame& t;
    engine::Scene* scene = nullptr;
    games::game1* g = nullptr;
};

std::vector<double> gaps(const std::vector<double>& at) {
    std::vector<double> d;
    for (size_t i = 1; i < at.size(); ++i) d.push_back(at[i] - at[i - 1]);
    return d;
}

struct IntervalCase {
    int caught;
    float interval;
};
class Game1FoodInterval : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(Game1FoodInterval, FollowsTheFoodsCaughtByTens) {
    Game1Play p;
    p.spawnAside();
    p.start();
    p.g->catchedfood = GetParam().caught;
    // The food of scene start waits its first interval; from the next one on the score sets it.
    auto at = p.appearances("food", 4, 7);
    ASSERT_EQ(at.size(), 4u);
    auto d = gaps(at);
    EXPECT_NEAR(d[1], GetParam().interval, 1.5 / 60);
    EXPECT_NEAR(d[2], GetParam().interval, 1.5 / 60);
    EXPECT_NEAR(p.g->spawntime, GetParam().interval, 1e-6);
    EXPECT_NEAR(games::game1::foodInterval(GetParam().caught), GetParam().interval, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Game1, Game1FoodInterval,
                         ::testing::Values(IntervalCase{9, 1.0f}, IntervalCase{10, 0.9f}, IntervalCase{25, 0.8f},
                                           IntervalCase{69, 0.4f}, IntervalCase{70, 0.3f}, IntervalCase{400, 0.3f}));

TEST(Game1Play, EachFoodLastsItsIntervalAndTwoSecondsMore) {
    Game1Play p;
    p.spawnAside();
    p.start();
    p.t.seconds(1.5);  // past the scene-start food
    auto at = p.appearances("food", 1, 2);
    ASSERT_EQ(at.size(), 1u);
    engine::ObjectId food = 0;
    for (auto& o : p.scene->objects())
        if (o->tag == "food" && !o->destroyed()) food = o->id();
    p.t.seconds(2.9);  // 1 s interval + 2 s, less a little
    EXPECT_NE(p.scene->findById(food), nullptr);
    p.t.seconds(0.2);
    EXPECT_EQ(p.scene->findById(food), nullptr);
}

TEST(Game1Play, BombWaitsHalveDownToOneAndAHalfSeconds) {
    Game1Play p({.tuningOverride = R"({"game1": {"bombspawntime": 8}})"});
    p.spawnAside();
    const double started = p.t.engine().time().time;
    p.start();
    auto at = p.appearances("bomb", 5, 25);
    ASSERT_EQ(at.size(), 5u);
    std::vector<double> waits{at[0] - started};
    for (double d : gaps(at)) waits.push_back(d);
    const double expected[] = {8, 4, 2, 1.5, 1.5};
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(waits[i], expected[i], 2.0 / 60) << "wait " << i;
    EXPECT_EQ(p.g->bombspawntime, 1.5f);
}

struct PushCase {
    float bombDx;  // the bomb's x less the pet's
    int side;      // the sign of the push's sideways part
};
class Game1BombPush : public ::testing::TestWithParam<PushCase> {};

TEST_P(Game1BombPush, PushesAwayFromTheBombOrStraightUp) {
    Game1Play p;
    p.spawnAside();
    p.start();
    p.t.seconds(0.5);  // standing on the ground
    engine::GameObject& pet = *p.scene->find("pimborig");
    const engine::Vec3 at = pet.worldPosition();
    const float clock = p.g->time;
    p.scene->instantiate(p.g->bombtemplate, {at.x + GetParam().bombDx, at.y + 1.6f, -1});
    for (int f = 0; f < 5 && p.g->bombcounter == 0; ++f) p.t.frames(1);
    ASSERT_EQ(p.g->bombcounter, 1);
    EXPECT_TRUE(p.g->inbomb);
    EXPECT_NEAR(p.g->time, clock - 5, 0.2f);
    engine::Vec2 v = pet.get<engine::Rigidbody>()->velocity();
    if (GetParam().side == 0) {
        EXPECT_NEAR(v.x, 0.0f, 1e-4f);
    } else {
        EXPECT_GT(v.x * static_cast<float>(GetParam().side), 1.0f);
    }
    EXPECT_GT(v.y, 0.0f) << "the push lifts the pet";
    EXPECT_NEAR(pet.worldPosition().x - at.x, 0.0f, GetParam().side == 0 ? 1e-4f : 1.0f);

    // The finger does not move the pet while it flies; half a second later the body is stopped.
    p.t.touchAt({60, 700});
    EXPECT_TRUE(p.g->inbomb);
    p.t.seconds(0.5);
    EXPECT_FALSE(p.g->inbomb);
    EXPECT_EQ(p.scene->find("bombexplosion"), nullptr) << "the explosion is removed";
}

INSTANTIATE_TEST_SUITE_P(Game1, Game1BombPush,
                         ::testing::Values(PushCase{0.0f, 0}, PushCase{0.000005f, 0}, PushCase{-0.5f, 1},
                                           PushCase{0.5f, -1}));

struct EdgeCase {
    const char* what;
    float side;  // +1 the right edge, -1 the left
};
class Game1PlayArea : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(Game1PlayArea, ABombAtTheEdgeCannotPushThePetOffTheScreen) {
    const float side = GetParam().side;
    Game1Play p;
    p.spawnAside();
    p.start();
    engine::GameObject& pet = *p.scene->find("pimborig");
    const float halfView = engine::kScreenWidth / 2 / p.scene->camera.pixelsPerUnit();
    const float halfPet = pet.get<engine::Collider>()->size.x / 2 * pet.worldScale().x;
    EXPECT_NEAR(p.g->maxPetX, halfView - halfPet, 1e-4);
    EXPECT_NEAR(p.g->minPetX, -p.g->maxPetX, 1e-6);
    // The finger at the screen's edge: the pet goes as far as it can, all of it still shown.
    const engine::Vec2 edge{side > 0 ? engine::kScreenWidth - 1 : 1, 700};
    p.t.engine().input().pointerDown(edge);
    p.t.frames(1);
    p.t.engine().input().pointerUp(edge);
    p.t.frames(1);
    EXPECT_NEAR(pet.worldPosition().x, side * p.g->maxPetX, 1e-4);
    p.t.seconds(0.5);
    // A bomb on its inner side pushes it outwards.
    const engine::Vec3 at = pet.worldPosition();
    p.scene->instantiate(p.g->bombtemplate, {at.x - side * 0.5f, at.y + 1.6f, -1});
    float furthest = 0;
    for (int f = 0; f < 120; ++f) {
        p.t.frames(1);
        furthest = std::max(furthest, side * pet.worldPosition().x);
    }
    ASSERT_EQ(p.g->bombcounter, 1);
    EXPECT_LE(furthest, p.g->maxPetX + 1e-4f) << "never beyond the edge, not even for a frame";
    EXPECT_NEAR(pet.worldPosition().x, side * p.g->maxPetX, 0.05f);
    EXPECT_NEAR(pet.get<engine::Rigidbody>()->velocity().x, 0, 1e-3);
    // And the next touch still moves it.
    p.t.engine().input().pointerDown({270, 700});
    p.t.frames(1);
    p.t.engine().input().pointerUp({270, 700});
    p.t.frames(1);
    EXPECT_NEAR(pet.worldPosition().x, 0, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Game1, Game1PlayArea, ::testing::Values(EdgeCase{"right", 1}, EdgeCase{"left", -1}),
                         [](const auto& i) { return std::string(i.param.what); });

TEST(Game1Play, ThePetFollowsTheFingerButNotTheButtons) {
    Game1Play p;
    p.spawnAside();
    engine::GameObject& pet = *p.scene->find("pimborig");
    // The touch on the start panel is already play.
    p.t.touchAt({170, 700});
    EXPECT_FALSE(p.g->paused);
    EXPECT_NEAR(pet.worldPosition().x, -100 / 96.0f, 1e-3);
    // The pause button at the top right, then the pause panel's own button: the pet stays put.
    p.t.press("pausebutton");
    EXPECT_TRUE(p.g->paused);
    EXPECT_NEAR(pet.worldPosition().x, -100 / 96.0f, 1e-3);
    p.t.press("continueButton");
    EXPECT_FALSE(p.g->paused);
    EXPECT_NEAR(pet.worldPosition().x, -100 / 96.0f, 1e-3);
    p.t.touchAt({370, 700});
    EXPECT_NEAR(pet.worldPosition().x, 100 / 96.0f, 1e-3);
    // The clock bar and the score are no buttons: a touch on them is play.
    for (const char* hud : {"timerbarback", "score"}) {
        const engine::Vec2 on = engine::uiScreenCenter(*p.scene->find(hud));
        p.t.touchAt(on);
        EXPECT_NEAR(pet.worldPosition().x, (on.x - 270) / 96.0f, 1e-3) << hud;
        p.t.touchAt({370, 700});
    }
}

TEST(Game1Play, ExtraTimeAddsFiveSecondsAndFoodScores) {
    Game1Play p;
    p.spawnAside();
    p.start();
    engine::GameObject& pet = *p.scene->find("pimborig");
    const engine::Vec3 at = pet.worldPosition();
    const float clock = p.g->time;
    p.scene->instantiate(p.g->extratimetemplate, {at.x, at.y + 1.6f, 0});
    p.scene->instantiate(p.g->foodtemplates[0], {at.x + 0.3f, at.y + 1.6f, 0});
    p.t.frames(3);
    EXPECT_EQ(p.g->extratimecounter, 1);
    EXPECT_EQ(p.g->catchedfood, 1);
    EXPECT_NEAR(p.g->time, clock + 5 - 3.0f / 60, 0.05f);
    EXPECT_EQ(p.t.engine().find("score")->get<engine::Text>()->text, "1");
}

// ---- Game 1's parts of the end ----

struct EndCase {
    int level, foods, extras, bombs, storedHigh;
    int coins, highAfter, xp;
};
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << "level " << c.level << ", " << c.foods << " foods, " << c.extras << " extra, " << c.bombs
        << " bombs, stored high " << c.storedHigh;
}
class Game1End : public ::testing::TestWithParam<EndCase> {};

TEST_P(Game1End, PaysForFoodsExtraTimeAndBombsWithExperienceFromTheScore) {
    const EndCase& c = GetParam();
    testing::MiniGameVisit v(testing::game1Scene());
    auto& game = v.controller<games::game1>();
    v.keeper->infos.levelinfo = c.level;
    v.keeper->hscores.game1highscore = c.storedHigh;
    const int money = v.keeper->infos.moneyinfo;
    v.start();
    game.catchedfood = c.foods;
    game.extratimecounter = c.extras;
    game.bombcounter = c.bombs;
    v.stop();
    v.press("skipbutton");

    const bool best = c.foods > c.storedHigh;
    EXPECT_EQ(v.text("moneytext"), "+" + std::to_string(c.coins));
    EXPECT_EQ(v.text("lastscoretext"), "score: " + std::to_string(c.foods));
    EXPECT_EQ(v.text("highscoretext"), "highscore: " + std::to_string(c.highAfter));
    EXPECT_EQ(game.lastscore, c.foods);
    EXPECT_EQ(v.keeper->infos.moneyinfo, money + c.coins);
    EXPECT_EQ(v.file("/infos.json")["moneyinfo"], money + c.coins);
    EXPECT_EQ(v.file("/highscores.json")["game1highscore"], c.highAfter);
    EXPECT_EQ(v.logged("ife girdi"), best ? 1 : 0);
    EXPECT_EQ(v.played(best ? "highscoreSound" : "gameoverSound", "soundeffectSRC5"), 1);
    EXPECT_EQ(v.played(best ? "gameoverSound" : "highscoreSound"), 0);
    EXPECT_EQ(v.logged("game1 " + std::to_string(c.xp) + " xp kazanıldı"), 1);
    EXPECT_EQ(v.gamesPlayed(), 1);
    EXPECT_EQ(game.money, c.coins);
    EXPECT_EQ(game.xp, c.xp);
    // Doubling is offered only for coins won.
    v.t.seconds(2);
    EXPECT_EQ(v.shown("watchad2xbutton"), c.coins > 0);
    EXPECT_EQ(v.shown("watchad2xtext"), c.coins > 0);
}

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

}  // namespace
}  // namespace pimbo
