#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <thread>

#include "app/automation.h"
#include "engine/ui.h"
#include "engine/renderer.h"
#include "platform/settings.h"
#include "app/ad_commands.h"
#include "services/admanager.h"
#include "services/house_ads.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

using services::HouseAds;

// A mini-game scene with game 1's placement, whose controller hooks are counted here.
class AdsTest : public ::testing::Test {
protected:
    // Settings and the ad service are provided before any scene is loaded, so the placements
    // created later can find them.
    explicit AdsTest(testing::TestGameOptions options = {}) : t(options), settings(t.dir.path()) {
        t.engine().provide(settings);
        ads = std::make_unique<HouseAds>(t.engine());
        t.engine().provide<platform::RewardedAds>(*ads);
    }
    // Destroys the service ahead of the members. Left to reverse declaration order, `noRewards`
    // and the streams would go before it.
    ~AdsTest() override { ads.reset(); }

    // The hooks count in the fixture, not in the scene, so the results stay readable after the
    // scene is gone. `placement` itself belongs to the scene and must not be used after leaving
    // it.
    void loadGame() {
        t.load("game1", [this](engine::Scene& s) {
            auto& database = s.create("database");
            auto& controller = s.create("game1manager");
            placement = &s.create("admanager").add<services::game1admanager>();
            placement->database = &database;
            placement->gamemanager = &controller;
            placement->onKeepPlay = [this] {
                ++keepPlays;
                rewardThread = std::this_thread::get_id();
            };
            placement->onDoubleMoney = [this] { ++doubleMoneys; };
            placement->onNoReward = [this](const std::string& purpose) { noRewards.push_back(purpose); };
        });
    }
    // Until both purposes have their answer (the loads start 0.1 s in and take 0.15 … 0.4 s).
    void loadAds() { t.seconds(0.6); }

    // A new runner is built for each call, so anything that lasts from one script to the next
    // lives in `ads`. `out` and `err` collect the text of all calls in a test.
    int script(const std::string& text) {
        app::ScriptRunner runner(t.engine(), t.clock, out, err);
        app::addAdCommands(runner, *ads);
        return runner.run(text, "game1");
    }
    std::string countdown() { return t.engine().find("houseadcountdowntext")->get<engine::Text>()->text; }

    testing::TestGame t;
    platform::Settings settings;
    std::unique_ptr<HouseAds> ads;
    services::minigameadmanager* placement = nullptr;
    int keepPlays = 0, doubleMoneys = 0;
    std::vector<std::string> noRewards;
    std::thread::id rewardThread;
    std::ostringstream out, err;
};

// A press that finds no ad reports no reward but does not use up the purpose: the same request
// succeeds once the load has answered.
TEST_F(AdsTest, KeepPlayPressedBeforeTheLoadShowsNothingAndAfterItShowsTheAd) {
    loadGame();
    placement->showRewardedAd("keepplay");
    t.frames(1);
    EXPECT_FALSE(ads->showing());
    EXPECT_EQ(noRewards, std::vector<std::string>{"keepplay"});

    // The loads start 0.1 s of scaled time after the scene start, and none answers within 0.15 s.
    t.seconds(0.15);
    EXPECT_FALSE(placement->rewardedAdKeepPlay);
    // Brings the total to about 0.55 s, past the latest possible answer at 0.1 + 0.4 = 0.5 s.
    t.seconds(0.4);
    ASSERT_TRUE(placement->rewardedAdKeepPlay);
    ASSERT_TRUE(placement->rewardedAdDoubleMoney);

    placement->showRewardedAd("keepplay");
    EXPECT_TRUE(ads->showing());
    EXPECT_FALSE(placement->rewardedAdKeepPlay);  // used: the placement holds none from now on
    t.seconds(7);
    EXPECT_EQ(keepPlays, 1);
    EXPECT_EQ(doubleMoneys, 0);
    // Still the one entry from the early press; the watched ad added none.
    EXPECT_EQ(noRewards.size(), 1u);
    EXPECT_EQ(ads->heldAds(), 1u) << "the shown ad is released once dismissed; the double-money one stays";
}

TEST_F(AdsTest, LoadsWaitForScaledTimeToRun) {
    // A mini-game holds the time scale at 0 until the first touch.
    t.engine().time().timeScale = 0;
    loadGame();
    // Far longer than the 0.5 s the loads need at normal speed, so only the stopped scale can
    // explain the missing ad.
    t.seconds(2);
    EXPECT_FALSE(placement->rewardedAdKeepPlay);
    t.engine().time().timeScale = 1;
    loadAds();
    EXPECT_TRUE(placement->rewardedAdKeepPlay);
    EXPECT_TRUE(placement->rewardedAdDoubleMoney);
}

// `other` is the purpose that must still have its ad after `purpose` has been used.
struct PurposeCase {
    const char* purpose;
    const char* other;
};

class AdsPurposeTest : public AdsTest, public ::testing::WithParamInterface<PurposeCase> {};

TEST_P(AdsPurposeTest, APurposeIsUsedOncePerVisitAndLeavesTheOtherAvailable) {
    const PurposeCase c = GetParam();
    loadGame();
    loadAds();
    placement->showRewardedAd(c.purpose);
    ASSERT_TRUE(ads->showing());
    t.seconds(7);
    const int keep = keepPlays, dbl = doubleMoneys;
    // The sum shows that exactly one hook ran; the next check shows it was the right one. For
    // "doublemoney", keep is 0 and so dbl must be 1.
    EXPECT_EQ(keep + dbl, 1);
    EXPECT_EQ(keep, std::string(c.purpose) == "keepplay" ? 1 : 0);

    // A second request for the same purpose in this visit shows nothing and earns nothing.
    placement->showRewardedAd(c.purpose);
    EXPECT_FALSE(ads->showing());
    t.seconds(7);
    EXPECT_EQ(keepPlays + doubleMoneys, 1);
    // One entry: the repeated request is reported, the watched ad is not.
    EXPECT_EQ(noRewards, std::vector<std::string>{c.purpose});

    // The other purpose has its own advertisement.
    placement->showRewardedAd(c.other);
    EXPECT_TRUE(ads->showing());
    t.seconds(7);
    EXPECT_EQ(keepPlays, 1);
    EXPECT_EQ(doubleMoneys, 1);
    EXPECT_EQ(ads->heldAds(), 0u);
}

INSTANTIATE_TEST_SUITE_P(AdsPurposes, AdsPurposeTest,
                         ::testing::Values(PurposeCase{"keepplay", "doublemoney"},
                                           PurposeCase{"doublemoney", "keepplay"}));

// A failed show costs the purpose its ad. The double-money request fails while the keep-play ad is
// up, and asking again after that ad has ended still shows nothing.
TEST_F(AdsTest, AnAdThatCannotBeShownIsReleasedAndItsPurposeUsed) {
    loadGame();
    loadAds();
    placement->showRewardedAd("keepplay");
    ASSERT_TRUE(ads->showing());
    // Another ad covers the screen, so the double-money one cannot be shown now.
    placement->showRewardedAd("doublemoney");
    t.frames(1);
    EXPECT_EQ(noRewards, std::vector<std::string>{"doublemoney"});
    EXPECT_FALSE(placement->rewardedAdDoubleMoney);
    t.seconds(7);
    placement->showRewardedAd("doublemoney");
    EXPECT_FALSE(ads->showing());
    t.frames(1);
    EXPECT_EQ(keepPlays, 1);
    EXPECT_EQ(doubleMoneys, 0);
    // Both are gone: one released after being watched, the other when it failed to show.
    EXPECT_EQ(ads->heldAds(), 0u);
}

// Purposes are matched exactly, so a change of case, an extra space or a suffix is enough to miss.
// Such a text is not even reported as a missed reward, and both ads stay loaded.
TEST_F(AdsTest, OtherTextsDoNothing) {
    loadGame();
    loadAds();
    for (const char* text : {"", "KeepPlay", "keep play", "doublemoney2", "Keepplay "}) placement->showRewardedAd(text);
    t.seconds(7);
    EXPECT_FALSE(ads->showing());
    EXPECT_EQ(keepPlays + doubleMoneys, 0);
    EXPECT_TRUE(noRewards.empty());
    EXPECT_TRUE(placement->rewardedAdKeepPlay);
    EXPECT_TRUE(placement->rewardedAdDoubleMoney);
}

TEST_F(AdsTest, AnswersComeOnTheFrameLoopNotOnTheLoaderThread) {
    // This scene has no placement, so the only answer that can enter the queue is the one to the
    // load made below.
    t.load("plain", [](engine::Scene& s) { s.create("nothing"); });
    ASSERT_EQ(t.mainThread.pendingCount(), 0u);
    const auto frameLoop = std::this_thread::get_id();
    ASSERT_NE(ads->loaderThread(), frameLoop);

    std::thread::id answeredOn;
    bool answered = false;
    ads->load(settings.adUnitId(), ads->newRequest(), [&](std::optional<platform::RewardedAdHandle> ad, const std::string&) {
        answered = ad.has_value();
        answeredOn = std::this_thread::get_id();
    });
    EXPECT_FALSE(answered);
    // The loader hands its answer to the frame loop's queue, where it waits for the next frame.
    ASSERT_TRUE(t.engine().runUntil([&] { return t.mainThread.pendingCount() > 0; }, 60));
    EXPECT_FALSE(answered);
    t.frames(1);
    EXPECT_TRUE(answered);
    EXPECT_EQ(answeredOn, frameLoop);

    // The second half checks the same for the reward: onKeepPlay recorded the thread it ran on.
    loadGame();
    loadAds();
    placement->showRewardedAd("keepplay");
    t.seconds(7);
    ASSERT_EQ(keepPlays, 1);
    EXPECT_EQ(rewardThread, frameLoop);
}

TEST_F(AdsTest, TheRewardNeedsTheWholeAdAndArrivesWithTheTimeScaleAtZero) {
    loadGame();
    loadAds();
    // Set only after loadAds(), since the loads themselves wait for scaled time.
    t.engine().time().timeScale = 0;  // the frame pauses the game while it waits for the reward
    placement->showRewardedAd("keepplay");
    t.frames(1);
    EXPECT_EQ(countdown(), "Reward in 5");
    // About 4.9 of the 5 seconds have passed, so the label still reads 1 and no reward has been
    // given. The next second crosses the end, which shows that the countdown does not follow the
    // time scale.
    t.seconds(4.9);
    EXPECT_EQ(countdown(), "Reward in 1");
    EXPECT_TRUE(ads->showing());
    EXPECT_EQ(keepPlays, 0);
    t.seconds(1.0);
    EXPECT_FALSE(ads->showing());
    EXPECT_EQ(keepPlays, 1);
    EXPECT_TRUE(noRewards.empty());
}

TEST_F(AdsTest, ClosingTheAdEarlyEarnsNothingAndTellsTheController) {
    loadGame();
    loadAds();
    placement->showRewardedAd("keepplay");
    // One second short of the reward.
    t.seconds(4);
    ASSERT_EQ(script("press housead.close\n"), 0) << err.str();
    EXPECT_FALSE(ads->showing());
    // Waits past the point where the full ad would have paid, to rule out a late reward.
    t.seconds(7);
    EXPECT_EQ(keepPlays, 0);
    EXPECT_EQ(noRewards, std::vector<std::string>{"keepplay"});
    EXPECT_EQ(ads->heldAds(), 1u);
}

// The scene change destroys the placement while its ad is up. Neither the reward hook nor the
// no-reward hook may run afterwards, and the test reads only fixture members from here on.
TEST_F(AdsTest, LeavingTheSceneDuringAnAdReachesNoDeadPlacement) {
    t.engine().registerScene("gamesscene", [](engine::Scene& s) { s.create("hub"); });
    loadGame();
    loadAds();
    placement->showRewardedAd("keepplay");
    t.engine().loadScene("gamesscene");
    t.seconds(7);
    EXPECT_FALSE(ads->showing());
    EXPECT_EQ(keepPlays, 0);
    EXPECT_TRUE(noRewards.empty());
    EXPECT_EQ(ads->heldAds(), 1u) << "the shown ad is released; the unused double-money one until it goes stale";
}

TEST_F(AdsTest, AnUnshownAdGoesStale) {
    // The old service is destroyed before its replacement is built, and the new one must be
    // provided again because the engine was given a reference to the old object.
    ads.reset();
    ads = std::make_unique<HouseAds>(t.engine(), HouseAds::Options{.expirySeconds = 5});
    t.engine().provide<platform::RewardedAds>(*ads);
    loadGame();
    loadAds();
    ASSERT_EQ(ads->heldAds(), 2u);
    placement->showRewardedAd("keepplay");
    // Longer than both the 5 s countdown and the 5 s expiry, so the keep-play ad has been watched
    // and the double-money one has outlived its limit.
    t.seconds(6);
    EXPECT_EQ(ads->heldAds(), 0u) << "the shown ad is released; the double-money one has gone stale";
    placement->showRewardedAd("doublemoney");
    EXPECT_FALSE(ads->showing());
    t.frames(1);
    EXPECT_EQ(keepPlays, 1);
    EXPECT_EQ(noRewards, std::vector<std::string>{"doublemoney"});
}

// `shown` tells whether the request puts an ad on screen, and `noReward` whether the no-reward
// hook is called, once, by the end. `name` becomes the suffix of the test's name.
struct ScriptCase {
    const char* name;
    const char* script;  // run before the scene starts
    bool shown;
    int keepPlays;
    bool noReward;
};

class AdsScriptTest : public AdsTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(AdsScriptTest, AdsCommandsDecideTheNextLoadsAndShows) {
    const ScriptCase c = GetParam();
    // The runner is gone when the scene loads, so the command's setting has to be held by the ad
    // service.
    ASSERT_EQ(script(c.script), 0) << err.str();
    ASSERT_EQ(t.engine().activeScene(), nullptr) << "the ads command runs before the first scene";
    loadGame();
    loadAds();
    placement->showRewardedAd("keepplay");
    EXPECT_EQ(ads->showing(), c.shown);
    t.seconds(0.9);
    EXPECT_EQ(ads->showing(), c.shown) << "an early close waits a second, so a script can look at the ad";
    // Total 6.9 s: enough for the early close after one second as well as for a full watch of
    // five.
    t.seconds(6);
    EXPECT_FALSE(ads->showing());
    EXPECT_EQ(keepPlays, c.keepPlays);
    EXPECT_EQ(noRewards.size(), c.noReward ? 1u : 0u);
}

// The two-command cases show that the later word wins: "close" followed by "watch" pays the
// reward, and "nofill" followed by "fill" has an ad to show.
INSTANTIATE_TEST_SUITE_P(AdsCommands, AdsScriptTest,
                         ::testing::Values(ScriptCase{"nofill", "ads nofill\n", false, 0, true},
                                           ScriptCase{"close", "ads close\n", true, 0, true},
                                           ScriptCase{"watch", "ads watch\n", true, 1, false},
                                           ScriptCase{"closeThenWatch", "ads close\nads watch\n", true, 1, false},
                                           ScriptCase{"nofillThenFill", "ads nofill\nads fill\n", true, 1, false}),
                         [](const auto& i) { return std::string(i.param.name); });

// A missing word and an unknown word both end the script with 1. The message is looked for in the
// combined error text of both runs.
TEST_F(AdsTest, AdsCommandRejectsOtherWords) {
    EXPECT_EQ(script("ads\n"), 1);
    EXPECT_EQ(script("ads sometimes\n"), 1);
    EXPECT_NE(err.str().find("ads needs one of fill, nofill, random, close, watch"), std::string::npos);
}

// With calm motion the card grows in and holds still, and its picture neither hops nor sways; the
// close button ticks either way.
TEST_F(AdsTest, WithCalmMotionTheCardAndItsPictureHoldStill) {
    loadGame();
    loadAds();
    for (bool calm : {false, true}) {
        settings.setCalmMotion(calm);
        placement->showRewardedAd(calm ? "doublemoney" : "keepplay");
        ASSERT_TRUE(ads->showing());
        t.seconds(1.0);  // grown in
        const engine::GameObject& card = *t.engine().find("houseadcard");
        const engine::GameObject& picture = *t.engine().find("houseadpicture");
        float moved = 0;
        const engine::Vec2 at = picture.rect->anchoredPosition;
        const float scale = card.transform.scale.x, turn = picture.transform.rotation.z;
        for (int f = 0; f < 60; ++f) {
            t.frames(1);
            moved = std::max({moved, (picture.rect->anchoredPosition - at).length(), std::abs(card.transform.scale.x - scale),
                              std::abs(picture.transform.rotation.z - turn)});
        }
        if (calm) {
            EXPECT_EQ(moved, 0.0f);
        } else {
            EXPECT_GT(moved, 1.0f);
        }
        const size_t sounded = t.audio.events().size();
        t.engine().find("houseadclose")->get<engine::Button>()->onClick();
        EXPECT_GT(t.audio.events().size(), sounded) << "the close button ticks";
        t.seconds(1.0);
        EXPECT_FALSE(ads->showing());
    }
}

// One "close" command, two ads: the first is cut short and reported as unrewarded, the second runs
// to its end and pays.
TEST_F(AdsTest, AnEarlyCloseAppliesToTheNextShownAdOnly) {
    ASSERT_EQ(script("ads close\n"), 0);
    loadGame();
    loadAds();
    placement->showRewardedAd("keepplay");
    t.seconds(7);
    placement->showRewardedAd("doublemoney");
    t.seconds(7);
    EXPECT_EQ(keepPlays, 0);
    EXPECT_EQ(doubleMoneys, 1);
    EXPECT_EQ(noRewards, std::vector<std::string>{"keepplay"});
}

// Each call shows the ad already held, if there is one, and loads the next. With ads A, B and C:
// the first call loads A, the second shows A and loads B, the third shows B and loads C.
TEST_F(AdsTest, HomePlacementShowsOnItsSecondCall) {
    services::admanager* home = nullptr;
    t.load("homescene", [&](engine::Scene& s) { home = &s.create("database").add<services::admanager>(); });
    home->requestRewardedAd();
    EXPECT_FALSE(ads->showing()) << "the first call only loads";
    t.seconds(0.5);
    ASSERT_TRUE(home->rewardedad);
    // A copy of the handle, because the second call's load overwrites `rewardedad`.
    const auto first = *home->rewardedad;

    home->requestRewardedAd();
    EXPECT_TRUE(ads->showing());
    t.seconds(7);  // watched to the end: nothing in the game changes, and nothing breaks
    EXPECT_FALSE(ads->showing());
    ASSERT_TRUE(home->rewardedad);
    EXPECT_NE(*home->rewardedad, first) << "the second call's load replaced the shown ad";

    home->requestRewardedAd();
    EXPECT_TRUE(ads->showing()) << "the third call shows what the second loaded";
    ASSERT_EQ(script("press housead.close\n"), 0) << err.str();
    // Gives the third load time to answer; A and B have been released by then, which leaves C.
    t.seconds(0.5);
    EXPECT_EQ(ads->heldAds(), 1u) << "only the ad loaded by the third call is held";
}

// Renders each promotion to /tmp/house_ad*.png for a look.
class AdsRenderTest : public AdsTest {
protected:
    AdsRenderTest() : AdsTest(testing::TestGameOptions{.render = true}) {}
};

TEST_F(AdsRenderTest, EveryPromotionFillsTheScreen) {
    // Without a placement in the scene, the loop's own loads are the only ones.
    t.load("game1", [](engine::Scene& s) { s.create("game1manager"); });
    t.engine().renderEachFrame = false;  // drawn only for the pictures
    std::set<std::string> titles;
    // Which promotion a load brings is not fixed, so it keeps loading until three different titles
    // have been seen. After 40 tries it gives up, and the comparison at the end then fails.
    for (int i = 0; i < 40 && titles.size() < 3; ++i) {
        std::optional<platform::RewardedAdHandle> ad;
        ads->load(settings.adUnitId(), ads->newRequest(), [&](auto loaded, const std::string&) { ad = loaded; });
        ASSERT_TRUE(t.engine().runUntil([&] { return ad.has_value(); }, 60));
        ads->show(*ad, {}, {});
        t.seconds(1.3);
        const std::string title = t.engine().find("houseadtitle")->get<engine::Text>()->text;
        // insert() reports true only for a new title, so each promotion is drawn once.
        if (titles.insert(title).second) {
            t.engine().render();
            // The size already counts the new title: the first picture has no number, the next two
            // end in 2 and 3.
            std::string file = titles.size() == 1 ? "/tmp/house_ad.png" : "/tmp/house_ad" + std::to_string(titles.size()) + ".png";
            EXPECT_TRUE(t.engine().renderer()->saveScreenshot(file)) << file;
        }
        // No placement owns this ad, so the loop closes and releases it itself before loading
        // another.
        ads->closeShowing();
        ads->destroy(*ad);
        t.frames(1);
    }
    EXPECT_EQ(titles, (std::set<std::string>{"Open your daily chest!", "Weekly legendary chest!", "New hats in the shop!"}));
}

}  // namespace
}  // namespace pimbo
