// Game 6's own play in its real scene, on boards laid out by the test: the group a press finds
// (through shared sides only), the pop with its fall and the new heads dropping in, the time a
// small group costs, the bonus tiers, the clock's cap, the scan that deals anew only when no group
// is left, the palette checks, the rewards and presses after the end. The hub's sixth tile loads it.
// The shape marks, shared with game 4, are tried here for both games.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/sprites.h"
#include "games/game4/game4.h"
#include "games/game6/game6head.h"
#include "games/game6/game6manager.h"
#include "games/shape_marks.h"
#include "support/minigame_visit.h"
#include "support/table_cases.h"

namespace pimbo {
namespace {

using games::game6head;
using games::game6manager;
using testing::PrintTo;

// Ten rows of six: '.' is a checkerboard of palette entries 0 and 1 (no two neighbours alike),
// a digit is that palette entry.
using Board = std::array<const char*, 10>;

// One visit to the scene plus the steps the tests share. Where a test needs exact clock values it
// calls popList on the manager itself, so no frame runs between setting the time and reading it;
// tapCell goes through the screen and costs frames.
struct Game6Play {
    explicit Game6Play(testing::TestGameOptions options = {})
        : v(testing::game6Scene(), std::move(options)), t(v.t), g(&v.controller<game6manager>()) {}

    // Repaints the heads already in place and moves none. Each cell must hold a head, because the
    // result of headAt is dereferenced, so a board is laid only while the grid is full.
    void lay(const Board& b) {
        for (int r = 0; r < game6manager::kRows; ++r)
            for (int c = 0; c < game6manager::kColumns; ++c) {
                char ch = b[static_cast<size_t>(r)][c];
                // A '.' at (5, 3) becomes (5 + 3) % 2 = 0 and its neighbours 1. Groups are drawn
                // with 2 and 3, as a 0 or 1 could join the checkerboard around it.
                g->paint(*g->headAt(r, c), ch == '.' ? (r + c) % 2 : ch - '0');
            }
    }
    // The heads of each column, top to bottom.
    std::array<std::vector<game6head*>, 6> columns() const {
        // The pointers make this a snapshot of identities: two results are equal only if the very
        // same heads sit in the same cells, whatever their colours.
        std::array<std::vector<game6head*>, 6> cols;
        for (int c = 0; c < game6manager::kColumns; ++c)
            for (int r = 0; r < game6manager::kRows; ++r) cols[static_cast<size_t>(c)].push_back(g->headAt(r, c));
        return cols;
    }
    // A finger on the head's cell, as a player taps it.
    void tapCell(int r, int c) {
        // The cell's place in the world is turned into a screen point, so the press takes the same
        // way through the camera and the touch input as a real one.
        engine::Vec3 at{game6manager::posXArray[static_cast<size_t>(c)], game6manager::posYArray[static_cast<size_t>(r)], 0};
        t.touchAt(v.scene->camera.worldToScreen(at));
    }
    void startPlaying() {
        v.start();
        t.seconds(0.5);
    }

    testing::MiniGameVisit v;
    testing::TestGame& t;
    game6manager* g;
};

// A group of palette entry 3 that no press below touches, so the board always keeps a group.
constexpr const char* kKeeperRow = "...333";

struct PopCase {
    const char* what;
    Board board;
    int row, column;  // the press
    // Counted by column because the refill works that way: a column gets as many new heads at its
    // top as it lost. The sum is the size of the group.
    std::array<int, 6> poppedPerColumn;
};

class Game6Pop : public ::testing::TestWithParam<PopCase> {};

TEST_P(Game6Pop, TheGroupGoesTheHeadsAboveFallAndNewOnesDropIntoTheTopRows) {
    const PopCase& c = GetParam();
    Game6Play p;
    p.startPlaying();
    p.lay(c.board);
    // Taken before the pop, as the checks at the end need to know which heads were there and in
    // what order.
    const auto before = p.columns();
    const int total = [&] {
        int n = 0;
        for (int k : c.poppedPerColumn) n += k;
        return n;
    }();
    // Low enough that the bonus stays clear of the clock's cap: four heads bring it to 5.8.
    p.g->time = 5;
    p.g->popList(*p.g->headAt(c.row, c.column));

    EXPECT_EQ(p.g->score, total);
    EXPECT_NEAR(p.g->time, 5 + 0.2f * static_cast<float>(total), 1e-4f);
    EXPECT_EQ(p.v.played(p.g->touchSound, "soundeffectSRC3"), 1);
    EXPECT_EQ(p.v.logged("New Layout"), 0) << "the keeper group is still there";
    for (int col = 0; col < 6; ++col) {
        const int popped = c.poppedPerColumn[static_cast<size_t>(col)];
        // The grid is already refilled when popList returns, though the heads have still to fall.
        // With three popped, rows 0, 1 and 2 hold new heads waiting at y = 5.0, 5.5 and 6.0.
        for (int k = 0; k < popped; ++k) {
            game6head* h = p.g->headAt(k, col);
            ASSERT_NE(h, nullptr);
            EXPECT_NEAR(h->gameObject().transform.position.y, 5.0f + 0.5f * static_cast<float>(k), 1e-5f)
                << "new head " << k << " of column " << col << " starts above the screen";
        }
    }
    p.t.frames(1);
    // The pressed column always loses at least the pressed head, so its row 0 is sure to hold a
    // new one.
    EXPECT_FLOAT_EQ(p.g->headAt(0, c.column)->gameObject().get<engine::SpriteRenderer>()->color.a, 0)
        << "a new head is out of sight above the board";
    p.t.seconds(0.4);
    const auto after = p.columns();
    for (int col = 0; col < 6; ++col) {
        const int popped = c.poppedPerColumn[static_cast<size_t>(col)];
        // The survivors of this column: heads that were in it before and still are. Walking the
        // old snapshot keeps them in their old order from top to bottom.
        std::vector<game6head*> kept;
        for (game6head* h : before[static_cast<size_t>(col)])
            if (std::find(after[static_cast<size_t>(col)].begin(), after[static_cast<size_t>(col)].end(), h) !=
                after[static_cast<size_t>(col)].end())
                kept.push_back(h);
        ASSERT_EQ(static_cast<int>(kept.size()), 10 - popped) << "column " << col;
        for (int r = 0; r < 10; ++r) {
            game6head* h = p.g->headAt(r, col);
            ASSERT_NE(h, nullptr) << r << "," << col;
            if (r >= popped) {
                // Survivors sit below the new heads in unchanged order. With three popped from the
                // bottom of a column, the old rows 0 to 6 end up in rows 3 to 9, so row 3 holds
                // the first survivor.
                EXPECT_EQ(h, kept[static_cast<size_t>(r - popped)]) << "kept in order, " << r << "," << col;
            }
            // A head stores its cell in several places: row, column, object name, resting height
            // and actual position. All of them have to follow the fall, or a lookup by name and a
            // lookup by cell would give different heads.
            EXPECT_EQ(h->row, r);
            EXPECT_EQ(h->column, col);
            EXPECT_EQ(h->gameObject().name(), game6head::nameFor(r, col));
            EXPECT_FLOAT_EQ(h->posY, game6manager::posYArray[static_cast<size_t>(r)]);
            EXPECT_NEAR(h->gameObject().transform.position.y, game6manager::posYArray[static_cast<size_t>(r)], 1e-5f);
            EXPECT_NEAR(h->gameObject().transform.position.x, game6manager::posXArray[static_cast<size_t>(col)], 1e-5f);
            EXPECT_FLOAT_EQ(h->gameObject().get<engine::SpriteRenderer>()->color.a, 1) << "landed: shown";
        }
    }
    EXPECT_EQ(p.v.t.engine().find("head9_0") != nullptr, true);
}

// In the L shape the 2s are at (7,1), (8,1), (9,1) and (9,2), so column 1 loses three and column 2
// one. In the corner case the 2s at (5,0) and (9,2) touch the group only diagonally, and the count
// stays at three.
INSTANTIATE_TEST_SUITE_P(
    Game6, Game6Pop,
    ::testing::Values(
        PopCase{"verticalThreeAtTheBottom",
                {"......", "......", "......", "......", "......", "......", "......", "2.....", "2.....",
                 "2..333"},
                8, 0, {3, 0, 0, 0, 0, 0}},
        PopCase{"theThreeTopHeadsOfAColumn",
                {"..2...", "..2...", "..2...", "......", "......", "......", "......", "......", "......",
                 kKeeperRow},
                0, 2, {0, 0, 3, 0, 0, 0}},
        PopCase{"anLShape",
                {"......", "......", "......", "......", "......", "......", "......", ".2....", ".2....",
                 ".22333"},
                9, 2, {0, 3, 1, 0, 0, 0}},
        // Corners do not join: the diagonal 2s beside the group stay.
        PopCase{"cornersDoNotJoin",
                {"......", "......", "......", "......", "......", "2.....", ".2....", ".2....", ".2....",
                 "..2333"},
                7, 1, {0, 3, 0, 0, 0, 0}}),
    testing::caseName<PopCase>);

struct MissCase {
    const char* what;
    Board board;
    // The price of the miss alone, 0.2 s for each head found: 0.2 for a single and 0.4 for a pair.
    // The frames of the tap come on top.
    float cost;
};
class Game6Miss : public ::testing::TestWithParam<MissCase> {};

TEST_P(Game6Miss, ASmallGroupCostsTimeAndLeavesTheBoardAsItWas) {
    const MissCase& c = GetParam();
    Game6Play p;
    p.startPlaying();
    p.lay(c.board);
    const auto before = p.columns();
    const float time = p.g->time;
    p.tapCell(5, 3);
    // For a single head the clock should lose 0.2 + 2 / 60, about 0.233 s.
    EXPECT_NEAR(time - p.g->time, c.cost + 2.0f / 60, 1e-4f) << "the cost and the two frames of the tap";
    EXPECT_EQ(p.g->score, 0);
    EXPECT_EQ(p.columns(), before);
    EXPECT_EQ(p.v.played("wrongtouchSound", "soundeffectSRC2"), 1);
    EXPECT_EQ(p.v.played(p.g->touchSound), 0);
    for (const auto& col : before)
        for (game6head* h : col) EXPECT_FALSE(h->added);
    // The scan after it still finds the group that is left: no new deal, and again after a second miss.
    EXPECT_EQ(p.v.logged("New Layout"), 0);
    // Longer than the 0.3 s lock after a press, so the second tap is taken as a miss of its own.
    p.t.seconds(0.5);
    p.tapCell(5, 3);
    EXPECT_EQ(p.v.logged("New Layout"), 0);
    EXPECT_EQ(p.columns(), before);
}

INSTANTIATE_TEST_SUITE_P(Game6, Game6Miss,
                         ::testing::Values(MissCase{"aSingle",
                                                    {"......", "......", "......", "......", "......", "...2..",
                                                     "......", "......", "......", kKeeperRow},
                                                    0.2f},
                                           MissCase{"aPair",
                                                    {"......", "......", "......", "......", "......", "...22.",
                                                     "......", "......", "......", kKeeperRow},
                                                    0.4f}),
                         testing::caseName<MissCase>);

TEST(Game6Play, PressesWaitAfterEachPressAndNoneCountsBeforeTheFirstTouch) {
    Game6Play p;
    p.lay({"......", "......", "......", "......", "......", "...2..", "......", "......", "......", kKeeperRow});
    EXPECT_FALSE(p.g->touchable);
    p.v.start();  // on the board: it starts the game and pops nothing
    EXPECT_TRUE(p.g->touchable);
    EXPECT_EQ(p.v.played("wrongtouchSound"), 0);
    p.tapCell(5, 3);
    EXPECT_FALSE(p.g->touchable);
    const float time = p.g->time;
    p.tapCell(5, 3);  // within the 0.3 s
    // The clock lost only the two frames of the tap, about 0.033 s. A counted miss would have
    // taken 0.2 s more.
    EXPECT_NEAR(time - p.g->time, 2.0f / 60, 1e-4f);
    EXPECT_EQ(p.v.played("wrongtouchSound"), 1);
    p.t.seconds(0.3);
    EXPECT_TRUE(p.g->touchable);
}

TEST(Game6Play, TheClockTicksBelowThreeSecondsOnTheThirdSource) {
    Game6Play p;
    p.startPlaying();
    // The clock passes 3.1 without a tick and reaches 2.9 with one. After another 1.05 s it is
    // near 1.85, with further ticks at about 2.5 and 2.0, three in all.
    p.g->time = 3.4f;
    p.t.seconds(0.3);
    EXPECT_EQ(p.v.played("tiktakSound"), 0);
    p.t.seconds(0.2);
    EXPECT_EQ(p.v.played("tiktakSound", "soundeffectSRC3"), 1);
    p.t.seconds(1.05);
    EXPECT_EQ(p.v.played("tiktakSound", "soundeffectSRC3"), 3) << "again every half second";
    // The same count without naming a source shows that no tick went to another one.
    EXPECT_EQ(p.v.played("tiktakSound"), 3);
}

struct BonusCase {
    const char* what;
    // The score decides the tier once, before the group is added. From 498 five heads lead to 503,
    // past the limit of 500, yet all five still earn 0.2 s, so the clock goes from 2 to 3.
    int scoreBefore;
    float perHead;
};
class Game6Bonus : public ::testing::TestWithParam<BonusCase> {};

TEST_P(Game6Bonus, EachPoppedHeadEarnsTheBonusOfTheScoreBeforeThePop) {
    const BonusCase& c = GetParam();
    Game6Play p;
    p.startPlaying();
    p.lay({"......", "......", "......", "......", "......", "......", "......", "......", "22222.", kKeeperRow});
    p.g->score = c.scoreBefore;
    // A low start keeps the largest bonus here, 1 s, away from the cap, which would hide the
    // difference between tiers.
    p.g->time = 2;
    p.g->popList(*p.g->headAt(8, 0));
    EXPECT_EQ(p.g->score, c.scoreBefore + 5);
    EXPECT_NEAR(p.g->time, 2 + 5 * c.perHead, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Game6, Game6Bonus,
                         ::testing::Values(BonusCase{"498crossesButKeeps02", 498, 0.2f},
                                           BonusCase{"499", 499, 0.2f}, BonusCase{"500", 500, 0.15f},
                                           BonusCase{"503", 503, 0.15f}, BonusCase{"999", 999, 0.15f},
                                           BonusCase{"1000", 1000, 0.1f}),
                         testing::caseName<BonusCase>);

struct CapCase {
    const char* what;
    const char* tuning;
    // Sixty heads at 0.2 s are worth 12 s: from 1 the clock reaches 13, and from 14.9 it is cut at
    // 15. With a timertime of 20 the limit is 20, and a clock already at 25 is left there.
    float timeBefore, timeAfter;
};
class Game6Cap : public ::testing::TestWithParam<CapCase> {};

// A palette of one colour: the whole board is one group.
TEST_P(Game6Cap, OneColourPopsAllSixtyAndTheClockStopsAtItsCap) {
    const CapCase& c = GetParam();
    Game6Play p({.tuningOverride = c.tuning});
    p.startPlaying();
    p.g->time = c.timeBefore;
    p.g->popList(*p.g->headAt(4, 2));
    EXPECT_EQ(p.g->score, 60);
    EXPECT_NEAR(p.g->time, c.timeAfter, 1e-4f);
    p.t.seconds(0.4);
    for (int r = 0; r < 10; ++r)
        for (int col = 0; col < 6; ++col) {
            game6head* h = p.g->headAt(r, col);
            ASSERT_NE(h, nullptr);
            EXPECT_NEAR(h->gameObject().transform.position.y, game6manager::posYArray[static_cast<size_t>(r)], 1e-5f);
        }
    // After a full refill the object named head0_0 has to be the new head in that cell, not one of
    // those popped.
    EXPECT_EQ(p.v.t.engine().activeScene()->find("head0_0")->get<game6head>(), p.g->headAt(0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Game6, Game6Cap,
    ::testing::Values(
        CapCase{"fifteenSeconds", R"({"game6": {"colorlist": ["FF6FA8FF"]}})", 14.9f, 15.0f},
        CapCase{"fromLittleTime", R"({"game6": {"colorlist": ["FF6FA8FF"]}})", 1.0f, 13.0f},
        // A longer clock is its own cap: popping never takes time off it.
        CapCase{"aLongerClock", R"({"game6": {"colorlist": ["FF6FA8FF"], "timertime": 20}})", 19.0f, 20.0f},
        CapCase{"aboveTheCapStays", R"({"game6": {"colorlist": ["FF6FA8FF"], "timertime": 20}})", 25.0f, 25.0f}),
    testing::caseName<CapCase>);

// Gives n different colours as the inside of a JSON array. An odd multiplier modulo 256 repeats no
// value for i below 256, so the first two digits alone already differ. Entry 1 is "255B35FF".
std::string paletteOf(int n) {
    std::string list;
    for (int i = 0; i < n; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "\"%02X%02X%02XFF\"", (i * 37) % 256, (i * 91) % 256, (i * 53 + i / 256) % 256);
        list += (i ? "," : "") + std::string(text);
    }
    return list;
}

TEST(Game6Deal, FortyColoursStartWithAFullBoardThatHasAGroup) {
    Game6Play p({.tuningOverride = R"({"game6": {"colorlist": [)" + paletteOf(40) + "]}}"});
    EXPECT_EQ(p.g->colorlist.size(), 40u);
    int heads = 0;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 6; ++c) heads += p.g->headAt(r, c) != nullptr;
    EXPECT_EQ(heads, 60);
    EXPECT_EQ(p.v.t.engine().activeScene()->objects().size() > 60, true);
    // Every "New Layout" was followed by a scan, and the last scan found a group.
    const auto& lines = p.t.log.lines();
    // Only the last scan counts, since earlier ones may have found nothing and led to a new deal.
    // The string stays empty if no scan was logged, hence the second check below.
    std::string last;
    for (const auto& l : lines)
        if (l.rfind("possiblematches: ", 0) == 0) last = l;
    EXPECT_NE(last, "possiblematches: 0");
    EXPECT_NE(last, "");
}

TEST(Game6Deal, WhenNoDealHasAGroupThreeHeadsAreRecolouredWithOneLogLine) {
    // With 255 colours on 60 cells three equal neighbours are rare, and a limit of three deals
    // makes the fallback come up quickly.
    Game6Play p({.tuningOverride = R"({"game6": {"maxDeals": 3, "colorlist": [)" + paletteOf(255) + "]}}"});
    EXPECT_LE(p.v.logged("New Layout"), 3);
    EXPECT_EQ(p.v.logged("game6: no deal had a group; three heads recoloured into one"), 1);
    p.startPlaying();
    p.g->time = 5;
    // The press has to land on one of the recoloured heads. The score may exceed 3, because a
    // neighbour can share their colour by chance.
    p.g->popList(*p.g->headAt(9, 1));
    EXPECT_GE(p.g->score, 3) << "the recoloured three pop";
}

TEST(Game6Deal, AnEmptyOrUnreadablePaletteFallsBackToOneColour) {
    // Neither entry can be read as a colour, so the list ends up empty and the single fallback
    // colour is put in.
    Game6Play p({.tuningOverride = R"({"game6": {"colorlist": ["nothex", 7]}})"});
    EXPECT_EQ(p.g->colorlist.size(), 1u);
    EXPECT_EQ(p.v.logged("game6: no colours given; one colour is used"), 1);
    EXPECT_EQ(p.v.logged("New Layout"), 0) << "one colour always has its group";
}

TEST(Game6Look, EveryPaletteEntryHasItsOwnShapeMark) {
    Game6Play p;
    ASSERT_EQ(p.g->colorlist.size(), 5u);
    std::vector<const engine::Sprite*> seen;
    for (int i = 0; i < 5; ++i) {
        // The same head is painted again and again, so each call must also replace the mark left
        // by the one before.
        game6head& h = *p.g->headAt(0, 0);
        p.g->paint(h, i);
        EXPECT_TRUE(engine::sameColor(h.gameObject().get<engine::SpriteRenderer>()->color, p.g->colorlist[static_cast<size_t>(i)]));
        const engine::Sprite* mark = h.gameObject().findChild("headmark")->get<engine::SpriteRenderer>()->sprite;
        ASSERT_NE(mark, nullptr);
        // Sprites are compared by address, so two entries sharing one sprite would fail here even
        // with different colours.
        EXPECT_EQ(std::find(seen.begin(), seen.end(), mark), seen.end()) << "entry " << i;
        seen.push_back(mark);
    }
}

struct RewardCase {
    const char* what;
    int level, score, storedHigh;
    int coins, xp;
};
class Game6Rewards : public ::testing::TestWithParam<RewardCase> {};

// Coins are score / 20 in whole numbers, times 1 + level / 10, cut to a whole number and doubled,
// then doubled again for a new high score. 60 at level 5 gives 3, then 4.5, then 4, so 8 or 16. A
// score of 19 gives 0, with no minimum of one coin. The first extra point of experience comes at
// 101, not at 100.
TEST_P(Game6Rewards, CoinsFromATwentiethOfTheScoreAndExperienceFromItsHundreds) {
    const RewardCase& c = GetParam();
    Game6Play p;
    p.v.keeper->infos.levelinfo = c.level;
    p.v.keeper->hscores.game6highscore = c.storedHigh;
    const int money = p.v.keeper->infos.moneyinfo;
    p.startPlaying();
    p.g->score = c.score;
    p.v.stop();
    p.v.press("skipbutton");
    EXPECT_EQ(p.g->money, c.coins);
    EXPECT_EQ(p.g->xp, c.xp);
    EXPECT_EQ(p.v.file("/infos.json")["moneyinfo"], money + c.coins);
    EXPECT_EQ(p.v.logged("game6 " + std::to_string(c.xp) + " xp kazanıldı"), 1);
    // A lower score must not overwrite the record: 19 against a stored 100 leaves 100, while 60
    // against 0 saves 60.
    EXPECT_EQ(p.v.file("/highscores.json")["game6highscore"], std::max(c.score, c.storedHigh));
}

INSTANTIATE_TEST_SUITE_P(Game6, Game6Rewards,
                         ::testing::Values(RewardCase{"sixtyAtLevelFive", 5, 60, 100, 8, 10},
                                           RewardCase{"sixtyWithANewHighScore", 5, 60, 0, 16, 10},
                                           RewardCase{"nineteenPaysNothing", 5, 19, 100, 0, 10},
                                           RewardCase{"hundredIsTen", 0, 100, 1000, 10, 10},
                                           RewardCase{"hundredAndOne", 0, 101, 1000, 10, 11},
                                           RewardCase{"twoHundredFifty", 0, 250, 1000, 24, 12}),
                         testing::caseName<RewardCase>);

TEST(Game6End, NoPressIsTakenAfterTheEnd) {
    Game6Play p;
    p.startPlaying();
    p.lay({"......", "......", "......", "......", "......", "...2..", "......", "......", "......", kKeeperRow});
    p.tapCell(5, 3);  // a miss: presses come back 0.3 s later, unless the game has ended by then
    p.v.stop();
    p.v.press("skipbutton");
    ASSERT_TRUE(p.v.shown("endgamepanel"));
    // Well past the 0.3 s after which the miss would have given presses back, so a late unlock
    // would show here.
    p.t.seconds(1);
    EXPECT_FALSE(p.g->touchable);
    const auto before = p.columns();
    p.tapCell(9, 4);  // the keeper group, under the end panel
    // Read after the tap, whose frames could move the clock, and just before the direct call, so
    // the two values must match exactly.
    const float time = p.g->time;
    // Bypasses the panel and the touch input, which leaves the game's own check as the thing that
    // has to refuse the press.
    p.g->headAt(9, 4)->onPress({});  // and a press that reached the head all the same
    EXPECT_EQ(p.g->score, 0);
    EXPECT_EQ(p.g->time, time);
    EXPECT_EQ(p.columns(), before);
    EXPECT_EQ(p.v.played(p.g->touchSound), 0);
}

// The shape marks of the colour games, game 4's and game 6's alike: drawn only when the player
// wants them, changed from the pause panel's settings during a game, and the same mark for the
// same colour in both games.

// A head on screen and the mark on it.
struct MarkedHead {
    engine::Color tint;
    engine::GameObject* mark;
};

std::vector<MarkedHead> game4Heads(testing::MiniGameVisit& v) {
    std::vector<MarkedHead> heads;
    for (engine::GameObject* o : v.controller<games::game4manager>().headlist)
        heads.push_back({o->get<engine::SpriteRenderer>()->color, &o->get<games::game4head>()->mark->gameObject()});
    return heads;
}

std::vector<MarkedHead> game6Heads(testing::MiniGameVisit& v) {
    std::vector<MarkedHead> heads;
    auto& g = v.controller<game6manager>();
    for (int r = 0; r < game6manager::kRows; ++r)
        for (int c = 0; c < game6manager::kColumns; ++c)
            if (game6head* h = g.headAt(r, c)) heads.push_back({h->colour, h->gameObject().findChild("headmark")});
    return heads;
}

struct ColourGame {
    const char* what;
    const testing::MiniGameScene& (*scene)();
    std::vector<MarkedHead> (*heads)(testing::MiniGameVisit&);
};

// How many of the heads on screen show their mark; every head has one.
int marksShown(const ColourGame& game, testing::MiniGameVisit& v) {
    int shown = 0;
    for (const MarkedHead& h : game.heads(v)) {
        EXPECT_NE(h.mark, nullptr);
        if (h.mark && h.mark->activeInHierarchy()) {
            EXPECT_NE(h.mark->get<engine::SpriteRenderer>()->sprite, nullptr);
            ++shown;
        }
    }
    return shown;
}

class ShapeMarks : public ::testing::TestWithParam<ColourGame> {};

TEST_P(ShapeMarks, HiddenUntilThePlayerTurnsThemOnAndThenShownFromTheStart) {
    const ColourGame& c = GetParam();
    testing::MiniGameVisit v(c.scene());
    ASSERT_FALSE(v.settings.shapeMarks()) << "off for a new player";
    ASSERT_FALSE(c.heads(v).empty());
    EXPECT_EQ(marksShown(c, v), 0);

    v.settings.setShapeMarks(true);
    v.t.engine().loadScene(c.scene().scene);  // the next visit
    v.t.frames(2);
    v.bind();
    EXPECT_EQ(marksShown(c, v), static_cast<int>(c.heads(v).size())) << "behind the start panel already";
}

TEST_P(ShapeMarks, TheSettingsOfThePausePanelTurnThemOnAndOffForTheGameInPlay) {
    const ColourGame& c = GetParam();
    testing::MiniGameVisit v(c.scene());
    v.start();
    v.t.seconds(0.5);
    auto flipFromThePausePanel = [&] {
        v.press("pausebutton");
        v.press("settingsButton");
        v.press("shapemarksToggle");
        v.press("settingsClose");
        v.press("continueButton");
        v.t.frames(1);
        ASSERT_FALSE(v.g->paused);
    };
    flipFromThePausePanel();
    EXPECT_TRUE(v.settings.shapeMarks());
    const int heads = static_cast<int>(c.heads(v).size());
    EXPECT_EQ(marksShown(c, v), heads);
    flipFromThePausePanel();
    EXPECT_FALSE(v.settings.shapeMarks());
    EXPECT_EQ(marksShown(c, v), 0);
}

INSTANTIATE_TEST_SUITE_P(Game4And6, ShapeMarks,
                         ::testing::Values(ColourGame{"game4", testing::game4Scene, game4Heads},
                                           ColourGame{"game6", testing::game6Scene, game6Heads}),
                         testing::caseName<ColourGame>);

// The name of the mark each palette colour wears in game 4, by the colour's text: a deal of a
// normal layout in that colour alone for each.
std::map<std::string, std::string> game4MarksOf(testing::MiniGameVisit& v) {
    auto& g = v.controller<games::game4manager>();
    std::map<std::string, std::string> marks;
    const int colours = static_cast<int>(g.colorlist.size());
    for (int i = 0; i < colours; ++i) {
        g.layoutlist[static_cast<size_t>(g.currentlayout)]->setActive(false);
        g.headlist.clear();
        // Not hard, layout 0, colour i and another; every head then draws 0: colour i.
        std::vector<int> answers{50, 0, i, (i + 1) % colours};
        g.draw = [&answers](int lo, int) {
            if (answers.empty()) return lo;
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        };
        g.chooseLayout();
        g.draw = nullptr;
        const engine::Sprite* mark = g.headlist.front()->get<games::game4head>()->mark->sprite;
        marks[engine::toHexText(g.colorlist[static_cast<size_t>(i)])] = mark ? mark->name : "";
    }
    return marks;
}

std::map<std::string, std::string> game6MarksOf(testing::MiniGameVisit& v) {
    auto& g = v.controller<game6manager>();
    std::map<std::string, std::string> marks;
    game6head& h = *g.headAt(0, 0);
    for (int i = 0; i < static_cast<int>(g.colorlist.size()); ++i) {
        g.paint(h, i);
        const engine::Sprite* mark = h.gameObject().findChild("headmark")->get<engine::SpriteRenderer>()->sprite;
        marks[engine::toHexText(g.colorlist[static_cast<size_t>(i)])] = mark ? mark->name : "";
    }
    return marks;
}

struct SameMarkCase {
    const char* what;
    std::string game4Tuning, game6Tuning;
    // A colour of game 4's palette and the one of game 6's that players see as the same colour.
    std::vector<std::pair<std::string, std::string>> sameColours;
};

class SameMarks : public ::testing::TestWithParam<SameMarkCase> {};

TEST_P(SameMarks, TheSameColourWearsTheSameMarkInBothGames) {
    const SameMarkCase& c = GetParam();
    testing::MiniGameVisit four(testing::game4Scene(), {.tuningOverride = c.game4Tuning});
    testing::MiniGameVisit six(testing::game6Scene(), {.tuningOverride = c.game6Tuning});
    const auto marks4 = game4MarksOf(four), marks6 = game6MarksOf(six);
    for (const auto& [in4, in6] : c.sameColours) {
        ASSERT_TRUE(marks4.count(in4)) << in4 << " is not in game 4's palette";
        ASSERT_TRUE(marks6.count(in6)) << in6 << " is not in game 6's palette";
        EXPECT_EQ(marks4.at(in4), marks6.at(in6)) << in4 << " in game 4, " << in6 << " in game 6";
    }
    // Within each game no two colours share a mark.
    for (const auto* marks : {&marks4, &marks6}) {
        std::set<std::string> distinct;
        for (const auto& [colour, mark] : *marks) distinct.insert(mark);
        EXPECT_EQ(distinct.size(), marks->size());
    }
}

const char* const kSixColours = R"("E69F00FF", "56B4E9FF", "009E73FF", "F0E442FF", "0072B2FF", "CC79A7FF")";
const char* const kSixColoursReordered = R"("CC79A7FF", "F0E442FF", "0072B2FF", "E69F00FF", "009E73FF", "56B4E9FF")";

INSTANTIATE_TEST_SUITE_P(
    Game4And6, SameMarks,
    ::testing::Values(
        // Each game's own shades: yellow, orange, sky blue, bluish green, reddish purple.
        SameMarkCase{"shippedPalettes",
                     "",
                     "",
                     {{"F0E442FF", "FFD23FFF"},
                      {"E69F00FF", "E6611EFF"},
                      {"56B4E9FF", "4FA8EEFF"},
                      {"009E73FF", "2FA57EFF"},
                      {"CC79A7FF", "C77DB5FF"}}},
        // A mark goes with the colour, not with its place in the palette.
        SameMarkCase{"onePaletteInTwoOrders",
                     std::string(R"({"game4": {"colorlist": [)") + kSixColours + "]}}",
                     std::string(R"({"game6": {"colorlist": [)") + kSixColoursReordered + "]}}",
                     {{"E69F00FF", "E69F00FF"},
                      {"56B4E9FF", "56B4E9FF"},
                      {"009E73FF", "009E73FF"},
                      {"F0E442FF", "F0E442FF"},
                      {"0072B2FF", "0072B2FF"},
                      {"CC79A7FF", "CC79A7FF"}}}),
    testing::caseName<SameMarkCase>);

TEST(Game4And6Marks, TwoShadesOfOneColourStillWearTwoMarksAndAPaletteLongerThanTheTableRepeats) {
    using engine::Color;
    const Color yellow = Color::rgb8(0xF0, 0xE4, 0x42), goldenYellow = Color::rgb8(0xFF, 0xD2, 0x3F);
    const Color blue = Color::rgb8(0x00, 0x72, 0xB2);
    // Both yellows are nearest to yellow: the nearer keeps its triangle, the other takes the
    // nearest mark still free (orange's), whatever the order.
    const std::vector<const char*> marks = games::shapeMarkSprites({goldenYellow, blue, yellow});
    EXPECT_STREQ(marks[0], games::nearestMarkedColour(Color::rgb8(0xE6, 0x9F, 0x00)).sprite);
    EXPECT_STREQ(marks[1], games::nearestMarkedColour(blue).sprite);
    EXPECT_STREQ(marks[2], games::nearestMarkedColour(yellow).sprite);
    EXPECT_STRNE(marks[0], marks[2]);

    // One colour more than the table has marks: the six differ, the seventh repeats its nearest.
    std::vector<Color> seven;
    for (const auto& m : games::markedColours()) seven.push_back(m.colour);
    seven.push_back(Color::rgb8(0x10, 0x9A, 0x70));
    const auto sevenMarks = games::shapeMarkSprites(seven);
    EXPECT_EQ(std::set<std::string>(sevenMarks.begin(), sevenMarks.end() - 1).size(), 6u);
    EXPECT_STREQ(sevenMarks[6], games::nearestMarkedColour(Color::rgb8(0x00, 0x9E, 0x73)).sprite);
}

TEST(Game6Hub, TheSixthTileLoadsGameSix) {
    testing::TestGame t;
    scenes::registerScenes(t.engine());
    t.engine().loadScene("gamesscene");
    t.frames(2);
    t.press("gameButton6");
    // The press only asks for the scene; a frame has to run before it is the active one, and the
    // wait below gives it another before its heads are looked up.
    t.frames(1);
    ASSERT_EQ(t.engine().activeScene()->name(), "game6");
    t.frames(1);
    // The bottom left and top right corners, named head, row, underscore, column, stand for the
    // whole grid.
    EXPECT_NE(t.engine().find("head9_0"), nullptr);
    EXPECT_NE(t.engine().find("head0_5"), nullptr);
}

}  // namespace
}  // namespace pimbo
