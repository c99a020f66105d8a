// Game 5's own play in its real scene: climbing on solid rows and what the destroyer scores, each
// hazard ending the climb (an empty side, a bomb, a fragile branch), the batches of rows and their
// patterns, the climb going on after keep playing, the view keeping up with fast jumps, the jump
// buttons only in a live run, and the rewards worked out from the score.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/physics.h"
#include "engine/sprite_renderer.h"
#include "games/game5/game5branch.h"
#include "games/game5/game5branchcontroller.h"
#include "games/game5/game5destroyer.h"
#include "support/minigame_visit.h"

namespace pimbo {
namespace {

using games::branchs;
using games::game5branch;

// Row patterns in turn, from the tuning: "[0]" is all solid.
testing::TestGameOptions withPatterns(const std::string& patterns, const std::string& hard = "[]") {
    testing::TestGameOptions o;
    // Both arguments are pasted in as JSON text, so they must be complete arrays:
    // withPatterns("[0, 5]") yields {"game5": {"patterns": [0, 5], "hardPatterns": []}}. A list is
    // walked row by row, so here row 0 takes pattern 0 and row 1 takes pattern 5.
    o.tuningOverride = R"({"game5": {"patterns": )" + patterns + R"(, "hardPatterns": )" + hard + "}}";
    return o;
}

// One visit to the game's scene, with shortcuts to the objects the tests watch. Rows stand 3 units
// apart with their two sides at x = -2 and x = 2, so row n is at y = 3n and the starting ledge,
// one step lower, at y = -3.
struct Game5Play {
    explicit Game5Play(testing::TestGameOptions options = {})
        : v(testing::game5Scene(), std::move(options)),
          t(v.t),
          g(&v.controller<games::game5branchcontroller>()),
          pet(v.scene->find("pimbo")),
          view(v.scene->find("maincamera")) {}

    void start() {
        v.start();
        t.frames(2);
    }
    void left() { v.press("leftbutton"); }
    void right() { v.press("rightbutton"); }
    // A jump, and the time for the pet, the view and the destroyer to get there.
    void jump(bool toLeft) {
        if (toLeft) left();
        else right();
        // A shorter wait could read the score before the destroyer has passed the row left behind.
        t.seconds(1.1);
    }
    // The destroyer's script holds the score, not the controller, so tests that need a given score
    // write it there too.
    int score() const { return g->destroyerScript()->score; }
    float petY() const { return pet->transform.position.y; }
    // The branch of `kind` nearest to a point, or nullptr.
    game5branch* branchAt(float x, float y) const {
        // Takes the first branch within 0.01 of the point on both axes, whatever its kind, so
        // callers pass exact row positions such as (-2, 147). Objects flagged as destroyed are
        // passed over, which lets nullptr stand for a branch already removed.
        for (auto& o : v.scene->objects())
            if (auto* b = o->get<game5branch>(); b && !o->destroyed())
                if (std::fabs(o->transform.position.x - x) < 0.01f && std::fabs(o->transform.position.y - y) < 0.01f)
                    return b;
        return nullptr;
    }
    // Empty sides are objects as well, with the kind nobranch, so the four kinds add up to the
    // full size of a batch. Passing fromY = 150 leaves out the first batch, whose top row is at
    // 147.
    int branchesOf(branchs kind, float fromY) const {
        int n = 0;
        for (auto& o : v.scene->objects())
            if (auto* b = o->get<game5branch>(); b && !o->destroyed() && b->branchKind == kind &&
                                                 o->transform.position.y >= fromY)
                ++n;
        return n;
    }

    // The visit has to stay the first member: t, g, pet and view are initialised from it, and C++
    // initialises members in the order of their declaration. The pointers are borrowed from the
    // scene.
    testing::MiniGameVisit v;
    testing::TestGame& t;
    games::game5branchcontroller* g;
    engine::GameObject* pet;
    engine::GameObject* view;
};

// ---- Climbing ----

class Game5SafeClimb : public ::testing::TestWithParam<int> {};

TEST_P(Game5SafeClimb, ScoresTenForEveryRowLeftBehind) {
    const int jumps = GetParam();
    Game5Play p(withPatterns("[0]"));
    p.start();
    // The test i % 3 != 1 gives left, right, left, left, right, so longer climbs hold both changes
    // of side and repeats on one side.
    for (int i = 0; i < jumps; ++i) p.jump(i % 3 != 1);
    // The first jump goes from the ledge to row 0 and leaves no row behind, hence jumps - 1. Five
    // jumps give 40 points and a pet at y = 12, while destroyedBranch, counting two sides per
    // jump, reaches 10.
    EXPECT_EQ(p.score(), 10 * (jumps - 1));
    EXPECT_EQ(p.v.text("scoreText"), std::to_string(10 * (jumps - 1)));
    EXPECT_TRUE(p.g->gameison);
    EXPECT_FALSE(p.g->deadbutwait);
    EXPECT_NEAR(p.petY(), 3.0f * static_cast<float>(jumps - 1), 0.05f) << "the pet holds on to its row";
    EXPECT_EQ(p.g->destroyedBranch, 2 * jumps);
    // The ledge it started from is still there for a restart.
    EXPECT_NE(p.v.scene->find("ledge"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Game5, Game5SafeClimb, ::testing::Values(1, 2, 5, 12));

struct HazardCase {
    // This becomes part of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char* what;
    const char* patterns;
    // The side of the second jump, the one that meets the hazard on row 1.
    bool toLeft;
    const char* logLine;  // the line the hazard logs
};
class Game5Hazard : public ::testing::TestWithParam<HazardCase> {};

TEST_P(Game5Hazard, EndsTheClimbAndOffersTheSecondChance) {
    const HazardCase& c = GetParam();
    Game5Play p(withPatterns(c.patterns));
    p.start();
    p.jump(true);  // row 0: solid on both sides
    ASSERT_TRUE(p.g->gameison);
    p.jump(c.toLeft);
    p.t.seconds(3);
    EXPECT_GE(p.v.logged(c.logLine), 1);
    EXPECT_FALSE(p.g->gameison);
    EXPECT_TRUE(p.v.shown("secondchancepanel"));
    EXPECT_GT(p.g->secondchance, 0);
    // Row 1 is at y = 3, so the pet must be below 2.5. For the bomb this also means that the throw
    // upwards is over.
    EXPECT_LT(p.petY(), 3.0f - 0.5f) << "the pet has left its row";
    // Nothing more answers the buttons.
    const int destroyed = p.g->destroyedBranch;
    // Forced on so that the refusal cannot come from the lock on presses: the dead run itself has
    // to ignore the button.
    p.g->touchable = true;
    p.left();
    EXPECT_EQ(p.g->destroyedBranch, destroyed);
}

INSTANTIATE_TEST_SUITE_P(Game5, Game5Hazard,
                         ::testing::Values(
                             // row 3 is solid / none: the right side is empty
                             HazardCase{"emptySide", "[0, 5]", false, "GAMEOVER"},
                             // solid / bomb
                             HazardCase{"bomb", "[0, 3]", false, "dedbutwait"},
                             // fragile / solid: the pet falls onto the destroyer
                             HazardCase{"fragile", "[0, 2]", true, "destoyedby destroer"}),
                         [](const auto& i) { return std::string(i.param.what); });

TEST(Game5Bomb, ThrowsThePetOffAndItsExplosionGoesWhenItsEffectIsOver) {
    Game5Play p(withPatterns("[0, 3]"));
    p.start();
    p.jump(true);
    p.right();
    p.t.seconds(0.3);  // on its way
    // Row 1's right side is at (2, 3) and carries the bomb as a child object. It is looked at
    // before the grab here and again after the blast.
    ASSERT_NE(p.branchAt(2, 3), nullptr);
    EXPECT_FALSE(p.branchAt(2, 3)->gameObject().children().empty()) << "the bomb shows";
    EXPECT_FALSE(p.g->deadbutwait);
    p.t.seconds(0.35);  // taken hold of, and the fuse has burnt
    auto* body = p.pet->get<engine::Rigidbody>();
    EXPECT_TRUE(p.g->deadbutwait);
    EXPECT_GT(body->velocity().y, 0.5f) << "thrown up by the blast";
    EXPECT_EQ(p.v.t.engine().find("bombexplosion") != nullptr, true);
    // A destroyed child may still be in the list at this point, so an empty list and a first child
    // flagged as destroyed both count as gone.
    EXPECT_TRUE(p.branchAt(2, 3)->gameObject().children().empty() ||
                p.branchAt(2, 3)->gameObject().children().front()->destroyed())
        << "the bomb is gone";
    EXPECT_EQ(p.v.played("bombSound", "soundeffectSRC4"), 1);
    p.t.seconds(1);
    EXPECT_EQ(p.v.t.engine().find("bombexplosion"), nullptr) << "removed when its effect is over";
}

TEST(Game5Fragile, BreaksAMomentAfterTheGrabAndActsOnce) {
    Game5Play p(withPatterns("[0, 2]"));
    p.start();
    p.jump(true);
    p.left();
    // This moment lies between the grab and the break, so the branch can still be seen whole. The
    // next wait of 0.45 s ends 1 s after the press, when it has broken.
    p.t.seconds(0.55);  // taken hold of
    game5branch* fragile = p.branchAt(-2, 3);
    ASSERT_NE(fragile, nullptr);
    ASSERT_EQ(fragile->branchKind, branchs::branchfragile);
    EXPECT_TRUE(fragile->gameObject().get<engine::Collider>()->enabled) << "it holds at first";
    EXPECT_NEAR(p.petY(), 3.0f, 0.1f);
    p.t.seconds(0.45);
    // With the collider off nothing holds the pet, and with the sprite off the branch is hidden,
    // but the object still exists, so the pointer may be read here.
    EXPECT_FALSE(fragile->gameObject().get<engine::Collider>()->enabled) << "broken";
    EXPECT_FALSE(fragile->gameObject().get<engine::SpriteRenderer>()->enabled);
    EXPECT_EQ(fragile->fragilecount, 1);
    EXPECT_EQ(p.v.played("breakSound", "soundeffectSRC3"), 1);
    p.t.seconds(0.2);
    EXPECT_LT(p.petY(), 2.5f) << "the pet falls";
    p.t.seconds(1);
    // Looked up by position again, because the object behind the pointer is gone by now and must
    // not be read through it.
    EXPECT_EQ(p.branchAt(-2, 3), nullptr) << "removed a second after the grab";
    EXPECT_EQ(p.v.played("breakSound"), 1) << "once";
}

// ---- Rows ----

TEST(Game5Rows, TheSecondBatchComesAfterFortyFiveJumpsAndGoesOnAbove) {
    Game5Play p(withPatterns("[0]"));
    EXPECT_EQ(p.v.logged("CREATED"), 1);
    // 50 rows of two sides make 100 branches, and the top row stands at 3 × 49 = 147.
    EXPECT_EQ(p.g->branchCount, 100);
    EXPECT_NE(p.branchAt(-2, 147), nullptr) << "rows at 0 ... 147";
    EXPECT_EQ(p.branchAt(-2, 150), nullptr);
    p.start();
    for (int i = 0; i < 44; ++i) {
        p.left();
        // Long enough for the next press to be taken; a refused press would throw off the count of
        // 44.
        p.t.seconds(0.3);
    }
    p.t.frames(2);
    EXPECT_EQ(p.v.logged("CREATED"), 1) << "not yet at 44 jumps";
    p.left();
    p.t.frames(2);
    EXPECT_EQ(p.v.logged("CREATED"), 2);
    EXPECT_EQ(p.g->branchCount, 200);
    EXPECT_EQ(p.v.logged("200"), 1);
    // The second batch joins on without a gap: rows 50 to 99 stand at y = 150 to 297.
    EXPECT_NE(p.branchAt(2, 150), nullptr);
    EXPECT_NE(p.branchAt(-2, 297), nullptr);
}

struct PatternCase {
    const char* what;
    int score;
    bool solidExpected;
};
class Game5Patterns : public ::testing::TestWithParam<PatternCase> {};

TEST_P(Game5Patterns, FromAThousandPointsNoBatchHoldsASolidBranch) {
    const PatternCase& c = GetParam();
    // In turn from the lists, and drawn at random.
    for (bool lists : {true, false}) {
        SCOPED_TRACE(lists ? "lists" : "random");
        // The first list holds only all-solid rows and the hard list patterns 7 to 11, none with a
        // solid side, so the number of solid branches shows which list was used. The default
        // options cover the random draw.
        Game5Play p(lists ? withPatterns("[0]", "[7, 8, 9, 10, 11]") : testing::TestGameOptions{});
        // The score has to be in place before createBranch, which chooses its patterns by it. The
        // climb itself need not start.
        p.g->destroyerScript()->score = c.score;
        p.g->createBranch();
        const int solid = p.branchesOf(branchs::branchsolid, 150);
        const int all = p.branchesOf(branchs::branchsolid, 150) + p.branchesOf(branchs::branchfragile, 150) +
                        p.branchesOf(branchs::branchbomb, 150) + p.branchesOf(branchs::nobranch, 150);
        // Without this sum a solid count of 0 would also pass if no second batch had been built.
        EXPECT_EQ(all, 100);
        if (c.solidExpected) {
            EXPECT_GT(solid, 0);
        } else {
            EXPECT_EQ(solid, 0);
        }
        if (lists) {
            EXPECT_EQ(solid, c.solidExpected ? 100 : 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Game5, Game5Patterns,
                         ::testing::Values(PatternCase{"at999", 999, true}, PatternCase{"at1000", 1000, false}),
                         [](const auto& i) { return std::string(i.param.what); });

TEST(Game5Rows, PatternsAreTheTwelveRowsOfTheTree) {
    using enum branchs;
    const std::array<branchs, 2> rows[12] = {
        {branchsolid, branchsolid},     {branchsolid, branchfragile},   {branchfragile, branchsolid},
        {branchsolid, branchbomb},      {branchbomb, branchsolid},      {branchsolid, nobranch},
        {nobranch, branchsolid},        {branchfragile, branchfragile}, {branchfragile, branchbomb},
        {branchbomb, branchfragile},    {branchfragile, nobranch},      {nobranch, branchfragile}};
    for (int n = 0; n < 12; ++n) EXPECT_EQ(games::game5branchcontroller::rowPattern(n), rows[n]) << n;
}

// ---- Keep playing ----

TEST(Game5KeepPlay, TheClimbGoesOnPastTheNewWavesFiftyRows) {
    // Every fourth row has nothing on its right: jumping left is always safe.
    Game5Play p(withPatterns("[0, 0, 0, 5]"));
    p.start();
    p.v.loadAds();
    for (int i = 0; i < 3; ++i) p.jump(true);
    p.jump(false);  // row 9's right side is empty
    p.t.seconds(2);
    ASSERT_TRUE(p.v.shown("secondchancepanel"));
    const int scoreBefore = p.score();
    p.v.press("keepplaybutton");
    p.v.watchAd();
    EXPECT_TRUE(p.v.shown("startingagainpanel"));
    EXPECT_NEAR(p.petY(), -3.0f, 0.01f) << "back on the ledge";
    EXPECT_NEAR(p.view->transform.position.y, -3.0f + p.g->viewAbove, 0.01f);
    EXPECT_NEAR(p.g->destroyer->transform.position.y, -3.0f - p.g->destroyerBelow, 0.01f);
    const engine::GameObject* sky = p.v.scene->find("game5background");
    for (int f = 0; f < 3 * 60; f += 30) {
        p.t.frames(30);
        ASSERT_TRUE(p.v.shown("startingagainpanel"));
        EXPECT_NEAR(sky->transform.position.y, p.view->transform.position.y, 0.01f)
            << "the sky and its clouds came back down with the view, " << f << " frames in";
    }
    p.t.seconds(0.4);
    ASSERT_FALSE(p.v.shown("startingagainpanel"));
    ASSERT_TRUE(p.g->gameison);
    EXPECT_NEAR(p.petY(), -3.0f, 0.05f) << "still holding the ledge";
    // The first wave is gone; the new one starts at 0.
    for (auto& o : p.v.scene->objects()) {
        if (auto* b = o->get<game5branch>(); b && !o->destroyed()) {
            EXPECT_EQ(b->whichwave, 2);
        }
    }

    for (int i = 0; i < 60; ++i) {
        p.left();
        p.t.seconds(0.3);
        ASSERT_TRUE(p.g->gameison) << "jump " << i + 1;
    }
    p.t.seconds(1.1);
    EXPECT_TRUE(p.g->gameison);
    EXPECT_NEAR(p.petY(), 3.0f * 59, 0.05f);
    EXPECT_EQ(p.score(), scoreBefore + 10 * 59);
    EXPECT_EQ(p.v.logged("CREATED"), 3) << "the first batch, the new wave and its top-up";
}

// On a keyboard the arrows are the jump buttons: left to the left side, right to the right.
TEST(Game5Keys, TheArrowsJumpAsTheButtonsDo) {
    Game5Play p(withPatterns("[0]"));
    p.start();
    auto key = [&](engine::Key k) {
        p.t.engine().input().keyDown(k);
        p.t.frames(1);
        p.t.seconds(1.1);
    };
    key(engine::Key::Right);
    EXPECT_GT(p.pet->transform.position.x, 0.0f);
    EXPECT_NEAR(p.petY(), -3.0f + 3, 0.05f);
    key(engine::Key::Left);
    EXPECT_LT(p.pet->transform.position.x, 0.0f);
    EXPECT_NEAR(p.petY(), -3.0f + 6, 0.05f);
    EXPECT_EQ(p.g->destroyedBranch, 4);
    EXPECT_EQ(p.v.played("jumpSound"), 2);
}

// ---- The view ----

TEST(Game5View, FollowsTheRowThroughFastJumps) {
    Game5Play p(withPatterns("[0]"));
    p.start();
    const float above = p.g->viewAbove;
    // Starting at 0 means that a view leading the pet leaves this unchanged. If viewAbove were 2
    // and the view stood 1.4 above the pet, the shortfall would be 0.6.
    float behind = 0;  // how far the view fell short of its height above the pet
    int jumps = 0;
    // The bound of 1200 passes ends the loop if canJump stops answering true; the check for 20
    // jumps then fails instead of the test hanging.
    for (int f = 0; f < 60 * 20 && jumps < 20; ++f) {
        // Jumping as soon as canJump allows it is the hardest case for the view, which gets no
        // pause to catch up.
        if (p.g->canJump()) {
            if (jumps % 2) {
                p.right();
            } else {
                p.left();
            }
            ++jumps;
        } else {
            p.t.frames(1);
        }
        const float gap = p.view->transform.position.y - p.petY();
        behind = std::max(behind, above - gap);
        ASSERT_LT(std::fabs(p.petY() - p.v.scene->camera.position.y), 5.0f) << "the pet stays in the view";
    }
    ASSERT_EQ(jumps, 20);
    p.t.seconds(1.1);
    EXPECT_NEAR(p.view->transform.position.y - p.petY(), above, 0.01f);
    EXPECT_NEAR(p.petY() - p.g->destroyer->transform.position.y, p.g->destroyerBelow, 0.01f);
    EXPECT_NEAR(p.petY(), 3.0f * 19, 0.05f);
    // The view sets off a quarter second before the pet and may lead it, but never lags it by a
    // unit: the pet never climbs towards the top of the screen.
    EXPECT_LT(behind, 1.0f);
}

// ---- The buttons ----

struct DeadButtonCase {
    const char* what;
    // A plain function pointer, so the lambdas in the table can capture nothing. It brings a fresh
    // play into the state under test.
    void (*when)(Game5Play&);
};
class Game5Buttons : public ::testing::TestWithParam<DeadButtonCase> {};

TEST_P(Game5Buttons, DoNothingUnlessTheRunIsLive) {
    Game5Play p(withPatterns("[0]"));
    GetParam().when(p);
    const int destroyed = p.g->destroyedBranch;
    const float y = p.petY();
    // Called directly, since a press on the screen might not reach a covered button, and the
    // controller's own check would go untested.
    p.g->leftButton();
    p.g->rightButton();
    p.t.seconds(1.1);
    EXPECT_EQ(p.g->destroyedBranch, destroyed);
    EXPECT_NEAR(p.petY(), y, 0.05f);
    EXPECT_EQ(p.v.played("jumpSound"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Game5, Game5Buttons,
    ::testing::Values(DeadButtonCase{"beforeTheFirstTouch", [](Game5Play&) {}},
                      DeadButtonCase{"paused",
                                     [](Game5Play& p) {
                                         p.start();
                                         p.v.press("pausebutton");
                                     }},
                      DeadButtonCase{"dying",
                                     [](Game5Play& p) {
                                         p.start();
                                         p.g->deadbutwait = true;
                                     }},
                      DeadButtonCase{"dead",
                                     [](Game5Play& p) {
                                         p.start();
                                         p.v.stop();
                                     }},
                      DeadButtonCase{"ended",
                                     [](Game5Play& p) {
                                         p.start();
                                         p.v.stop();
                                         p.v.press("skipbutton");
                                     }}),
    [](const auto& i) { return std::string(i.param.what); });

// ---- Rewards ----

struct RewardCase {
    const char* what;
    int level, score, coins, xp;
};
class Game5Rewards : public ::testing::TestWithParam<RewardCase> {};

// The coins are the score divided by 50 in whole numbers, times 1 + level / 10, then doubled, with
// a floor of 1. A score of 40 gives 40 / 50 = 0 and so 1 coin; 500 at level 0 gives 10, doubled
// 20. The experience cases fit 10 plus 1 for each full 500 points.
TEST_P(Game5Rewards, CoinsFromTheFiftiethOfTheScoreAndExperience) {
    const RewardCase& c = GetParam();
    Game5Play p;
    p.v.keeper->infos.levelinfo = c.level;
    p.v.keeper->hscores.game5highscore = 100000;  // no high-score doubling
    const int money = p.v.keeper->infos.moneyinfo;
    p.start();
    p.v.stop();
    // The skip button works out the rewards, so a score written after the stop still counts.
    p.g->destroyerScript()->score = c.score;
    p.v.press("skipbutton");
    EXPECT_EQ(p.g->money, c.coins);
    EXPECT_EQ(p.v.text("coinText"), "+" + std::to_string(c.coins));
    EXPECT_EQ(p.v.text("lastscoreText"), "score: " + std::to_string(c.score));
    EXPECT_EQ(p.v.file("/infos.json")["moneyinfo"], money + c.coins);
    EXPECT_EQ(p.g->xp, c.xp);
    EXPECT_EQ(p.v.logged("game5 " + std::to_string(c.xp) + " xp kazanıldı"), 1);
}

INSTANTIATE_TEST_SUITE_P(Game5, Game5Rewards,
                         ::testing::Values(RewardCase{"nothing", 3, 0, 1, 10}, RewardCase{"forty", 9, 40, 1, 10},
                                           // 2 × 1.5 = 3, doubled 6
                                           RewardCase{"hundredAtLevel5", 5, 100, 6, 10},
                                           RewardCase{"fiveHundred", 0, 500, 20, 11},
                                           RewardCase{"thousand", 0, 1000, 40, 12}),
                         [](const auto& i) { return std::string(i.param.what); });

TEST(Game5Rewards, ANewHighScoreDoublesAndIsSaved) {
    Game5Play p;
    p.v.keeper->infos.levelinfo = 5;
    // One point below the score set later, the narrowest new record: the 6 coins of 100 points at
    // level 5 become 12.
    p.v.keeper->hscores.game5highscore = 99;
    p.start();
    p.v.stop();
    p.g->destroyerScript()->score = 100;
    p.v.press("skipbutton");
    EXPECT_EQ(p.g->money, 12);
    EXPECT_EQ(p.v.file("/highscores.json")["game5highscore"], 100);
    EXPECT_EQ(p.v.played("highscoreSound", "soundeffectSRC5"), 1);
}

}  // namespace
}  // namespace pimbo
