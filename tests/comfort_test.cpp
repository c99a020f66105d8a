// The comfort settings in play. Relaxed timers: over every mini-game, the pace of a round (a timed
// game's clock, a knock-out game's time scale) and what the same run pays, normal and relaxed; a
// change made from the pause panel waits for the next round. Calm motion: the pet's decorative
// sway, hop and squash stand still while what shows its doing stays, and the rooms slide slower.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/game_object.h"
#include "games/game4/game4.h"
#include "games/minigame.h"
#include "home/changerooms.h"
#include "pet/petmotion.h"
#include "platform/settings.h"
#include "scenes/scenes.h"
#include "support/home_visit.h"
#include "support/minigame_visit.h"
#include "support/table_cases.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

using games::GameKind;
using testing::MiniGameScene;
using testing::MiniGameVisit;
using testing::PrintTo;

constexpr float kFrame = 1.0f / 60;

// ---- Relaxed timers ----

struct Round {
    float clockTaken = 0;   // timed games: clock seconds gone in 1.5 s of play
    double scaledTaken = 0; // scaled seconds gone in 1.5 s of play
    float scale = 0;        // the time scale while the run is live
    int coins = 0, xp = 0;
    int paid = 0;           // what reached the keeper
};

// One round: 1.5 s of play, then a run of `coinBase` (its score if the game pays by score)
// stopped and skipped to the end.
Round playRound(const MiniGameScene& game, bool relaxed, int level, int coinBase, int storedHigh) {
    MiniGameVisit v(game);
    v.settings.setRelaxedTimers(relaxed);
    v.t.engine().loadScene(game.scene);  // read when the round starts
    v.t.frames(2);
    v.bind();
    v.keeper->infos.levelinfo = level;
    v.keeper->hscores.*game.highScore = storedHigh;
    const int money = v.keeper->infos.moneyinfo;
    v.start();
    Round r;
    const float clock = v.g->time;
    const double at = v.now();
    v.t.seconds(1.5);
    r.clockTaken = clock - v.g->time;
    r.scaledTaken = v.now() - at;
    r.scale = v.scale();
    EXPECT_TRUE(v.g->gameison) << "still playing after 1.5 s";
    v.stop();
    // A slower knock-out game may see the contact a physics step later.
    v.t.engine().runUntil([&] { return v.shown("skipbutton"); }, 3);
    v.setRun(game.scoreFor(coinBase), coinBase);
    v.press("skipbutton");
    r.coins = v.g->money;
    r.xp = v.g->xp;
    r.paid = v.keeper->infos.moneyinfo - money;
    EXPECT_EQ(v.text(game.ui.coins), "+" + std::to_string(r.coins));
    return r;
}

// Half as many again, an exact half going to the even neighbour (1 → 2, 3 → 4).
int halfAsManyAgain(int n) {
    const int whole = n * 3 / 2;
    return n % 2 == 0 ? whole : whole + whole % 2;
}

class RelaxedTimers : public ::testing::TestWithParam<MiniGameScene> {};

TEST_P(RelaxedTimers, SlowsTheRoundByAThirdAndPaysTheSameCoinsPerMinute) {
    const MiniGameScene& game = GetParam();
    const bool timed = game.kind == GameKind::Timed;
    struct Case {
        const char* what;
        int level, coinBase, storedHigh;
    };
    const Case cases[] = {
        {"a new record at level 5", 5, 3, 0},
        {"nothing scored (the floors)", 0, 0, 100000},
    };
    bool paceSeen = false;
    const auto floor = games::rulesOf(game.scene.back() - '0').coinFloor;
    for (const Case& c : cases) {
        // Nothing scored pays nothing but where a floor pays something.
        if (c.coinBase == 0 && floor == games::CoinFloor::ZeroAfterDoubling) continue;
        SCOPED_TRACE(c.what);
        const Round normal = playRound(game, false, c.level, c.coinBase, c.storedHigh);
        const Round relaxed = playRound(game, true, c.level, c.coinBase, c.storedHigh);
        if (!paceSeen) {
            paceSeen = true;
            EXPECT_EQ(normal.scale, 1.0f);
            if (timed) {
                EXPECT_NEAR(normal.clockTaken, 1.5f, 2 * kFrame);
                EXPECT_NEAR(relaxed.clockTaken, 1.0f, 2 * kFrame) << "the clock at two-thirds speed";
                EXPECT_EQ(relaxed.scale, 1.0f) << "the play itself keeps its speed";
                EXPECT_NEAR(relaxed.scaledTaken, 1.5, 2 * kFrame);
            } else {
                EXPECT_NEAR(normal.scaledTaken, 1.5, 2 * kFrame);
                EXPECT_NEAR(relaxed.scale, 2.0f / 3.0f, 1e-6) << "everything in play a third slower";
                EXPECT_NEAR(relaxed.scaledTaken, 1.0, 2 * kFrame);
            }
        }
        // A timed round lasts half as long again and its score grows with it; a knock-out round
        // scores two-thirds as fast, so it pays half as many again.
        EXPECT_EQ(relaxed.coins, timed ? normal.coins : halfAsManyAgain(normal.coins)) << "normal " << normal.coins;
        EXPECT_EQ(relaxed.paid, relaxed.coins);
        EXPECT_EQ(relaxed.xp, normal.xp);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryGame, RelaxedTimers, ::testing::ValuesIn(testing::frameScenes()),
                         testing::caseName<MiniGameScene>);

// Turned on from the pause panel mid-round: that round is played and paid as it began; the next
// one is relaxed.
class RelaxedTimersMidRound : public ::testing::TestWithParam<MiniGameScene> {};

TEST_P(RelaxedTimersMidRound, CountsFromTheNextRound) {
    const MiniGameScene& game = GetParam();
    MiniGameVisit v(game);
    v.keeper->hscores.*game.highScore = 100000;
    v.start();
    v.press("pausebutton");
    v.press("settingsButton");
    v.press("relaxedtimersToggle");
    v.press("settingsClose");
    v.press("continueButton");
    ASSERT_TRUE(v.settings.relaxedTimers());
    v.t.frames(2);
    const float clock = v.g->time;
    const double at = v.now();
    v.t.seconds(1.5);
    EXPECT_EQ(v.scale(), 1.0f);
    if (game.kind == GameKind::Timed) {
        EXPECT_NEAR(clock - v.g->time, 1.5f, 2 * kFrame);
    }
    EXPECT_NEAR(v.now() - at, 1.5, 2 * kFrame);
    v.stop();
    v.setRun(game.scoreFor(3), 3);
    v.press("skipbutton");
    EXPECT_EQ(v.g->money, 6) << "3 at level 0, doubled, not scaled";

    v.press("playagainbutton");
    v.t.frames(2);
    v.bind();
    v.start();
    v.t.seconds(1.5);
    if (game.kind == GameKind::Timed) {
        EXPECT_NEAR(v.g->timertime - v.g->time, 1.0f, 3 * kFrame);
    } else {
        EXPECT_NEAR(v.scale(), 2.0f / 3.0f, 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(OneOfEachKind, RelaxedTimersMidRound,
                         ::testing::Values(testing::game1Scene(), testing::knockOutScene()),
                         testing::caseName<MiniGameScene>);

// A steady player of game 4 through a whole round: every 0.4 s a press on a head that differs
// from the layout's first. The clock runs out, the second chance is skipped.
struct PlayedRound {
    double seconds = 0;  // from the first touch until the clock ran out
    int score = 0, coins = 0;
};

PlayedRound playGame4(bool relaxed, float clock) {
    testing::TestGameOptions options;
    options.tuningOverride = R"({"game4": {"timertime": )" + std::to_string(clock) + "}}";
    MiniGameVisit v(testing::game4Scene(), options);
    v.settings.setRelaxedTimers(relaxed);
    v.t.engine().loadScene("game4");
    v.t.frames(2);
    v.bind();
    v.keeper->infos.levelinfo = 0;
    v.keeper->hscores.game4highscore = 1000000;  // no record doubling: the plain pay
    auto& g = v.controller<games::game4manager>();
    v.start();
    int frames = 0;
    while (g.gameison && frames < 60 * 600) {
        if (frames % 24 == 0 && !g.headlist.empty()) {
            const bool first = g.headlist.front()->get<games::game4head>()->color1;
            for (engine::GameObject* o : g.headlist)
                if (auto* head = o->get<games::game4head>(); head->color1 != first) {
                    g.pressHead(*head);
                    break;
                }
        }
        v.t.frames(1);
        ++frames;
    }
    v.press("skipbutton");
    return {frames / 60.0, g.score, g.money};
}

// The play keeps its speed, so the score, and the coins made from it, grow with the minutes
// played: a longer round pays as much more. (Each cleared layout puts time back on the slower
// clock too, so the round is more than half as long again.)
TEST(RelaxedTimersPlayed, ATimedRoundPlayedAtOneRhythmScoresTheSamePerMinute) {
    const float clock = 6;
    const PlayedRound normal = playGame4(false, clock);
    const PlayedRound relaxed = playGame4(true, clock);
    auto told = [](const PlayedRound& r) {
        return std::to_string(r.coins) + " coins, score " + std::to_string(r.score) + " in " + std::to_string(r.seconds) +
               " s";
    };
    RecordProperty("normal", told(normal));
    RecordProperty("relaxed", told(relaxed));
    EXPECT_GT(relaxed.seconds, 1.5 * normal.seconds - 0.5);
    ASSERT_GT(normal.score, 0);
    const double perSecond = normal.score / normal.seconds, relaxedPerSecond = relaxed.score / relaxed.seconds;
    EXPECT_NEAR(relaxedPerSecond / perSecond, 1.0, 0.1) << normal.score << " in " << normal.seconds << " s, relaxed "
                                                        << relaxed.score << " in " << relaxed.seconds << " s";
    EXPECT_EQ(relaxed.coins, 2 * (relaxed.score / 20)) << "level 0, no record: the normal pay";
}

// ---- Calm motion ----

// One value of a pet layer in one of its states.
struct SwayCase {
    const char* what;
    const char* scene;
    const char* flag;   // the animator's bool that starts the state; empty: idle
    const char* layer;
    int property;       // 0 rotation z, 1 position y, 2 scale y
    bool calmMoves;     // it still moves with calm motion: it shows what the pet does
};

float valueOf(const engine::GameObject& o, int property) {
    switch (property) {
        case 0: return o.transform.rotation.z;
        case 1: return o.transform.position.y;
        default: return o.transform.scale.y;
    }
}

// How far the value moves over 1.5 s, normal and then with calm motion turned on while
// the pet is in the state (it shows at once).
std::pair<float, float> ranges(const SwayCase& c) {
    testing::TestGame t;
    platform::Settings settings(t.dir.path());
    t.engine().provide(settings);
    scenes::registerScenes(t.engine());
    t.engine().loadScene(c.scene);
    t.frames(2);
    auto* motion = t.engine().find("pimborig")->get<pet::petmotion>();
    const engine::GameObject* layer = t.engine().find(c.layer);
    EXPECT_TRUE(motion && layer);
    if (!motion || !layer) return {0, 0};
    if (*c.flag) motion->setBool(c.flag, true);
    t.frames(2);
    auto range = [&] {
        float lo = valueOf(*layer, c.property), hi = lo;
        for (int f = 0; f < 90; ++f) {
            t.frames(1);
            lo = std::min(lo, valueOf(*layer, c.property));
            hi = std::max(hi, valueOf(*layer, c.property));
        }
        return hi - lo;
    };
    const float normal = range();
    settings.setCalmMotion(true);
    t.frames(1);
    return {normal, range()};
}

class CalmPet : public ::testing::TestWithParam<SwayCase> {};

TEST_P(CalmPet, StandsStillWhereTheMotionIsForShowOnly) {
    const SwayCase& c = GetParam();
    const auto [normal, calm] = ranges(c);
    EXPECT_GT(normal, 1e-3f) << "it moves in the normal motion";
    if (c.calmMoves) {
        EXPECT_GT(calm, 1e-3f);
    } else {
        EXPECT_EQ(calm, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pet, CalmPet,
    ::testing::Values(SwayCase{"idleHeadSway", "shopscene", "", "head", 0, false},
                      SwayCase{"idleArmSwing", "shopscene", "", "arm1", 0, false},
                      SwayCase{"idleBreathingStays", "shopscene", "", "body", 2, true},
                      SwayCase{"showerWiggle", "shopscene", "shower", "body", 0, false},
                      SwayCase{"runBounce", "shopscene", "running", "body", 1, false},
                      SwayCase{"runHeadSway", "shopscene", "running", "head", 0, false},
                      SwayCase{"runStepsStay", "shopscene", "running", "leg1", 0, true}),
    testing::caseName<SwayCase>);

class CalmRooms : public testing::HomeVisit {};

TEST_F(CalmRooms, TheRoomsSlideAtHalfSpeedAndTheChangeShowsAtOnce) {
    platform::Settings settings(t.dir.path());
    t.engine().provide(settings);
    open({2024, 3, 5, 12, 0, 0});
    engine::GameObject& background = *scene->find("background");
    const float room = home::changerooms::kRoomSpacing;
    for (bool calm : {false, true}) {
        settings.setCalmMotion(calm);
        const float from = background.transform.position.x;
        if (calm) rooms->OnClickLeftButton();
        else rooms->OnClickRightButton();
        const float to = calm ? from + room : from - room;
        t.seconds(home::changerooms::kSlideSeconds + 0.05);
        if (calm) {
            EXPECT_GT(std::abs(background.transform.position.x - to), 0.1f) << "still on its way";
        } else {
            EXPECT_EQ(background.transform.position.x, to);
        }
        t.seconds(home::changerooms::kSlideSeconds);
        EXPECT_EQ(background.transform.position.x, to);
    }
}

}  // namespace
}  // namespace pimbo
