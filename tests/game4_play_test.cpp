// Game 4's own play in its real scene: a layout cleared by presses on its heads pays its head count
// and a tenth of a second a head; the deal (difficulty by the number of layouts dealt, two different
// colours, only heads dealt); presses decided by a head's state and kept from heads under the
// frame's panels; the experience of a run; and a palette or layouts in the tuning that could not be
// played, or a palette with two colours too alike to tell apart, replaced at scene start. (The
// shape marks, which game 4 shares with game 6, are tried in game6_play_test.cpp.)
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "games/game4/game4.h"
#include "games/game4/game4board.h"
#include "scenes/scenes.h"
#include "support/minigame_visit.h"
#include "support/table_cases.h"

namespace pimbo {
namespace {

using games::game4head;
using games::game4manager;
using testing::MiniGameVisit;

// The length of one frame at sixty frames a second; the clock checks below subtract it once for
// each frame they let pass.
constexpr float kFrame = 1.0f / 60;

// A random source that answers from a list, and remembers the ranges it was asked for.
struct ScriptedDraw {
    std::deque<int> answers;
    std::vector<std::pair<int, int>> asked;
    int operator()(int lo, int hi) {
        // Recorded before the list is consulted, so asked also counts the draws made after the
        // answers have run out.
        asked.emplace_back(lo, hi);
        // A list may therefore be shorter than the deal: the heads left over all draw the low end
        // of their range, which gives them one colour.
        if (answers.empty()) return lo;
        int v = answers.front();
        answers.pop_front();
        // The range is half open: for (0, 4) the answers 0 to 3 fit and 4 does not. A misfit fails
        // the test here but is still returned, so the deal goes on with it.
        EXPECT_TRUE(v >= lo && v < hi) << v << " outside [" << lo << ", " << hi << ")";
        return v;
    }
};

// Gives each test its own visit to the game 4 scene. Nothing is started here: a test that needs
// the clock running calls v.start() itself, and one that doesn't works behind the start panel.
class Game4Play : public ::testing::Test {
protected:
    explicit Game4Play(testing::TestGameOptions options = {}) : v(testing::game4Scene(), std::move(options)) {}

    game4manager& game() { return v.controller<game4manager>(); }
    // The component is dereferenced unchecked, so the object must carry a game4head; the objects
    // in headlist do.
    game4head& head(engine::GameObject* o) { return *o->get<game4head>(); }
    engine::Color tint(engine::GameObject* o) { return o->get<engine::SpriteRenderer>()->color; }
    // A finger on the head, through the input as a player's.
    void tap(engine::GameObject* o) { v.t.touchAt(v.scene->camera.worldToScreen(o->worldPosition())); }
    // Taps every head that shows the layout's second colour.
    void solveByTapping() {
        // Worked on as a copy, because the tap that solves the layout deals the next one and
        // refills headlist in the middle of the loop.
        std::vector<engine::GameObject*> heads = game().headlist;
        for (engine::GameObject* o : heads)
            if (head(o).color2) tap(o);
    }
    // Replaces the layout on screen by a deal from `draw`.
    void deal(ScriptedDraw& draw) {
        // chooseLayout is called outside the game's own turn, so what belongs to the layout on
        // screen is cleared first: its object is switched off and its heads are forgotten.
        // Otherwise two layouts could be active and old heads would be counted with the new.
        auto& g = game();
        g.layoutlist[static_cast<size_t>(g.currentlayout)]->setActive(false);
        g.headlist.clear();
        // Passed by reference, so that the answers used up and the ranges asked for show in the
        // caller's object and not in a copy.
        g.draw = std::ref(draw);
        g.chooseLayout();
        // The caller's draw is a local of the test; dropping the reference here keeps later deals
        // in the same test from using its answers or outliving it.
        g.draw = nullptr;
    }
    // Counts all children of the layout, which equals its heads only while nothing else is placed
    // in it. The test that adds a shadow uses the plain number 9 instead.
    size_t headsIn(int layout) { return game().layoutlist[static_cast<size_t>(layout)]->children().size(); }

    MiniGameVisit v;
};

TEST_F(Game4Play, TheFirstLayoutIsDealtBehindTheStartPanelInTwoColours) {
    auto& g = game();
    EXPECT_EQ(g.layoutnum, 1);
    ASSERT_EQ(g.layoutlist.size(), 7u);
    for (size_t n = 0; n < g.layoutlist.size(); ++n) {
        // Exactly one layout is active, the current one; the other six exist but are switched off.
        EXPECT_EQ(g.layoutlist[n]->activeSelf(), static_cast<int>(n) == g.currentlayout) << n;
    }
    EXPECT_NE(g.currentcolor1, g.currentcolor2);
    ASSERT_EQ(g.headlist.size(), headsIn(g.currentlayout));
    for (engine::GameObject* o : g.headlist) {
        const auto& h = head(o);
        EXPECT_NE(h.color1, h.color2) << "exactly one colour";
        // A head stores which of the two colours it has, not the colour itself: color1 leads to
        // currentcolor1, which is the index into both colorlist and marklist.
        EXPECT_TRUE(engine::sameColor(tint(o), g.colorlist[static_cast<size_t>(h.color1 ? g.currentcolor1 : g.currentcolor2)]));
        ASSERT_TRUE(h.mark);
        EXPECT_EQ(h.mark->sprite, g.marklist[static_cast<size_t>(h.color1 ? g.currentcolor1 : g.currentcolor2)])
            << "each colour wears its own shape";
    }
    EXPECT_TRUE(v.shown("startgamepanel"));
}

TEST_F(Game4Play, SolvingALayoutByTappingPaysItsHeadsAndATenthOfASecondEach) {
    v.start();
    auto& g = game();
    const size_t heads = g.headlist.size();
    const int layout = g.currentlayout;
    // Counted before tapping, since the heads listed afterwards belong to the next layout.
    int second = 0;
    for (engine::GameObject* o : g.headlist) second += head(o).color2 ? 1 : 0;
    ASSERT_GT(second, 0) << "seed 1 deals a layout to solve";
    // Every tap but the last leaves it unsolved; the last one solves it on that frame.
    const float before = g.time;
    solveByTapping();
    // A tap takes two frames, and the clock runs through both. With 9 heads of which 4 are tapped,
    // 8 frames or about 0.133 s go off and 0.9 s comes back.
    const int frames = 2 * second;
    EXPECT_EQ(v.logged("going next layout"), 1);
    EXPECT_EQ(g.score, static_cast<int>(heads));
    EXPECT_NEAR(g.time, before - frames * kFrame + static_cast<float>(heads) / 10, 1e-3f);
    // The bonus text by head count, written without a trailing zero: ten heads log 1, not 1.0. A
    // count that isn't listed makes at() throw, which fails the test.
    const std::map<size_t, std::string> bonus{{6, "0.6"}, {8, "0.8"}, {9, "0.9"}, {10, "1"},
                                              {12, "1.2"}, {14, "1.4"}, {16, "1.6"}};
    EXPECT_EQ(v.logged(bonus.at(heads) + "time added"), 1);
    EXPECT_EQ(v.played("touchSound", "soundeffectSRC1"), second);
    EXPECT_EQ(v.played("nextSound", "soundeffectSRC2"), 1);
    EXPECT_EQ(g.layoutnum, 2) << "the next layout is dealt at once";
    // The next deal may draw the same layout again, and then it is rightly active; only a
    // different choice requires the old one to be off.
    EXPECT_FALSE(g.layoutlist[static_cast<size_t>(layout)]->activeSelf() && g.currentlayout != layout);
    EXPECT_EQ(g.headlist.size(), headsIn(g.currentlayout));
    // The label is read after one more frame, while the score itself was already checked above.
    v.t.frames(1);
    EXPECT_EQ(v.text("scoretext"), std::to_string(heads));
}

struct BonusCase {
    const char* what;
    int layout;
    const char* line;
};
class Game4Bonus : public Game4Play, public ::testing::WithParamInterface<BonusCase> {};

// A layout dealt all in one colour is solved on the next frame, without a press.
TEST_P(Game4Bonus, ADealInOneColourIsSolvedOnTheNextFrameWithItsBonusInShortestForm) {
    const BonusCase& c = GetParam();
    v.start();
    ScriptedDraw draw{{99, c.layout, 0, 1}};  // normal or hard by its index; every head draws 0
    // Layouts 4 to 6 are drawn from the hard range, so the first answer must be 0, which is not
    // above the difficulty threshold; 99 is above it and leads to layouts 0 to 3.
    if (c.layout >= 4) draw.answers.front() = 0;
    deal(draw);
    const int heads = static_cast<int>(headsIn(c.layout));
    const float before = game().time;
    v.t.frames(1);
    EXPECT_EQ(v.logged(c.line), 1);
    EXPECT_EQ(game().score, heads);
    // The bonus and the frame's own time both count: twelve heads give before - 1/60 + 1.2.
    EXPECT_NEAR(game().time, before - kFrame + static_cast<float>(heads) / 10, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Game4, Game4Bonus,
                         ::testing::Values(BonusCase{"six", 0, "0.6time added"}, BonusCase{"eight", 1, "0.8time added"},
                                           BonusCase{"ten", 3, "1time added"}, BonusCase{"twelve", 4, "1.2time added"},
                                           BonusCase{"sixteen", 6, "1.6time added"}),
                         testing::caseName<BonusCase>);

TEST_F(Game4Play, TheBonusLiftsTheClockOverThreeSecondsAndTheTickTockWaitsTillItFallsAgain) {
    v.start();
    auto& g = game();
    // Set by hand so that a single frame is enough to bring on the first tick-tock.
    g.time = 2.5f;
    v.t.frames(1);
    EXPECT_EQ(v.played("tiktakSound", "soundeffectSRC3"), 1) << "under three seconds";
    // Ten heads dealt in one colour: a second more, 3.5 s.
    ScriptedDraw draw{{99, 3, 0, 1}};
    deal(draw);
    v.t.frames(1);
    // From 2.5, two frames have passed and ten heads have paid 1.0.
    EXPECT_NEAR(g.time, 3.5f - 2 * kFrame, 1e-4f);
    // Ten more: the tick-tock's half second runs out while the clock is over three seconds.
    ScriptedDraw more{{99, 3, 0, 1}};
    deal(more);
    v.t.frames(1);
    // After the second bonus the clock stands at about 4.45, so 0.6 s later it is still near 3.85,
    // while the half second of the first tick-tock has ended.
    v.t.seconds(0.6);
    EXPECT_EQ(v.played("tiktakSound"), 1) << "not while the clock is over three seconds";
    EXPECT_FALSE(g.tiktakplaying);
    // ... and at once when it falls under.
    v.t.seconds(g.time - 3.0f + 2 * kFrame);
    // The wait before this runs two frames past the moment the clock reaches 3, so rounding cannot
    // leave it just above.
    EXPECT_EQ(v.played("tiktakSound"), 2);
    EXPECT_LT(g.time, 3.0f);
    v.t.seconds(0.5);
    EXPECT_EQ(v.played("tiktakSound"), 3) << "and every half second under it";
}

// One deal at an edge of the difficulty rule: choosediff is the number drawn from 0 to 99, diff
// the threshold expected for that layout number, and a draw up to and including the threshold is
// hard. At layout 16 the threshold is 30, so 30 is hard and 31 is normal.
struct DiffCase {
    const char* what;
    int layoutnum;  // of the layout dealt
    int choosediff;
    int diff;
    bool hard;
};
class Game4Difficulty : public Game4Play, public ::testing::WithParamInterface<DiffCase> {};

TEST_P(Game4Difficulty, HardLayoutsComeMoreOftenAsLayoutsAreDealt) {
    const DiffCase& c = GetParam();
    auto& g = game();
    // Dealing raises layoutnum by one before the threshold is chosen, so 15 here tests the deal of
    // layout 16.
    g.layoutnum = c.layoutnum - 1;
    ScriptedDraw draw{{c.choosediff, c.hard ? 5 : 2, 3, 3, 3, 0}};  // a repeated second colour is drawn again
    deal(draw);
    EXPECT_EQ(g.layoutnum, c.layoutnum);
    EXPECT_EQ(g.diff, c.diff);
    EXPECT_EQ(g.choosediff, c.choosediff);
    // Guards the indexing of asked below.
    ASSERT_GE(draw.asked.size(), 6u);
    EXPECT_EQ(draw.asked[0], std::make_pair(0, 100));
    // The upper ends are excluded: hard picks among layouts 4, 5 and 6, normal among 0 to 3.
    EXPECT_EQ(draw.asked[1], c.hard ? std::make_pair(4, 7) : std::make_pair(0, 4));
    EXPECT_EQ(g.currentlayout, c.hard ? 5 : 2);
    EXPECT_TRUE(g.layoutlist[static_cast<size_t>(g.currentlayout)]->activeSelf());
    EXPECT_EQ(g.currentcolor1, 3);
    EXPECT_EQ(g.currentcolor2, 0) << "drawn until it differs";
    // Six draws come before the heads: difficulty, layout, first colour, and three tries at the
    // second (3, 3, then 0). After that each head takes one draw.
    EXPECT_EQ(draw.asked.size(), 6u + headsIn(g.currentlayout));
}

// The threshold is 0 up to layout 15, 30 from 16 to 30, and 50 from 31 on; the cases sit on both
// sides of each change.
INSTANTIATE_TEST_SUITE_P(Game4, Game4Difficulty,
                         ::testing::Values(DiffCase{"fifteenthDrawOfZeroIsHard", 15, 0, 0, true},
                                           DiffCase{"fifteenthDrawOfOneIsNormal", 15, 1, 0, false},
                                           DiffCase{"sixteenthAtThirtyIsHard", 16, 30, 30, true},
                                           DiffCase{"sixteenthAtThirtyOneIsNormal", 16, 31, 30, false},
                                           DiffCase{"thirtiethAtThirtyOneIsNormal", 30, 31, 30, false},
                                           DiffCase{"thirtyFirstAtFiftyIsHard", 31, 50, 50, true},
                                           DiffCase{"thirtyFirstAtFiftyOneIsNormal", 31, 51, 50, false}),
                         testing::caseName<DiffCase>);

TEST_F(Game4Play, OnlyTheLayoutsHeadsAreDealtAndCounted) {
    v.start();
    auto& g = game();
    // A layout may hold other things (a shadow, a frame): they are no heads.
    engine::GameObject& shadow = v.scene->create("shadow", g.layoutlist[2]);
    shadow.add<engine::SpriteRenderer>();
    // Normal, layout 2, colours 0 and 1, then nine head draws: eight of the first colour and a
    // last one that differs. A draw spent on the shadow would make ten heads.
    ScriptedDraw draw{{99, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}};
    deal(draw);
    ASSERT_EQ(g.headlist.size(), 9u);
    engine::GameObject* last = g.headlist.back();
    // The last head is the odd one out, so one tap makes all nine alike and pays 9.
    tap(last);
    EXPECT_EQ(v.logged("going next layout"), 1);
    EXPECT_EQ(g.score, 9);
}

TEST_F(Game4Play, APressGoesByTheHeadsStateWhateverItsTintAndItPops) {
    v.start();
    auto& g = game();
    engine::GameObject* o = g.headlist.front();
    const bool wasFirst = head(o).color1;
    // Half way through a colour change, say: its tint matches neither colour.
    o->get<engine::SpriteRenderer>()->color = engine::Color{0.5f, 0.5f, 0.5f, 1};
    // Called directly, not through a touch, so no frame passes and the tint and scale are seen
    // just as the press leaves them.
    g.pressHead(head(o));
    EXPECT_EQ(head(o).color1, !wasFirst);
    EXPECT_EQ(head(o).color2, wasFirst);
    EXPECT_TRUE(engine::sameColor(tint(o), g.colorlist[static_cast<size_t>(wasFirst ? g.currentcolor2 : g.currentcolor1)]));
    EXPECT_GT(o->transform.scale.x, head(o).restScale.x) << "it swells";
    v.t.frames(2);
    EXPECT_GT(o->transform.scale.x, head(o).restScale.x) << "and takes a moment to settle";
    tap(o);  // in the middle of its pop
    EXPECT_EQ(head(o).color1, wasFirst);
    v.t.seconds(0.5);
    EXPECT_NEAR(o->transform.scale.x, head(o).restScale.x, 1e-4f) << "and settles back";
}

// Every panel of the frame keeps presses from the heads beneath it.
struct PanelCase {
    const char* what;
    // A plain function pointer, so the lambdas in the table can capture nothing and work on the
    // visit they are given.
    void (*open)(MiniGameVisit&);
    const char* panel;
};
class Game4Panels : public Game4Play, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(Game4Panels, APressOnAHeadUnderAPanelChangesNothing) {
    const PanelCase& c = GetParam();
    c.open(v);
    ASSERT_TRUE(v.shown(c.panel));
    auto& g = game();
    // The biggest layout, so that some heads lie beside the panel's buttons.
    ScriptedDraw draw{{0, 6, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0}};
    // The sixteen head draws mix both colours. A deal in one colour would count as solved by
    // itself and blur what the taps did.
    deal(draw);
    std::vector<std::pair<bool, engine::Color>> before;
    for (engine::GameObject* o : g.headlist) before.emplace_back(head(o).color1, tint(o));
    const int touches = v.played("touchSound");
    int tapped = 0;
    for (engine::GameObject* o : std::vector<engine::GameObject*>(g.headlist)) {
        // A head under one of the panel's buttons would press the button.
        bool underButton = false;
        // The element hit may be a child of a button, such as its label, so the search climbs
        // through the UI parents until it has passed any button above it.
        for (auto* e = v.t.engine().uiElementAt(v.scene->camera.worldToScreen(o->worldPosition())); e && e->isUI();
             e = e->parent())
            underButton = underButton || e->get<engine::Button>();
        if (underButton) continue;
        tap(o);
        ++tapped;
    }
    // Without this the test would pass even if every head lay under a button and nothing had been
    // tapped.
    ASSERT_GT(tapped, 0);
    ASSERT_TRUE(v.shown(c.panel));
    ASSERT_EQ(g.headlist.size(), before.size());
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(head(g.headlist[k]).color1, before[k].first) << k;
        EXPECT_TRUE(engine::sameColor(tint(g.headlist[k]), before[k].second)) << k;
    }
    // A press that was accepted would have played the touch sound, so an unchanged count shows
    // that none got through.
    EXPECT_EQ(v.played("touchSound"), touches);
    EXPECT_EQ(g.score, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Game4, Game4Panels,
    ::testing::Values(PanelCase{"pause", [](MiniGameVisit& m) { m.start(); m.press("pausebutton"); }, "pausepanel"},
                      PanelCase{"secondChance", [](MiniGameVisit& m) { m.start(); m.stop(); }, "secondchancepanel"},
                      PanelCase{"end",
                                [](MiniGameVisit& m) {
                                    // The order matters: stopping the run opens the second chance
                                    // panel, and its skip button leads on to the end panel.
                                    m.start();
                                    m.stop();
                                    m.press("skipbutton");
                                },
                                "endgamepanel"}),
    testing::caseName<PanelCase>);

TEST_F(Game4Play, TheStartPanelsTouchStartsTheGameWithoutTurningAHead) {
    auto& g = game();
    engine::GameObject* o = g.headlist.front();
    const bool first = head(o).color1;
    // v.start() is left out on purpose here: this touch lands on the start panel that covers the
    // head.
    tap(o);
    EXPECT_FALSE(g.paused) << "the touch started the game";
    EXPECT_EQ(head(o).color1, first);
    tap(o);
    EXPECT_EQ(head(o).color1, !first) << "once it has started, the head takes presses";
}

TEST_F(Game4Play, KeepPlayingDealsAFreshLayoutWithFifteenSeconds) {
    v.start();
    // The ad has to be loaded before the run stops, and watched after the button is pressed; only
    // then does play go on.
    v.loadAds();
    v.stop();
    v.press("keepplaybutton");
    v.watchAd();
    auto& g = game();
    // The scene dealt layout 1 at its start, so the fresh one is number 2.
    EXPECT_EQ(g.layoutnum, 2);
    // The margin of 0.05 s allows for about three frames of play since the clock was set.
    EXPECT_NEAR(g.time, 15.0f, 0.05f);
    int active = 0;
    for (auto* l : g.layoutlist) active += l->activeSelf() ? 1 : 0;
    EXPECT_EQ(active, 1);
    EXPECT_EQ(g.headlist.size(), headsIn(g.currentlayout));
}

struct XpCase {
    const char* what;
    int score, xp;
};
class Game4Experience : public Game4Play, public ::testing::WithParamInterface<XpCase> {};

TEST_P(Game4Experience, TenUpToAHundredThenAFiftiethAndTen) {
    const XpCase& c = GetParam();
    v.start();
    v.stop();
    // Set after the run has stopped and before skipping, because the experience is worked out from
    // the score when the end panel comes.
    game().score = c.score;
    v.press("skipbutton");
    EXPECT_EQ(game().xp, c.xp);
    EXPECT_EQ(v.logged("game4 " + std::to_string(c.xp) + " xp kazanıldı"), 1);
    EXPECT_EQ(v.file("/infos.json")["xpinfo"], c.xp);
}

// Whole-number division above a hundred: 101 / 50 + 10 is 12 and 150 / 50 + 10 is 13, while 100
// itself still gives the flat 10.
INSTANTIATE_TEST_SUITE_P(Game4, Game4Experience,
                         ::testing::Values(XpCase{"hundred", 100, 10}, XpCase{"hundredAndOne", 101, 12},
                                           XpCase{"hundredFifty", 150, 13}),
                         testing::caseName<XpCase>);

// Tuning that could not be played is replaced by the built-in palette or layouts at scene start.
struct BadBoardCase {
    const char* what;
    const char* tuning;
    const char* line;  // logged once
    bool builtInColors, builtInLayouts;
};
class Game4BadBoard : public ::testing::TestWithParam<BadBoardCase> {};

TEST_P(Game4BadBoard, StartsWithTheBuiltInOnesAndOneLogLine) {
    const BadBoardCase& c = GetParam();
    // The visit is built here and not in a fixture, as each case needs its own tuning in force
    // before the scene starts.
    MiniGameVisit v(testing::game4Scene(), {.tuningOverride = c.tuning});
    auto& g = v.controller<game4manager>();
    EXPECT_EQ(v.logged(c.line), 1);
    const auto& builtIn = games::builtInGame4Board();
    if (c.builtInColors) {
        ASSERT_EQ(g.colorlist.size(), builtIn.colors.size());
    }
    // Holds for the cases with bad layouts too, whose palette is not replaced: a deal needs two
    // colours that differ.
    EXPECT_GE(g.colorlist.size(), 2u);
    ASSERT_EQ(g.layoutlist.size(), 7u);
    if (c.builtInLayouts) {
        for (size_t n = 0; n < 7; ++n) EXPECT_EQ(g.layoutlist[n]->children().size(), builtIn.layouts[n].size()) << n;
    }
    // It plays: the layout on screen can be solved.
    v.start();
    EXPECT_FALSE(g.headlist.empty());
    EXPECT_FALSE(engine::sameColor(g.colorlist[static_cast<size_t>(g.currentcolor1)],
                                   g.colorlist[static_cast<size_t>(g.currentcolor2)]));
    // Copied for the same reason as in solveByTapping: the last touch deals again and changes
    // headlist.
    for (engine::GameObject* o : std::vector<engine::GameObject*>(g.headlist))
        if (o->get<game4head>()->color2) v.t.touchAt(v.scene->camera.worldToScreen(o->worldPosition()));
    EXPECT_EQ(v.logged("going next layout"), 1);
}

const char* const kPalette = "game4: colorlist needs two different colours, the built-in palette is used";
const char* const kTwoOranges =
    "game4: colorlist's E69F00FF and E6A50AFF are too alike to tell apart (difference 2.1, at least 20 needed), "
    "the built-in palette is used";
const char* const kTwoGreys =
    "game4: colorlist's 808080FF and C1C1C1FF are too alike to tell apart (difference 19.9, at least 20 needed), "
    "the built-in palette is used";
const char* const kLayouts =
    "game4: layouts needs seven layouts of heads inside the board, the built-in layouts are used";

INSTANTIATE_TEST_SUITE_P(
    Game4, Game4BadBoard,
    ::testing::Values(
        BadBoardCase{"oneColour", R"({"game4": {"colorlist": ["E69F00FF"]}})", kPalette, true, false},
        BadBoardCase{"oneColourTwice", R"({"game4": {"colorlist": ["E69F00FF", "e69f00ff"]}})", kPalette, true, false},
        BadBoardCase{"noColours", R"({"game4": {"colorlist": "E69F00FF"}})", kPalette, true, false},
        // The line names the closest pair, wherever it stands in the list.
        BadBoardCase{"twoOrangesTooAlike", R"({"game4": {"colorlist": ["E69F00FF", "56B4E9FF", "E6A50AFF"]}})",
                     kTwoOranges, true, false},
        BadBoardCase{"twoGreysJustTooAlike", R"({"game4": {"colorlist": ["808080FF", "C1C1C1FF"]}})", kTwoGreys,
                     true, false},
        BadBoardCase{"sixLayouts", R"({"game4": {"layouts": [[[0,0]],[[0,0]],[[0,0]],[[0,0]],[[0,0]],[[0,0]]]}})",
                     kLayouts, false, true},
        BadBoardCase{"anEmptyLayout",
                     R"({"game4": {"layouts": [[[0,0]],[[0,0]],[[0,0]],[],[[0,0]],[[0,0]],[[0,0]]]}})", kLayouts,
                     false, true},
        BadBoardCase{"aHeadOffTheBoard",
                     R"({"game4": {"layouts": [[[0,0]],[[0,0]],[[0,0]],[[9,0]],[[0,0]],[[0,0]],[[0,0]]]}})", kLayouts,
                     false, true},
        BadBoardCase{"aHeadUnderTheClock",
                     R"({"game4": {"layouts": [[[0,0]],[[0,0]],[[0,0]],[[0,4.2]],[[0,0]],[[0,0]],[[0,0]]]}})",
                     kLayouts, false, true},
        BadBoardCase{"aHeadPastWhatAFloatHolds",
                     R"({"game4": {"layouts": [[[0,0]],[[0,0]],[[0,0]],[[1e300,0]],[[0,0]],[[0,0]],[[0,0]]]}})",
                     kLayouts, false, true}),
    testing::caseName<BadBoardCase>);

TEST(Game4Board, RepeatedColoursAreDroppedAndAPlayableBoardIsKeptAsItIs) {
    testing::TestGame t({.tuningOverride = R"({"game4": {"colorlist": ["E69F00FF", "56B4E9FF", "E69F00FF"],
        "layouts": [[[0,0],[1,0]],[[0,0]],[[0,0]],[[0,0]],[[0,0]],[[0,0]],[[0,1.5],[0,-1.5]]]}})"});
    // The bounds are given by hand, so the reader is tested without a scene; all the heads listed
    // lie well inside them.
    const auto board = games::readGame4Board(t.tuning, {-2, 2, -3, 3});
    // The third colour repeats the first and is dropped. Two different ones remain, which is
    // enough to play, so the palette is not replaced and nothing is logged.
    EXPECT_EQ(board.colors.size(), 2u);
    ASSERT_EQ(board.layouts.size(), 7u);
    EXPECT_EQ(board.layouts[0].size(), 2u);
    EXPECT_EQ(board.layouts[6][1].y, -1.5f);
    EXPECT_TRUE(t.log.lines().empty());
}

TEST(Game4Board, ColoursJustFarEnoughApartAreKept) {
    // 808080 and C2C2C2 are 20.2 apart; one step darker (C1C1C1) is refused above.
    testing::TestGame t({.tuningOverride = R"({"game4": {"colorlist": ["808080FF", "C2C2C2FF"]}})"});
    const auto board = games::readGame4Board(t.tuning, {-2, 2, -3, 3});
    ASSERT_EQ(board.colors.size(), 2u);
    EXPECT_EQ(engine::toHexText(board.colors[1]), "C2C2C2FF");
    EXPECT_TRUE(t.log.lines().empty());
}

TEST(Game4Board, TheBuiltInAndTheShippedPalettesHaveNoTwoColoursTooAlike) {
    const auto& builtIn = games::builtInGame4Board().colors;
    const games::ColourPair closest = games::closestColours(builtIn);
    EXPECT_GE(closest.difference, games::kGame4MinColourDifference)
        << engine::toHexText(builtIn[closest.first]) << " and " << engine::toHexText(builtIn[closest.second]);
    // The shipped tuning's palette is taken as it is.
    testing::TestGame t;
    const auto board = games::readGame4Board(t.tuning, {-2, 2, -3, 3});
    EXPECT_EQ(board.colors.size(), builtIn.size());
    EXPECT_TRUE(t.log.lines().empty());
}

TEST(Game4Hub, TheFourthTileLoadsTheGameAndShowsItsHighScore) {
    testing::TestGame t;
    scenes::registerScenes(t.engine());
    // Written before the scene is loaded, so that the tile finds the score when it fills in its
    // label.
    t.folder.writeText("/highscores.json", R"({"game4highscore":33})");
    t.engine().loadScene("gamesscene");
    t.frames(2);
    EXPECT_EQ(t.text("game4hs"), "highscore: 33");
    t.press("gameButton4");
    t.frames(2);
    ASSERT_EQ(t.engine().activeScene()->name(), "game4");
    EXPECT_TRUE(t.shown("startgamepanel"));
}

}  // namespace
}  // namespace pimbo
