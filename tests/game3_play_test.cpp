// Game 3's own play in its real scene: the combo series on a straight climb, re-landings that score
// nothing, cloud platforms that carry the pet once, batches that keep coming however the platforms
// went, one-way platforms that bounce the pet only when it comes down on them, the remover under
// the view, tilt steering on scaled time, the place the pet goes back to after a second chance,
// and the game's parts of the end: the coin base with its floor of one, and the experience.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/physics.h"
#include "engine/sprite_renderer.h"
#include "games/game3/game3.h"
#include "support/minigame_visit.h"

namespace pimbo {
namespace {

using games::game3charactercontroller;
using games::game3platform;
using games::game3platformcontroller;
using games::platforms;

// A climb on platforms laid out by the tuning: `gap` apart, all at x 0, of one kind.
std::string straightClimb(float gap, const std::string& kind = "plain", int batch = 100) {
    int cloudUpTo = kind == "cloud" ? 99 : -1;
    return R"({"game3platformcontroller": {"ranXMin": 0, "ranXMax": 0, "ranYMin": )" + std::to_string(gap) +
           R"(, "ranYMax": )" + std::to_string(gap) + R"(, "cloudUpTo": )" + std::to_string(cloudUpTo) +
           R"(, "movingUpTo": -1, "batch": )" + std::to_string(batch) + "}}";
}

struct Game3Play {
    explicit Game3Play(std::string tuning = {})
        : v(testing::game3Scene(), testing::TestGameOptions{.tuningOverride = std::move(tuning)}),
          t(v.t),
          g(&v.controller<game3platformcontroller>()),
          pet(g->character()) {}
    void start() { v.start(); }
    float petY() const { return g->pimbo->worldPosition().y; }
    float petX() const { return g->pimbo->worldPosition().x; }
    // Runs frames and notes the score each time it changes, until `count` changes or `seconds`.
    std::vector<int> scores(size_t count, double seconds) {
        std::vector<int> seen;
        int last = pet->score;
        for (int f = 0; f < seconds * 60 && seen.size() < count; ++f) {
            t.frames(1);
            if (pet->score != last) seen.push_back(last = pet->score);
        }
        return seen;
    }
    std::vector<game3platform*> platformsOf(platforms kind) {
        std::vector<game3platform*> found;
        for (auto& o : v.scene->objects())
            if (auto* p = o->get<game3platform>(); p && !o->destroyed() && p->platformKind == kind) found.push_back(p);
        return found;
    }
    game3platform* startPlatform() {
        for (auto& o : v.scene->objects())
            if (auto* p = o->get<game3platform>(); p && !o->destroyed() && !p->counted) return p;
        return nullptr;
    }

    testing::MiniGameVisit v;
    testing::TestGame& t;
    game3platformcontroller* g;
    game3charactercontroller* pet;
};

TEST(Game3Combo, AStraightClimbScoresTheSeriesThenTwoHundredEach) {
    Game3Play p(straightClimb(3));
    p.start();
    auto got = p.scores(13, 40);
    // 100, 110, ... 190 for the first ten first landings, then 200 each.
    std::vector<int> want{100, 210, 330, 460, 600, 750, 910, 1080, 1260, 1450, 1650, 1850, 2050};
    EXPECT_EQ(got, want);
    EXPECT_EQ(p.pet->combo, 13);
    EXPECT_EQ(p.g->scoreLabel->text, "2050");
    EXPECT_EQ(game3charactercontroller::pointsFor(0), 100);
    EXPECT_EQ(game3charactercontroller::pointsFor(9), 190);
    EXPECT_EQ(game3charactercontroller::pointsFor(25), 200);
}

TEST(Game3Combo, ALandingOnAUsedPlatformScoresNothingAndEndsTheCombo) {
    // The next platform is out of reach: the pet comes back to the start platform each time.
    Game3Play p(straightClimb(7));
    p.start();
    auto got = p.scores(2, 8);
    EXPECT_EQ(got, std::vector<int>{100}) << "only the first landing scores";
    game3platform* first = p.startPlatform();
    ASSERT_NE(first, nullptr);
    EXPECT_GE(first->touchCount, 3);
    EXPECT_EQ(p.pet->combo, 0);
    // Reached now, the next platform starts the series again at 100.
    first->gameObject().transform.position.y += 3.5f;
    got = p.scores(1, 6);
    EXPECT_EQ(got, std::vector<int>{200});
}

TEST(Game3Combo, ThreeSecondsWithoutAScoringLandingEndTheCombo) {
    Game3Play p(straightClimb(7));
    p.start();
    ASSERT_EQ(p.scores(1, 3), std::vector<int>{100});
    EXPECT_NEAR(p.pet->comboCountdown, 3, 3.0 / 60 * 40);
    // Held in the air, away from every platform, with a combo of 4 and a second left on it.
    p.g->pimbo->setWorldPosition({0, p.petY() + 2, 0});
    p.g->rb->setGravityScale(0);
    p.g->rb->setVelocity({0, 0});
    p.pet->combo = 4;
    p.pet->comboCountdown = 1;
    p.g->pauseGame();
    p.t.seconds(2);
    EXPECT_EQ(p.pet->combo, 4) << "paused, the countdown stands";
    p.g->pauseGame();
    p.t.seconds(0.9);
    EXPECT_EQ(p.pet->combo, 4);
    p.t.seconds(0.2);
    EXPECT_EQ(p.pet->combo, 0);
}

TEST(Game3Clouds, ACloudCarriesThePetOnceThenFadesAndGoes) {
    Game3Play p(straightClimb(3, "cloud"));
    auto clouds = p.platformsOf(platforms::platformCloud);
    ASSERT_FALSE(clouds.empty());
    const engine::ObjectId firstCloud = clouds.front()->gameObject().id();
    p.start();
    // The start platform, then the first cloud.
    ASSERT_EQ(p.scores(2, 8), (std::vector<int>{100, 210}));
    engine::GameObject* cloud = p.v.scene->findById(firstCloud);
    ASSERT_NE(cloud, nullptr);
    auto* c = cloud->get<game3platform>();
    EXPECT_EQ(c->touchCount, 1);
    EXPECT_TRUE(c->usedUp);
    EXPECT_FALSE(c->top->enabled) << "nothing lands on it again";
    EXPECT_FALSE(c->area->enabled);
    p.t.seconds(0.45);
    EXPECT_LT(c->sprite->color.a, 0.1f);
    p.t.seconds(0.1);
    EXPECT_EQ(p.v.scene->findById(firstCloud), nullptr) << "gone half a second after its bounce";
    EXPECT_EQ(p.g->cloudsRemoved, 1);
}

TEST(Game3Batches, AnAllCloudClimbStillGetsNewBatches) {
    // Batches of 12: every cloud used up takes one off; more than ten in a batch would have
    // stopped the refill if only the remover's count were weighed.
    Game3Play p(straightClimb(3, "cloud", 12));
    ASSERT_EQ(p.g->platformCount, 12);
    p.start();
    auto got = p.scores(40, 80);
    ASSERT_EQ(got.size(), 40u) << "the pet ran out of platforms";
    EXPECT_GE(p.g->platformCount, 48);
    EXPECT_GT(p.g->livePlatforms(), p.g->draws.refillAtOrBelow);
    EXPECT_GE(p.g->cloudsRemoved, 38);
    EXPECT_FALSE(p.v.shown("secondchancepanel"));
}

TEST(Game3Batches, TheRemoverTakesThePlatformsThatDropOutOfSight) {
    Game3Play p(straightClimb(3));
    p.start();
    p.scores(10, 30);
    auto* remover = p.g->remover();
    ASSERT_NE(remover, nullptr);
    EXPECT_GE(remover->destroyedPlatform, 5);
    EXPECT_EQ(p.startPlatform(), nullptr) << "the start platform went too";
    // Everything left is at or above the view's foot.
    const engine::Camera& cam = p.v.scene->camera;
    for (auto* pl : p.platformsOf(platforms::platform))
        EXPECT_GT(pl->gameObject().worldPosition().y, cam.position.y - cam.orthographicSize - 1.5f);
    EXPECT_EQ(p.g->livePlatforms(), 100 - remover->destroyedCounted);
}

// ---- Landing ----

TEST(Game3Landing, TheContactTellsComingDownFromGoingUp) {
    // Our contacts give the pet's velocity minus the platform's.
    EXPECT_TRUE(game3charactercontroller::comesDown({0, -6}));
    EXPECT_TRUE(game3charactercontroller::comesDown({2, 0}));
    EXPECT_FALSE(game3charactercontroller::comesDown({0, 0.5f}));
    // A platform rising faster than the pet falls still comes up under it.
    EXPECT_TRUE(game3charactercontroller::comesDown(engine::Vec2{0, -1} - engine::Vec2{0, 2}));
}

TEST(Game3Landing, ThePetPassesUpThroughAPlatformAndBouncesOnItComingDown) {
    Game3Play p(straightClimb(9));  // nothing else in reach
    engine::GameObject& above = p.g->placePlatform({0, p.petY() + 2.0f, 0});
    auto* platform = above.get<game3platform>();
    p.start();
    // Up from the start platform, through this one (no bounce on the way up) ...
    float highest = p.petY();
    bool scoredRising = false;
    for (int f = 0; f < 90; ++f) {
        p.t.frames(1);
        highest = std::max(highest, p.petY());
        if (p.g->rb->velocity().y > 0 && platform->touchCount > 0) scoredRising = true;
        if (p.g->rb->velocity().y < 0 && highest > above.worldPosition().y + 0.5f) break;
    }
    EXPECT_FALSE(scoredRising);
    EXPECT_GT(highest, above.worldPosition().y + 1.0f) << "it went through";
    // ... and back down onto it, which bounces it up again instead of letting it stand there (the
    // combo of the start platform's landing goes on).
    ASSERT_EQ(p.scores(1, 3), std::vector<int>{210});
    EXPECT_EQ(platform->touchCount, 1);
    p.t.seconds(0.3);
    EXPECT_GT(p.g->rb->velocity().y, 1.0f);
    EXPECT_GT(p.petY(), above.worldPosition().y + 1.0f);
}

TEST(Game3Landing, TheBounceReachesTheTunedHeight) {
    Game3Play p(straightClimb(9));
    p.start();
    ASSERT_EQ(p.scores(1, 2), std::vector<int>{100});
    const float from = p.petY();
    float highest = from;
    for (int f = 0; f < 90; ++f) {
        p.t.frames(1);
        highest = std::max(highest, p.petY());
    }
    EXPECT_NEAR(highest - from, 4.6f, 0.25f);
}

// ---- Steering ----

TEST(Game3Tilt, MovesNothingBeforeTheFirstTouchOrWhilePaused) {
    Game3Play p;
    p.t.engine().input().setTilt(1);
    const float x0 = p.petX();
    p.t.seconds(1);
    EXPECT_FLOAT_EQ(p.petX(), x0) << "before the first touch";
    p.start();
    p.g->pauseGame();
    p.t.frames(2);
    const float x1 = p.petX();
    p.t.seconds(1);
    EXPECT_FLOAT_EQ(p.petX(), x1) << "paused";
    p.g->pauseGame();
    p.t.frames(1);  // the frame that lifts the pause still ran on stopped time
    EXPECT_FLOAT_EQ(p.petX(), x1);
    p.t.frames(6);
    EXPECT_NEAR(p.petX() - x1, 10.0f * 6 / 60, 0.02f) << "10 units a second at full tilt";
    p.t.seconds(1);
    EXPECT_FLOAT_EQ(p.petX(), p.g->maxPetX) << "and no further than the edge";
    p.t.engine().input().setTilt(-0.5f);
    p.t.frames(6);
    EXPECT_NEAR(p.petX(), p.g->maxPetX - 0.5f, 0.02f);
}

// ---- Second chance ----

TEST(Game3KeepPlay, ThePetGoesBackAbovePutUnderItAndBouncesAfterTheCountdown) {
    Game3Play p(straightClimb(9));
    p.v.ads->setFill(services::HouseAds::Fill::Always);
    p.start();
    p.v.loadAds();
    ASSERT_EQ(p.pet->score, 100);
    p.v.stop();
    ASSERT_TRUE(p.v.shown("secondchancepanel"));
    const float dead = p.g->remover()->deadhigh;
    p.v.press("keepplaybutton");
    p.v.watchAd();
    EXPECT_TRUE(p.v.shown("startingagainpanel"));
    EXPECT_NEAR(p.petY(), dead + 6, 0.05f);
    game3platform* under = nullptr;
    for (auto& o : p.v.scene->objects())
        if (auto* pl = o->get<game3platform>(); pl && !pl->counted && o->worldPosition().y > dead)
            under = pl;
    ASSERT_NE(under, nullptr);
    EXPECT_NEAR(under->gameObject().worldPosition().y, dead + 5, 1e-4);
    // Held in the air over it through the countdown, a tilt or not.
    const float x = p.petX();
    p.t.engine().input().setTilt(1);
    p.t.seconds(3);
    EXPECT_NEAR(p.petY(), dead + 6, 0.05f);
    EXPECT_FLOAT_EQ(p.petX(), x);
    p.t.engine().input().setTilt(0);
    EXPECT_TRUE(p.g->remover()->dead);
    // Let go: it drops onto the new platform and the run goes on with the score it had.
    EXPECT_EQ(p.scores(1, 3), std::vector<int>{200});
    EXPECT_FALSE(p.g->remover()->dead);
    EXPECT_TRUE(p.g->gameison);
    EXPECT_EQ(under->touchCount, 1);
}

// ---- The end ----

struct Game3EndCase {
    const char* what;
    int level, score, storedHigh;
    int coins, xp;
};
class Game3End : public ::testing::TestWithParam<Game3EndCase> {};

TEST_P(Game3End, PaysAtLeastTwoCoinsAndExperienceByThousands) {
    const auto& c = GetParam();
    testing::MiniGameVisit v(testing::game3Scene());
    v.keeper->infos.levelinfo = c.level;
    v.keeper->hscores.game3highscore = c.storedHigh;
    const int money = v.keeper->infos.moneyinfo;
    v.start();
    v.stop();
    v.g->xp = 0;
    v.setRun(c.score, c.score / 250);
    v.press("skipbutton");
    EXPECT_EQ(v.text("coinText"), "+" + std::to_string(c.coins));
    EXPECT_EQ(v.file("/infos.json")["moneyinfo"], money + c.coins);
    EXPECT_EQ(v.g->xp, c.xp);
    EXPECT_EQ(v.logged("game3 " + std::to_string(c.xp) + " xp kazanıldı"), 1);
    EXPECT_EQ(v.file("/highscores.json")["game3highscore"], std::max(c.score, c.storedHigh));
}

INSTANTIATE_TEST_SUITE_P(
    Game3, Game3End,
    ::testing::Values(
        // base 0, raised to 1, doubled: 2 coins; 4 with a new high score
        Game3EndCase{"lowScoreStillPays", 0, 200, 5000, 2, 10}, Game3EndCase{"lowScoreNewHigh", 0, 200, 0, 4, 10},
        Game3EndCase{"nothingScoredStillPays", 0, 0, 0, 2, 10},
        // base 13; 13 × 1.2 = 15.6 → 16; doubled 32
        Game3EndCase{"levelTwo", 2, 3400, 9000, 32, 13},
        // exactly 1000 is not above it: 10; 1999 gives 1 + 10
        Game3EndCase{"thousandGivesTen", 0, 1000, 9000, 8, 10}, Game3EndCase{"justUnderTwoThousand", 0, 1999, 9000, 14, 11}),
    [](const auto& param) { return std::string(param.param.what); });

}  // namespace
}  // namespace pimbo
