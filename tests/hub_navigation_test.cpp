// The games hub and the navigation bar in the real scenes: the high-score labels from the save
// file, the energy rule of the game buttons and the hub's notice, the highlighted button of each
// scene, the loading bar, and a game 1 run from the hub back to its new label.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/datas.h"
#include "engine/ui.h"
#include "flow/changescenes.h"
#include "games/game1/game1.h"
#include "games/gamesmanager.h"
#include "scenes/scenes.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

// Gives each test its own game with one scene already open. The helpers look up the active scene
// on every call, so they follow the game through a scene change, while a reference kept from an
// earlier call would still point at the old scene.
struct Visit {
    explicit Visit(const std::string& first, testing::TestGameOptions options = {}) : t(std::move(options)) {
        scenes::registerScenes(t.engine());
        // Scenes are loaded by name, so registration has to come first. The two frames let the
        // scene settle before a test reads it.
        t.engine().loadScene(first);
        t.frames(2);
    }
    engine::Scene& scene() { return *t.engine().activeScene(); }
    data::datas& keeper() { return *data::datas::of(scene()); }
    void touchAt(engine::Vec2 at) { t.touchAt(at); }
    void press(const std::string& name) { t.press(name); }
    bool shown(const std::string& name) { return t.shown(name); }
    std::string text(const std::string& name) { return t.text(name); }

    testing::TestGame t;
};

TEST(HubNavigation, BarFillIsProgressOverNineTenthsClamped) {
    struct Case {
        float progress, fill;
    };
    // The fill is progress / 0.9 held to 0..1: 0.45 gives 0.5 and 0.3 gives a third, while 0.95
    // would give about 1.06 and is cut to 1, and -0.2 is raised to 0.
    for (Case c : {Case{0, 0}, Case{0.45f, 0.5f}, Case{0.3f, 1.0f / 3}, Case{0.9f, 1}, Case{0.95f, 1}, Case{1, 1},
                   Case{-0.2f, 0}})
        EXPECT_NEAR(flow::changescenes::barFill(c.progress), c.fill, 1e-6f) << "progress " << c.progress;
}

struct EnergyCase {
    int energy;
    bool starts;
};
class HubGameButton : public ::testing::TestWithParam<EnergyCase> {};

TEST_P(HubGameButton, StartsGameOneAboveFourEnergyElseOpensTheNotice) {
    Visit v("gamesscene");
    // Set after the scene has loaded and before the press, so the button's check meets this value
    // and not the one the load brought in.
    v.keeper().infos.energyinfo = GetParam().energy;
    EXPECT_FALSE(v.shown("energydrinkshoppanel"));
    v.press("gameButton1");
    v.t.frames(1);
    if (GetParam().starts) {
        EXPECT_EQ(v.scene().name(), "game1");
    } else {
        EXPECT_EQ(v.scene().name(), "gamesscene");
        EXPECT_TRUE(v.shown("energydrinkshoppanel"));
        EXPECT_TRUE(v.shown("noenergytext"));
        EXPECT_FALSE(v.shown("energytext"));
        // A refused press must not begin a load either, or the loading panel would cover the
        // notice.
        EXPECT_FALSE(v.shown("loadingpanel"));
        v.press("energynoticeClose");
        EXPECT_FALSE(v.shown("energydrinkshoppanel"));
        EXPECT_FALSE(v.shown("noenergytext"));
    }
}

// 4 and 5 are the two sides of the threshold; 0 and 100 are the far ends.
INSTANTIATE_TEST_SUITE_P(Hub, HubGameButton,
                         ::testing::Values(EnergyCase{0, false}, EnergyCase{4, false}, EnergyCase{5, true},
                                           EnergyCase{100, true}));

TEST(HubGameTile, TheThirdStartsPlatformJumping) {
    Visit v("gamesscene");
    v.keeper().infos.energyinfo = 50;
    v.press("gameButton3");
    v.t.frames(1);
    EXPECT_EQ(v.scene().name(), "game3");
    EXPECT_TRUE(v.shown("startgamePanel"));
}

TEST(HubNavigation, TheNoticeShowsEitherLineAndClosesBoth) {
    Visit v("gamesscene");
    auto* hub = v.scene().find("database")->get<games::gamesmanager>();
    ASSERT_NE(hub, nullptr);
    // Two openings without a close between them: the second adds its line and leaves the first one
    // showing, so closing has to hide both.
    hub->openEnergyDrinkShop(0);
    hub->openEnergyDrinkShop(1);
    EXPECT_TRUE(v.shown("noenergytext"));
    EXPECT_TRUE(v.shown("energytext"));
    hub->closeEnergyDrinkShop();
    EXPECT_FALSE(v.shown("energydrinkshoppanel"));
    EXPECT_FALSE(v.shown("noenergytext"));
    EXPECT_FALSE(v.shown("energytext"));
    // An argument other than 0 or 1 still opens the panel, but with neither line. It runs after
    // the close, so a line left over from before would show up here.
    hub->openEnergyDrinkShop(7);
    EXPECT_TRUE(v.shown("energydrinkshoppanel"));
    EXPECT_FALSE(v.shown("noenergytext"));
    EXPECT_FALSE(v.shown("energytext"));
}

struct HighlightCase {
    const char* scene;
    const char* selected;  // the one highlighted button, or none
};
class HubHighlight : public ::testing::TestWithParam<HighlightCase> {};

TEST_P(HubHighlight, OnlyTheScenesOwnButtonIsHighlightedAndTheScreenNeverSleeps) {
    Visit v(GetParam().scene);
    ASSERT_EQ(v.scene().name(), GetParam().scene);
    const char* const buttons[3] = {"homeButton", "gamesButton", "shopButton"};
    const engine::Sprite* selected[3] = {v.t.sprites.get("nav_home_selected"), v.t.sprites.get("nav_games_selected"),
                                         v.t.sprites.get("nav_shop_selected")};
    // A missing sprite would be null and would match any image that has no picture, which would
    // spoil the comparisons and the count below.
    for (int i = 0; i < 3; ++i) ASSERT_NE(selected[i], nullptr);
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* b = v.scene().find(buttons[i]);
        // A null selection stands for a scene without the bar, where all three buttons must be
        // absent.
        if (!GetParam().selected) {
            EXPECT_EQ(b, nullptr) << "no navigation bar here";
            continue;
        }
        ASSERT_NE(b, nullptr) << buttons[i];
        const engine::Sprite* shows = b->get<engine::Image>()->sprite;
        // Both sides are yes-or-no answers that must agree: in homescene, homeButton gives true ==
        // true and shopButton false == false. The std::string makes this a comparison of text, not
        // of pointers.
        EXPECT_EQ(shows == selected[i], std::string(buttons[i]) == GetParam().selected) << buttons[i];
    }
    // Nothing else in the scene wears a highlighted picture.
    int highlighted = 0;
    for (auto& o : v.scene().objects())
        if (auto* img = o->get<engine::Image>())
            for (auto* s : selected) highlighted += img->sprite == s;
    EXPECT_EQ(highlighted, GetParam().selected ? 1 : 0);
    EXPECT_TRUE(v.t.screenSleep.neverSleep());
}

INSTANTIATE_TEST_SUITE_P(Hub, HubHighlight,
                         ::testing::Values(HighlightCase{"homescene", "homeButton"},
                                           HighlightCase{"gamesscene", "gamesButton"},
                                           HighlightCase{"shopscene", "shopButton"}, HighlightCase{"game1", nullptr}));

TEST(HubNavigation, TheLoadingBarFollowsTheBackgroundLoad) {
    Visit v("homescene", {.render = true});  // drawn, so the load takes frames to prepare its pictures
    engine::GameObject* bar = v.scene().find("loadingtimerbar");
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(v.shown("loadingpanel"));
    v.press("gamesButton");
    ASSERT_NE(v.t.engine().pendingLoad(), nullptr);
    EXPECT_TRUE(v.shown("loadingpanel"));
    // Each frame the bar takes the progress the load had reported when the frame began.
    engine::Scene* home = &v.scene();
    // Read before the frame runs, because the bar lags the load by one frame.
    float reported = v.t.engine().pendingLoad()->progress;
    std::vector<float> fills;
    // The cap of 600 frames turns a load that never finishes into a failed expectation instead of
    // an endless loop.
    for (int f = 0; f < 600 && &v.scene() == home; ++f) {
        v.t.frames(1);
        // The frame that swaps the scenes ends the loop before bar is touched again, since bar
        // belongs to the scene just left.
        if (&v.scene() != home) break;
        fills.push_back(bar->transform.scale.x);
        EXPECT_NEAR(bar->transform.scale.x, flow::changescenes::barFill(reported), 1e-6f) << "frame " << f;
        reported = v.t.engine().pendingLoad()->progress;
    }
    EXPECT_EQ(v.scene().name(), "gamesscene");
    // Has to stop the test when it fails, as fills.back() below needs a non-empty list.
    ASSERT_GE(fills.size(), 3u) << "the load shows its progress over several frames";
    for (size_t i = 1; i < fills.size(); ++i) EXPECT_GE(fills[i], fills[i - 1]) << "frame " << i;
    // A fill above 0.5 means a reported progress above 0.45, so the bar was seen well past its
    // start.
    EXPECT_GT(fills.back(), 0.5f);
    EXPECT_TRUE(v.shown("gamesButton"));
}

TEST(HubNavigation, TheLabelsReadTheSavedHighScores) {
    Visit v("homescene");
    // Written while the home scene is already open, so the labels can only match if the scores are
    // read from the file on the way into the hub. The two raw strings join into one JSON object.
    ASSERT_TRUE(v.t.folder.writeText(
        "/highscores.json",
        R"({"game1highscore":17,"game2highscore":0,"game3highscore":1234,)"
        R"("game4highscore":5,"game5highscore":100000,"game6highscore":99})"));
    v.press("gamesButton");
    v.t.engine().runUntil([&] { return v.scene().name() == "gamesscene"; }, 600);
    v.t.frames(1);
    ASSERT_EQ(v.scene().name(), "gamesscene");
    const char* const expected[6] = {"highscore: 17", "highscore: 0",      "highscore: 1234",
                                     "highscore: 5",  "highscore: 100000", "highscore: 99"};
    // Label names count from 1, the array from 0.
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(v.text("game" + std::to_string(n) + "hs"), expected[n - 1]);
}

TEST(HubNavigation, AGameOneRunFromTheHubShowsItsNewHighScoreBackThere) {
    Visit v("gamesscene");
    EXPECT_EQ(v.text("game1hs"), "highscore: 0");
    v.press("gameButton1");
    v.t.frames(1);
    ASSERT_EQ(v.scene().name(), "game1");
    // Belongs to the game scene, so it must not be used once the main menu button has led back to
    // the hub.
    auto* g = v.scene().find("pimborig")->get<games::game1>();
    v.touchAt({270, 700});
    v.t.seconds(1.5);
    // Sets the score and nearly empties the clock by hand, so the next frame can end the round
    // with a known result of 23.
    g->catchedfood = 23;
    g->time = 0.01f;
    v.t.frames(1);
    v.press("skipbutton");
    v.t.seconds(2);
    v.press("mainmenubutton");
    v.t.frames(1);
    ASSERT_EQ(v.scene().name(), "gamesscene");
    EXPECT_EQ(v.text("game1hs"), "highscore: 23");
    // The keeper is looked up again in the hub, so this energy and the score below have come
    // through the change of scene.
    EXPECT_EQ(v.keeper().infos.energyinfo, 95);
    EXPECT_EQ(v.keeper().hscores.game1highscore, 23);
    // The time scale belongs to the engine and not to a scene, so a value left behind by the game
    // would carry on into the hub.
    EXPECT_EQ(v.t.engine().time().timeScale, 1.0f);
}

}  // namespace
}  // namespace pimbo
