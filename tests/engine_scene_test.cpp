// Scenes: a load at once happens at the end of the frame and takes the old scene's objects,
// sequences and tweens with it; a background load reports progress 0 .. 0.9 and then switches
// (progress 1); objects kept across scenes survive; components start by start order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/renderer.h"
#include "engine/sprite_renderer.h"
#include "engine/tweening.h"
#include "engine/ui.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

using namespace engine;

// The counts are held by the test and not by the component, so they can still be read once the
// component has been destroyed with its scene.
struct Tally {
    int updates = 0, destroyed = 0, resumed = 0, starts = 0;
};

// Runs a looping sequence and a long tween; counts its updates, starts and removal.
class busy : public Component {
public:
    explicit busy(Tally* t) : tally(t) {}
    Tally* tally;
    // The sequence runs up to its first wait here, so its first resumption falls in the next
    // frame. The move takes 100 s, about 6000 frames at 60 a second and longer than these tests
    // run, so each started component accounts for one sequence and one tween until it is removed.
    void start() override {
        ++tally->starts;
        startSequence(loop());
        moveTo(gameObject(), {100, 0, 0}, 100.0f);
    }
    void update() override { ++tally->updates; }
    void onDestroy() override { ++tally->destroyed; }
    // It has no end of its own and runs until it is cancelled. The count goes up after the wait,
    // so the first step, run from start(), is not counted.
    Sequence loop() {
        for (;;) {
            co_await nextFrame();
            ++tally->resumed;
        }
    }
};

// Asks for another scene from inside its update.
class switcher : public Component {
public:
    std::string to;
    bool go = false;
    void update() override {
        if (go) engine().loadScene(to);
        // Cleared so that raising the flag once makes one request, however many updates follow.
        go = false;
    }
};

TEST(SceneLoad, AtOnceSwitchesAtTheEndOfTheFrameAndTakesEverythingOfTheOldScene) {
    testing::TestGame t;
    Tally before, after, old;
    switcher* sw = nullptr;
    // This tally belongs to the new scene's component; its starts must still be 0 when the
    // switching frame is over.
    t.engine().registerScene("two", [&](Scene& s) { s.create("fresh").add<busy>(&old); });
    t.load("one", [&](Scene& s) {
        s.create("first").add<busy>(&before);
        sw = &s.create("switch").add<switcher>();
        sw->to = "two";
        s.create("last").add<busy>(&after);  // updates after the switch was asked for
    });
    // load() has already run a frame, so both components have started, with one sequence and one
    // tween each.
    EXPECT_EQ(t.engine().scheduler().count(), 2u);
    EXPECT_EQ(t.engine().tweens().count(), 2u);
    sw->go = true;
    t.frames(1);
    // The whole frame ran for the old scene, then it went.
    EXPECT_EQ(after.updates, 2);
    EXPECT_EQ(after.resumed, 1) << "a frame's wait begun in start() ends in the next frame";
    EXPECT_EQ(before.destroyed, 1);
    EXPECT_EQ(after.destroyed, 1);
    EXPECT_EQ(t.engine().activeScene()->name(), "two");
    EXPECT_EQ(t.engine().find("first"), nullptr);
    // Both counts reach 0 because the old scene's work is cancelled and the new component, which
    // will add one of each, has not started yet.
    EXPECT_EQ(t.engine().scheduler().count(), 0u);
    EXPECT_EQ(t.engine().tweens().count(), 0u);
    EXPECT_EQ(old.starts, 0) << "the new scene starts in the next frame";
    t.frames(5);
    // The old counts stand still over five more frames, while the new scene's component starts
    // once and brings the counts back to 1.
    EXPECT_EQ(before.resumed, 1);
    EXPECT_EQ(after.updates, 2);
    EXPECT_EQ(old.starts, 1);
    EXPECT_EQ(t.engine().scheduler().count(), 1u);
    EXPECT_EQ(t.engine().tweens().count(), 1u);
}

TEST(SceneLoad, KeptObjectSurvivesWithItsSequencesAndTweens) {
    testing::TestGame t;
    Tally kept;
    GameObject* keeper = nullptr;
    t.engine().registerScene("two", [](Scene& s) { s.create("other"); });
    t.load("one", [&](Scene& s) {
        keeper = &s.create("database");
        keeper->add<busy>(&kept);
        s.create("child", keeper);
        s.engine().keepAcrossScenes(*keeper);
    });
    t.engine().loadScene("two");
    t.frames(1);
    // Taken after the switch, so the ten frames that follow all belong to the new scene. Ten more
    // resumptions with starts still at 1 show a sequence carried over, not one begun again.
    const int resumed = kept.resumed;
    const float x = keeper->transform.position.x;
    t.frames(10);
    // The same address as before: the object itself passes to the new scene, so pointers to it
    // stay good.
    EXPECT_EQ(t.engine().find("database"), keeper);
    EXPECT_NE(t.engine().find("child"), nullptr) << "its children go with it";
    EXPECT_EQ(kept.destroyed, 0);
    EXPECT_EQ(kept.starts, 1);
    EXPECT_EQ(kept.resumed, resumed + 10);
    EXPECT_GT(keeper->transform.position.x, x) << "its tween goes on";
}

// A scene with pictures to get ready, so the background load has work spread over frames.
void pictures(Scene& s) {
    const char* names[] = {"coin", "food0", "food1", "food5", "food7", "button_pill", "loadingpanel"};
    float x = -2;
    for (const char* n : names) {
        GameObject& o = s.create(n);
        // The step is added before use, so the seven pictures stand at -1.5, -1, -0.5 and so on up
        // to 1.5.
        o.transform.position = {x += 0.5f, 0, 0};
        o.add<SpriteRenderer>(s.engine().services().sprites->get(n));
    }
}

class BackgroundLoad : public ::testing::TestWithParam<bool> {};

// The parameter says whether the game draws; the progress and the switch must come out the same
// either way.
TEST_P(BackgroundLoad, ProgressRunsFromZeroToNineTenthsThenTheSceneSwitches) {
    testing::TestGame t(testing::TestGameOptions{.render = GetParam()});
    Tally kept, left;
    t.engine().registerScene("two", pictures);
    t.load("one", [&](Scene& s) {
        GameObject& keeper = s.create("database");
        keeper.add<busy>(&kept);
        s.engine().keepAcrossScenes(keeper);
        s.create("stays behind").add<busy>(&left);
    });
    Engine& e = t.engine();
    e.loadSceneAsync("two");
    std::vector<float> progress;
    // The limit of 600 frames turns a load that never ends into a failed assertion instead of a
    // hang.
    for (int i = 0; i < 600 && e.pendingLoad(); ++i) {
        // Read before the frame runs, because the pending load is gone once the scene has
        // switched. The last value seen is therefore 0.9, and the final 1 never enters the list.
        progress.push_back(e.pendingLoad()->progress);
        EXPECT_EQ(e.activeScene()->name(), "one") << "switched before it was ready";
        t.frames(1);
    }
    ASSERT_EQ(e.pendingLoad(), nullptr) << "never finished";
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front(), 0.0f);
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
    EXPECT_NEAR(progress.back(), 0.9f, 1e-5);
    EXPECT_EQ(e.activeScene()->name(), "two");
    EXPECT_NE(e.find("coin"), nullptr);
    EXPECT_EQ(e.find("stays behind"), nullptr);
    EXPECT_EQ(left.destroyed, 1);
    ASSERT_NE(e.find("database"), nullptr);
    const int updates = kept.updates;
    t.frames(3);
    EXPECT_EQ(kept.updates, updates + 3);
    EXPECT_EQ(kept.destroyed, 0);
    if (GetParam()) {
        // The pictures were rasterised during the load: drawing the new scene makes none.
        const size_t cached = e.renderer()->cachedTextures();
        e.render();
        EXPECT_EQ(e.renderer()->cachedTextures(), cached);
    }
}

INSTANTIATE_TEST_SUITE_P(DrawnOrNot, BackgroundLoad, ::testing::Bool());

TEST(SceneLoad, BackgroundLoadHandleShowsDoneAfterTheSwitch) {
    testing::TestGame t;
    t.engine().registerScene("two", pictures);
    t.load("one", [](Scene& s) { s.create("x"); });
    // The handle is read after the switch, when the load is no longer pending, so the engine must
    // keep it alive until then.
    const SceneLoad& load = t.engine().loadSceneAsync("two");
    t.engine().runUntil([&] { return t.engine().activeScene()->name() == "two"; }, 600);
    EXPECT_TRUE(load.done);
    EXPECT_EQ(load.progress, 1.0f);
}

using Order = std::vector<std::string>;

// Writes its name to a shared log as it starts, so the log's order is the order of the starts.
class starter : public Component {
public:
    starter(Order* o, std::string n, int order) : log(o), name(std::move(n)), order_(order) {}
    Order* log;
    std::string name;
    int order_;
    int startOrder() const override { return order_; }
    void start() override { log->push_back(name); }
};

// The numbers rank data keeper, look keeper, default, then 10. Equal numbers keep the order of
// creation: default1 comes before default2, though others were created between them.
TEST(StartOrder, LowerStartOrderStartsFirstWhateverTheCreationOrder) {
    testing::TestGame t;
    Order order;
    GameObject* hidden = nullptr;
    t.load("s", [&](Scene& s) {
        s.create("a").add<starter>(&order, "default1", start_order::kDefault);
        s.create("b").add<starter>(&order, "late", 10);
        s.create("c").add<starter>(&order, "look", start_order::kLookKeeper);
        s.create("d").add<starter>(&order, "default2", start_order::kDefault);
        s.create("e").add<starter>(&order, "keeper", start_order::kDataKeeper);
        hidden = &s.create("f");
        hidden->add<starter>(&order, "hidden", start_order::kDataKeeper);
        // Hidden before its first frame, so it is missing from the first five names although its
        // start order is among the lowest.
        hidden->setActive(false);
    });
    EXPECT_EQ(order, (Order{"keeper", "look", "default1", "default2", "late"}));
    t.frames(3);
    hidden->setActive(true);  // starts once shown
    t.frames(1);
    EXPECT_EQ(order.back(), "hidden");
    // Five names from the load and one from the object shown later: no component started twice.
    EXPECT_EQ(order.size(), 6u);
}

}  // namespace
}  // namespace pimbo
