// Game 3's own play in its real scene: the combo series on a straight climb, re-landings that score
// nothing, cloud platforms that carry the pet once, batches that keep coming however the platforms
// went, one-way platforms that bounce the pet only when it comes down on them, the remover under
// the view, tilt steering on scaled time and its gentle ramp, a pet that stays put sideways with
// the device level whatever it landed on, the place the pet goes back to after a second chance
// (with room kept around its platform and the countdown clear of its face), and the game's parts
// of the end: the coin base with its floor of one, and the experience.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/physics.h"
#include "engine/sprite_renderer.h"
#include "engine/ui.h"
#include "games/game3/game3.h"
#include "support/minigame_visit.h"
#include "support/table_cases.h"

namespace pimbo {
namespace {

using games::game3charactercontroller;
using games::game3platform;
using games::game3platformcontroller;
using games::platforms;
using testing::PrintTo;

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
    // The generated platforms still there, lowest first.
    std::vector<game3platform*> generated() {
        std::vector<game3platform*> found;
        for (auto& o : v.scene->objects())
            if (auto* p = o->get<game3platform>(); p && !o->destroyed() && p->counted && !p->usedUp) found.push_back(p);
        std::sort(found.begin(), found.end(), [](auto* a, auto* b) {
            return a->gameObject().worldPosition().y < b->gameObject().worldPosition().y;
        });
        return found;
    }
    // Takes the pet out of play's way: held in the air, still, where nothing is in reach.
    void holdInTheAir() {
        g->rb->setGravityScale(0);
        g->rb->setVelocity({0, 0});
        g->pimbo->setWorldPosition({petX(), petY() + 2, 0});
    }
    void tilt(float a) { t.engine().input().setTilt(a); }  // a phone's own tilt
    void keys(float a) { t.engine().input().setTilt(a, true); }  // held arrows: whole steps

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
    p.tilt(1);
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
    EXPECT_NEAR(p.petX() - x1, 10.0f * 6 / 60, 0.02f) << "10 units a second at full tilt, a phone's at once";
    p.t.seconds(1);
    EXPECT_FLOAT_EQ(p.petX(), p.g->maxPetX) << "and no further than the edge";
    p.tilt(-0.5f);
    p.t.frames(6);
    EXPECT_NEAR(p.petX(), p.g->maxPetX - 0.5f, 0.02f);
}

// An arrow key held on a computer reads as full tilt from the frame it goes down to the frame it
// comes up: the pet leans into it instead, so a tap nudges it and only a held key steers hard.
struct PressCase {
    const char* what;
    float tilt;       // while held
    double seconds;   // how long
    float minTravel, maxTravel;  // sideways, once it has come to rest
    bool fullSpeed;   // at full speed by the time it is let go
};
class Game3Press : public ::testing::TestWithParam<PressCase> {};

TEST_P(Game3Press, LeansInWhileHeldAndEasesOffWhenLetGo) {
    const PressCase& c = GetParam();
    // Room to go either way: the steps measured here stay off the edges.
    Game3Play p(R"({"game3platformcontroller": {"maxPetX": 20}})");
    p.start();
    p.t.frames(2);
    p.holdInTheAir();
    p.t.frames(1);
    const float from = p.petX();
    p.keys(c.tilt);
    const int frames = static_cast<int>(std::lround(c.seconds * 60));
    p.t.frames(frames - 6);
    const float late = p.petX();
    p.t.frames(6);
    if (c.fullSpeed) {
        EXPECT_NEAR(p.petX() - late, c.tilt * 10 * 6 / 60, 0.02f) << "full speed";
    } else {
        EXPECT_LT(std::fabs(p.petX() - late), std::fabs(c.tilt) * 10 * 6 / 60 - 0.1f) << "still leaning in";
    }
    p.keys(0);
    // Level again, it comes to rest within the falling ramp and stays there.
    p.t.seconds(p.g->tiltFallSeconds + 2.0 / 60);
    const float rest = p.petX();
    EXPECT_EQ(p.g->steering, 0.0f);
    p.t.seconds(1);
    EXPECT_FLOAT_EQ(p.petX(), rest);
    EXPECT_GE(rest - from, c.minTravel);
    EXPECT_LE(rest - from, c.maxTravel);
}

INSTANTIATE_TEST_SUITE_P(
    Game3, Game3Press,
    ::testing::Values(
        // A tap: a nudge of a fraction of a platform.
        PressCase{"tapNudges", 1, 0.1, 0.05f, 0.3f, false},
        PressCase{"tapLeftNudges", -1, 0.1, -0.3f, -0.05f, false},
        // A quarter-second press: under a platform's width (at once full tilt it was 2.5 units).
        PressCase{"quarterSecondLeansGently", 1, 0.25, 0.3f, 1.0f, false},
        PressCase{"quarterSecondLeftLeansGently", -1, 0.25, -1.0f, -0.3f, false},
        // Held, it gets to full tilt within half a second and crosses the view.
        PressCase{"heldSteersHard", 1, 1.0, 7.0f, 9.0f, true},
        PressCase{"heldLeftSteersHard", -1, 1.0, -9.0f, -7.0f, true}),
    testing::caseName<PressCase>);

TEST(Game3Tilt, TurningOverEasesOffThroughLevelThenLeansTheOtherWay) {
    Game3Play p(R"({"game3platformcontroller": {"maxPetX": 20}})");
    p.start();
    p.t.frames(2);
    p.holdInTheAir();
    p.keys(1);
    p.t.seconds(1);
    ASSERT_EQ(p.g->steering, 1.0f);
    p.keys(-1);
    p.t.seconds(p.g->tiltFallSeconds + 1.0 / 60);
    EXPECT_LE(p.g->steering, 0.0f) << "level within the falling ramp";
    EXPECT_GT(p.g->steering, -0.1f);
    p.t.seconds(p.g->tiltRiseSeconds);
    EXPECT_EQ(p.g->steering, -1.0f);
}

TEST(Game3Tilt, TheStartPanelNamesTheKeysThatSteerOnAComputer) {
    Game3Play p;
    const std::string help = p.v.text("startgamePanelHelp");
    EXPECT_NE(help.find("arrow keys"), std::string::npos) << help;
    EXPECT_EQ(help.find("Tilt"), std::string::npos) << "there is nothing to tilt on a computer: " << help;
}

// ---- Coming to rest ----

// With the device level, the pet stays where it landed sideways, whatever pushed it as it came
// down: it keeps bouncing straight up and climbing the platforms stacked over it.
struct RestCase {
    const char* what;
    std::function<void(Game3Play&)> toTheLanding;  // from the first landing to the one watched
};
class Game3Rest : public ::testing::TestWithParam<RestCase> {};

TEST_P(Game3Rest, ThePetStaysWhereItLandedWithTheDeviceLevel) {
    Game3Play p(straightClimb(3));
    p.start();
    ASSERT_EQ(p.scores(1, 3), std::vector<int>{100});
    GetParam().toTheLanding(p);
    p.tilt(0);
    const int landed = p.pet->score;
    ASSERT_GT(landed, 100) << "it came down on the platform watched";
    const float x = p.petX();
    float furthest = 0;
    int landings = 0, last = landed;
    for (int f = 0; f < 4 * 60; ++f) {
        p.t.frames(1);
        furthest = std::max(furthest, std::fabs(p.petX() - x));
        if (p.pet->score != last) ++landings, last = p.pet->score;
    }
    EXPECT_LT(furthest, 0.5f) << "landed at " << x << ", went to " << p.petX();
    EXPECT_EQ(p.g->rb->velocity().x, 0.0f);
    EXPECT_GE(landings, 2) << "it went on up the platforms over it";
}

// Up to the next landing, with the device as it is.
void toNextLanding(Game3Play& p) { p.scores(1, 3); }

float platformWidth(Game3Play& p) { return p.t.tuning.number("game3platform", "width", 1.6f); }

INSTANTIATE_TEST_SUITE_P(
    Game3, Game3Rest,
    ::testing::Values(
        RestCase{"aShortTiltThenLevel",
                 [](Game3Play& p) {
                     // A lean that keeps the pet on the platform: it goes a little under its half width.
                     p.tilt(0.2f * platformWidth(p) / 1.6f);
                     p.t.seconds(0.45);
                     p.tilt(0);
                     toNextLanding(p);
                 }},
        // The round of the pet's feet meets the platform's corner: the contact pushes it outward.
        RestCase{"onARightEdge",
                 [](Game3Play& p) {
                     p.t.seconds(0.3);
                     p.g->pimbo->setWorldPosition({platformWidth(p) / 2 + 0.1f, p.petY(), 0});
                     toNextLanding(p);
                 }},
        RestCase{"onALeftEdge",
                 [](Game3Play& p) {
                     p.t.seconds(0.3);
                     p.g->pimbo->setWorldPosition({-platformWidth(p) / 2 - 0.1f, p.petY(), 0});
                     toNextLanding(p);
                 }},
        // The next platform slides at full speed and its end comes under the pet as it lands.
        RestCase{"onTheEndOfAMovingPlatform",
                 [](Game3Play& p) {
                     game3platform* next = p.generated().front();
                     next->platformKind = platforms::platformMoving;
                     next->movingspeed = 4;
                     next->goingright = false;
                     const float top = next->gameObject().worldPosition().y + next->area->size.y / 2;
                     const int before = p.pet->score;
                     for (int f = 0; f < 180 && p.pet->score == before; ++f) {
                         if (p.g->rb->velocity().y > 0 || p.petY() > top + 0.6f)
                             next->gameObject().transform.position.x = p.petX() + 1.4f;
                         p.t.frames(1);
                     }
                 }}),
    testing::caseName<RestCase>);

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

// Where a world object's pictures lie in the screen-UI reference space (y up): the pet's layers.
engine::Rect pictureOnReference(const engine::Scene& scene, const engine::GameObject& root) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    std::function<void(const engine::GameObject&)> visit = [&](const engine::GameObject& o) {
        auto* r = o.get<engine::SpriteRenderer>();
        if (r && r->sprite && o.activeInHierarchy() && r->color.a > 0) {
            const engine::Vec2 size = r->drawSize();
            const engine::Affine m = o.worldMatrix();
            for (float u : {0.0f, 1.0f})
                for (float w : {0.0f, 1.0f}) {
                    engine::Vec2 world = m.apply({(u - r->pivot.x) * size.x, (w - r->pivot.y) * size.y});
                    engine::Vec2 ref = engine::screenToReference(scene.camera.worldToScreen({world.x, world.y, 0}));
                    x0 = std::min(x0, ref.x), y0 = std::min(y0, ref.y);
                    x1 = std::max(x1, ref.x), y1 = std::max(y1, ref.y);
                }
        }
        for (const engine::GameObject* child : o.children()) visit(*child);
    };
    visit(root);
    return {x0, y0, x1 - x0, y1 - y0};
}

engine::Rect elementOnReference(const engine::GameObject& element) {
    const engine::UiPlacement at = engine::placeUi(element);
    const engine::Vec2 a = at.toReference.apply({at.rect.x, at.rect.y});
    const engine::Vec2 b = at.toReference.apply({at.rect.x + at.rect.w, at.rect.y + at.rect.h});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// A platform's area in the world.
engine::Rect areaOf(const game3platform& p) {
    const engine::Vec3 at = p.gameObject().worldPosition();
    const engine::Vec2 size = p.area->size;
    return {at.x - size.x / 2, at.y - size.y / 2, size.x, size.y};
}

TEST(Game3KeepPlay, TheCountdownStandsClearOfThePetsFace) {
    Game3Play p(straightClimb(9));
    p.v.ads->setFill(services::HouseAds::Fill::Always);
    p.start();
    p.v.loadAds();
    p.v.stop();
    p.v.press("keepplaybutton");
    p.v.watchAd();
    ASSERT_TRUE(p.v.shown("startingagaintext"));
    const engine::Rect digit = elementOnReference(*p.v.scene->find("startingagaintext"));
    const engine::Rect pet = pictureOnReference(*p.v.scene, *p.g->pimbo);
    EXPECT_FALSE(overlap(digit, pet)) << "digit " << digit.y << " ... " << digit.y + digit.h << ", pet " << pet.y
                                      << " ... " << pet.y + pet.h;
    EXPECT_GT(pet.h, 100.0f) << "the pet is on the screen";
    EXPECT_GE(digit.y, pet.y + pet.h) << "above it";
    EXPECT_LE(digit.y + digit.h, engine::kReferenceHeight) << "and on the screen";
}

TEST(Game3KeepPlay, ThePlatformPutUnderThePetHasRoomAroundIt) {
    Game3Play p(straightClimb(9));
    p.v.ads->setFill(services::HouseAds::Fill::Always);
    p.start();
    p.v.loadAds();
    p.v.stop();
    ASSERT_TRUE(p.v.shown("secondchancepanel"));
    const float dead = p.g->remover()->deadhigh;
    const float x = p.g->destroyer->worldPosition().x;
    // Three platforms from the top of the climb brought down to where the new one will go: one
    // across its place, one that slides through it, and one beside it with room between.
    auto gen = p.generated();
    ASSERT_GE(gen.size(), 3u);
    game3platform& across = *gen[gen.size() - 1];
    game3platform& sliding = *gen[gen.size() - 2];
    game3platform& beside = *gen[gen.size() - 3];
    across.gameObject().transform.position = {x + 0.5f, dead + 5.2f, 0};
    sliding.platformKind = platforms::platformMoving;
    sliding.gameObject().transform.position = {x - 2.2f, dead + 4.8f, 0};
    sliding.goingright = true;
    beside.gameObject().transform.position = {x + 2.3f, dead + 5, 0};
    const engine::ObjectId acrossId = across.gameObject().id(), slidingId = sliding.gameObject().id(),
                           besideId = beside.gameObject().id();

    p.v.press("keepplaybutton");
    p.v.watchAd();
    ASSERT_TRUE(p.v.shown("startingagainpanel"));
    game3platform* room = nullptr;
    for (auto& o : p.v.scene->objects())
        if (auto* pl = o->get<game3platform>(); pl && !o->destroyed() && !pl->counted && o->worldPosition().y > dead)
            room = pl;
    ASSERT_NE(room, nullptr);
    EXPECT_NE(p.v.scene->findById(besideId), nullptr) << "a platform clear of it stays";
    EXPECT_EQ(p.v.scene->findById(acrossId), nullptr);
    EXPECT_EQ(p.v.scene->findById(slidingId), nullptr);
    // What the refill weighs still matches what is there.
    EXPECT_EQ(p.g->livePlatforms(), static_cast<int>(p.generated().size()));

    // Through the countdown and the bounce off it, nothing else comes onto it.
    const engine::ObjectId roomId = room->gameObject().id();
    int overlaps = 0, landings = 0;
    for (int f = 0; f < 5 * 60; ++f) {
        p.t.frames(1);
        engine::GameObject* o = p.v.scene->findById(roomId);
        ASSERT_NE(o, nullptr);
        for (game3platform* other : p.generated())
            if (overlap(areaOf(*other), areaOf(*o->get<game3platform>()))) ++overlaps;
        landings = o->get<game3platform>()->touchCount;
    }
    EXPECT_EQ(overlaps, 0);
    EXPECT_GE(landings, 1) << "the pet came down on it";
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
