// Input routing: screen UI takes a press before the world; a world press goes to the topmost object
// under the finger, which then gets the drags and the release; a button clicks only when released
// over itself; a tap fed within one frame still makes a press and then a release. Whoever took a
// press is known to the components that read touches themselves, for the whole gesture; a press
// on a button can be handed over to a world object made under the finger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/sprite_renderer.h"
#include "engine/ui.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

using namespace engine;

using Log = std::vector<std::string>;

// Takes presses and writes what it got into a shared log, with its object's name.
class pointerlog : public Component {
public:
    explicit pointerlog(Log* l) : log(l) {}
    Log* log;
    std::vector<Vec3> drags;
    bool takesPointer() const override { return true; }
    void onPress(const PointerEvent&) override { log->push_back(gameObject().name() + " press"); }
    void onDrag(const PointerEvent& e) override { drags.push_back(e.world); }
    void onRelease(const PointerEvent&) override { log->push_back(gameObject().name() + " release"); }
};

// A world object 2 x 2 units at (x, y, z) that takes presses, hit by its picture's rectangle.
GameObject& target(Scene& s, const std::string& name, Log* log, Vec3 at, int order = 0) {
    GameObject& o = s.create(name);
    o.transform.position = at;
    auto& sr = o.add<SpriteRenderer>();
    sr.size = {2, 2};
    sr.sortingOrder = order;
    o.add<pointerlog>(log);
    return o;
}

RectTransform fullScreen() {
    RectTransform r;
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {0, 0};
    return r;
}

// A 400 x 200 reference-pixel element at the screen's centre.
RectTransform centred(Vec2 size = {400, 200}) {
    RectTransform r;
    r.sizeDelta = size;
    return r;
}

constexpr Vec2 kCentre{270, 480};

TEST(InputRouting, TopmostWorldObjectGetsPressDragsAndRelease) {
    testing::TestGame t;
    Log log;
    t.load("s", [&](Scene& s) {
        target(s, "back", &log, {0, 0, 0});
        target(s, "front", &log, {0.5f, 0, 0}, 5);
    });
    // Press where both overlap, drag far off both, release there: all of it goes to "front".
    Input& in = t.engine().input();
    in.pointerDown(kCentre);
    t.frames(1);
    for (int i = 1; i <= 4; ++i) {
        in.pointerMove({kCentre.x + 50.0f * i, kCentre.y + 40.0f * i});
        t.frames(1);
    }
    in.pointerUp({470, 640});
    t.frames(1);
    EXPECT_EQ(log, (Log{"front press", "front release"}));
    auto* drags = t.engine().find("front")->get<pointerlog>();
    ASSERT_FALSE(drags->drags.empty());
    // The last drag is at the finger: 200 px right and 160 px down of the centre, at 96 px a unit.
    EXPECT_NEAR(drags->drags.back().x, 200 / 96.0f, 1e-4);
    EXPECT_NEAR(drags->drags.back().y, -160 / 96.0f, 1e-4);
    EXPECT_TRUE(t.engine().find("back")->get<pointerlog>()->drags.empty());
}

struct Stack {
    std::string name;
    int backOrder, frontOrder;
    float backZ, frontZ;
    const char* expected;
};

class TopmostWorld : public ::testing::TestWithParam<Stack> {};

// Sorting order first, then depth (a smaller z is nearer the camera), then the later one.
TEST_P(TopmostWorld, PressGoesToTheOneDrawnOnTop) {
    const Stack& c = GetParam();
    testing::TestGame t;
    Log log;
    t.load("s", [&](Scene& s) {
        target(s, "first", &log, {0, 0, c.backZ}, c.backOrder);
        target(s, "second", &log, {0.3f, 0.3f, c.frontZ}, c.frontOrder);
    });
    t.touchAt(kCentre);
    EXPECT_EQ(log, (Log{std::string(c.expected) + " press", std::string(c.expected) + " release"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, TopmostWorld,
                         ::testing::Values(Stack{"higherOrderWins", 7, 3, 0, 0, "first"},
                                           Stack{"higherOrderWinsOverNearerZ", 7, 3, 5, -5, "first"},
                                           Stack{"sameOrderNearerFirstWins", 2, 2, -1, 1, "first"},
                                           Stack{"sameOrderNearerSecondWins", 2, 2, 1, -1, "second"},
                                           Stack{"allEqualTheLaterWins", 0, 0, 0, 0, "second"}),
                         [](const auto& i) { return i.param.name; });

TEST(InputRouting, ObjectWithoutPointerComponentDoesNotBlockTheOneBelow) {
    testing::TestGame t;
    Log log;
    t.load("s", [&](Scene& s) {
        target(s, "below", &log, {0, 0, 0}, 0);
        GameObject& deco = s.create("decoration");
        auto& sr = deco.add<SpriteRenderer>();
        sr.size = {4, 4};
        sr.sortingOrder = 50;
    });
    t.touchAt(kCentre);
    EXPECT_EQ(log, (Log{"below press", "below release"}));
}

TEST(InputRouting, ColliderShapeDecidesTheHitOverThePicture) {
    testing::TestGame t;
    Log log;
    t.load("s", [&](Scene& s) {
        GameObject& o = target(s, "ball", &log, {0, 0, 0});
        o.add<Collider>(Collider::circle(0.5f));  // inside the 2 x 2 picture
    });
    t.touchAt({kCentre.x + 0.8f * 96, kCentre.y});  // on the picture, off the circle
    EXPECT_TRUE(log.empty());
    t.touchAt({kCentre.x + 0.4f * 96, kCentre.y});
    EXPECT_EQ(log, (Log{"ball press", "ball release"}));
}

// What lies on the screen over a world object that takes presses.
struct Cover {
    std::string name;
    bool button, buttonShown, raycast;
    bool worldGetsIt, clicks;
};

class UiBeforeWorld : public ::testing::TestWithParam<Cover> {};

TEST_P(UiBeforeWorld, UiTakesThePressFirst) {
    const Cover& c = GetParam();
    testing::TestGame t;
    Log log;
    int clicks = 0;
    t.load("s", [&](Scene& s) {
        target(s, "pet", &log, {0, 0, 0}, 100);
        GameObject& canvas = s.createUI("canvas", nullptr, fullScreen());
        canvas.add<Canvas>();
        GameObject& el = s.createUI("element", &canvas, centred());
        el.add<Image>().raycastTarget = c.raycast;
        if (c.button) el.add<Button>("test.click", [&] { ++clicks; });
        el.setActive(c.buttonShown);
    });
    t.touchAt(kCentre);
    EXPECT_EQ(!log.empty(), c.worldGetsIt);
    EXPECT_EQ(clicks, c.clicks ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, UiBeforeWorld,
                         ::testing::Values(Cover{"buttonTakesIt", true, true, true, false, true},
                                           Cover{"hiddenButtonLetsItThrough", true, false, true, true, false},
                                           Cover{"panelBlocksWithoutClicking", false, true, true, false, false},
                                           Cover{"nonRaycastImageLetsItThrough", false, true, false, true, false}),
                         [](const auto& i) { return i.param.name; });

// What the input tells of a press, frame by frame, to a component that reads touches itself.
class pressreader : public Component {
public:
    std::vector<PressTaker> takers;  // each frame a press is down or let go
    int freePresses = 0;
    void update() override {
        const Input& in = engine().input();
        if (in.primaryHeld() || in.primaryReleased()) takers.push_back(in.pressTaker());
        if (in.freePress()) ++freePresses;
    }
};

struct TakerCase {
    std::string name;
    Vec2 at;
    PressTaker taker;
    const char* takerName;  // the object that took it, "" for none
};

class PressTakers : public ::testing::TestWithParam<TakerCase> {};

// A pet 2 x 2 units at the centre that takes presses, a panel over its left half (a button in it,
// over the pet's lower left corner), and open room on the right.
TEST_P(PressTakers, TheWholeGestureKnowsWhoTookIt) {
    const TakerCase& c = GetParam();
    testing::TestGame t;
    Log log;
    pressreader* reader = nullptr;
    t.load("s", [&](Scene& s) {
        target(s, "pet", &log, {0, 0, 0});
        GameObject& canvas = s.createUI("canvas", nullptr, fullScreen());
        canvas.add<Canvas>();
        RectTransform left;
        left.anchorMin = {0, 0};
        left.anchorMax = {0.5f, 1};
        left.sizeDelta = {0, 0};
        GameObject& panel = s.createUI("panel", &canvas, left);
        panel.add<Image>();
        RectTransform corner;
        corner.anchorMin = corner.anchorMax = {1, 0.5f};
        corner.anchoredPosition = {-60, -60};
        corner.sizeDelta = {100, 100};
        GameObject& button = s.createUI("button", &panel, corner);
        button.add<Image>();
        button.add<Button>("test.click", [] {});
        reader = &s.create("reader").add<pressreader>();
    });
    Input& in = t.engine().input();
    in.pointerDown(c.at);
    t.frames(1);
    in.pointerMove({c.at.x + 120, c.at.y - 200});  // wherever the finger goes then
    t.frames(1);
    in.pointerUp({c.at.x + 120, c.at.y - 200});
    t.frames(1);
    EXPECT_EQ(reader->takers, (std::vector<PressTaker>(3, c.taker)));
    EXPECT_EQ(reader->freePresses, c.taker == PressTaker::None ? 1 : 0);
    t.frames(1);
    EXPECT_EQ(in.pressTaker(), PressTaker::None) << "nothing is held once the finger is up";
    EXPECT_EQ(in.pressTakerId(), 0u);
    // Which object took it, as the input tells it during the gesture.
    in.pointerDown(c.at);
    t.frames(1);
    GameObject* taker = c.takerName[0] ? t.engine().find(c.takerName) : nullptr;
    EXPECT_EQ(in.pressTakerId(), taker ? taker->id() : 0u);
    EXPECT_EQ(!log.empty(), c.taker == PressTaker::World);
}

INSTANTIATE_TEST_SUITE_P(Cases, PressTakers,
                         ::testing::Values(TakerCase{"buttonOverThePet", {kCentre.x - 40, kCentre.y + 40}, PressTaker::Ui, "button"},
                                           TakerCase{"panelOverThePet", {kCentre.x - 40, kCentre.y - 40}, PressTaker::Ui, "panel"},
                                           TakerCase{"thePetItself", {kCentre.x + 40, kCentre.y}, PressTaker::World, "pet"},
                                           TakerCase{"openRoom", {kCentre.x + 200, kCentre.y}, PressTaker::None, ""}),
                         [](const auto& i) { return i.param.name; });

// A button that, once the finger has slid off it, makes a world object under the finger and hands
// it the press; the object is made this frame and starts on the next.
struct HandOver {
    testing::TestGame t;
    Log log;
    int clicks = 0;
    Scene* scene = nullptr;
    Button* button = nullptr;
    GameObject* made = nullptr;
    HandOver() {
        t.load("s", [&](Scene& s) {
            scene = &s;
            GameObject& canvas = s.createUI("canvas", nullptr, fullScreen());
            canvas.add<Canvas>();
            GameObject& el = s.createUI("button", &canvas, centred());
            el.add<Image>();
            button = &el.add<Button>("test.click", [&] { ++clicks; });
            button->onDrag = [this](const PointerEvent& e) {
                if (made || uiContains(*scene->find("button"), screenToReference(e.screen))) return;
                made = &target(*scene, "made", &log, e.world);
                EXPECT_TRUE(t.engine().handPressTo(*made));
            };
        });
    }
    std::vector<Vec3>& drags() { return made->get<pointerlog>()->drags; }
};

TEST(InputRouting, APressHandedToAWorldObjectCarriesOnInTheSameGesture) {
    HandOver f;
    Input& in = f.t.engine().input();
    in.pointerDown(kCentre);
    f.t.frames(1);
    in.pointerMove({kCentre.x + 20, kCentre.y});  // still on the button: nothing yet
    f.t.frames(1);
    EXPECT_EQ(f.made, nullptr);
    EXPECT_TRUE(f.button->pressedDown);
    in.pointerMove({kCentre.x, kCentre.y - 150});  // off it
    f.t.frames(1);
    ASSERT_NE(f.made, nullptr);
    EXPECT_FALSE(f.button->pressedDown);
    EXPECT_EQ(in.pressTaker(), PressTaker::World);
    EXPECT_EQ(in.pressTakerId(), f.made->id());
    EXPECT_TRUE(f.log.empty()) << "not before it has started";
    in.pointerMove({kCentre.x, kCentre.y - 200});
    f.t.frames(1);
    EXPECT_EQ(f.log, (Log{"made press"}));
    ASSERT_EQ(f.drags().size(), 1u) << "its press and its first drag come in one frame";
    in.pointerMove({kCentre.x + 96, kCentre.y - 288});
    f.t.frames(1);
    EXPECT_NEAR(f.drags().back().x, 1.0f, 1e-4);
    EXPECT_NEAR(f.drags().back().y, 3.0f, 1e-4);
    // Back over the button and let go there: the object gets the release, the button no click.
    in.pointerMove(kCentre);
    f.t.frames(1);
    in.pointerUp(kCentre);
    f.t.frames(1);
    EXPECT_EQ(f.log, (Log{"made press", "made release"}));
    EXPECT_EQ(f.clicks, 0);
    // The next tap is the button's again.
    f.t.touchAt(kCentre);
    EXPECT_EQ(f.clicks, 1);
}

TEST(InputRouting, APressHandedOverAndLetGoAtOnceStillComesAsPressAndRelease) {
    HandOver f;
    Input& in = f.t.engine().input();
    in.pointerDown(kCentre);
    f.t.frames(1);
    in.pointerMove({kCentre.x, kCentre.y - 150});
    f.t.frames(1);
    ASSERT_NE(f.made, nullptr);
    in.pointerUp({kCentre.x, kCentre.y - 150});
    f.t.frames(1);
    EXPECT_EQ(f.log, (Log{"made press", "made release"}));
    EXPECT_EQ(f.clicks, 0);
    EXPECT_FALSE(f.t.engine().handPressTo(*f.made)) << "no press is down to hand over";
}

TEST(InputRouting, TopmostCanvasAndLastChildTakeThePress) {
    testing::TestGame t;
    std::vector<std::string> clicks;
    t.load("s", [&](Scene& s) {
        GameObject& high = s.createUI("high", nullptr, fullScreen());
        high.add<Canvas>(5);
        GameObject& low = s.createUI("low", nullptr, fullScreen());  // later, but lower order
        low.add<Canvas>(1);
        for (auto* parent : {&low, &high})
            for (const char* n : {"a", "b"}) {
                GameObject& el = s.createUI(parent->name() + n, parent, centred());
                el.add<Image>();
                std::string name = el.name();
                el.add<Button>(name, [&clicks, name] { clicks.push_back(name); });
            }
    });
    t.touchAt(kCentre);
    EXPECT_EQ(clicks, (std::vector<std::string>{"highb"}));
}

TEST(InputRouting, ReleaseOutsideTheButtonDoesNotClick) {
    testing::TestGame t;
    int clicks = 0;
    Button* button = nullptr;
    t.load("s", [&](Scene& s) {
        GameObject& canvas = s.createUI("canvas", nullptr, fullScreen());
        canvas.add<Canvas>();
        GameObject& el = s.createUI("button", &canvas, centred());
        el.add<Image>();
        button = &el.add<Button>("test.click", [&] { ++clicks; });
    });
    Input& in = t.engine().input();
    in.pointerDown(kCentre);
    t.frames(1);
    EXPECT_TRUE(button->pressedDown);
    // The button is 200 reference px wide either side: 100 screen px. 101 px right is outside.
    in.pointerMove({kCentre.x + 101, kCentre.y});
    t.frames(1);
    in.pointerUp({kCentre.x + 101, kCentre.y});
    t.frames(1);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->pressedDown);
    // Sliding off and back on before letting go still clicks; so does its very edge.
    in.pointerDown(kCentre);
    t.frames(1);
    in.pointerMove({kCentre.x + 150, kCentre.y});
    t.frames(1);
    in.pointerUp({kCentre.x + 99, kCentre.y});
    t.frames(1);
    EXPECT_EQ(clicks, 1);
}

TEST(InputRouting, PressThatBeganOffAButtonDoesNotClickWhenReleasedOnIt) {
    testing::TestGame t;
    int clicks = 0;
    t.load("s", [&](Scene& s) {
        GameObject& canvas = s.createUI("canvas", nullptr, fullScreen());
        canvas.add<Canvas>();
        GameObject& el = s.createUI("button", &canvas, centred());
        el.add<Image>();
        el.add<Button>("test.click", [&] { ++clicks; });
    });
    Input& in = t.engine().input();
    in.pointerDown({10, 10});
    t.frames(1);
    in.pointerMove(kCentre);
    t.frames(1);
    in.pointerUp(kCentre);
    t.frames(1);
    EXPECT_EQ(clicks, 0);
}

// A world object 2 x 2 units at (0, 3) and a button at the screen's centre.
struct TapScene {
    testing::TestGame t;
    Log log;
    int clicks = 0;
    Vec2 onPet;
    TapScene() {
        t.load("s", [&](Scene& s) {
            target(s, "pet", &log, {0, 3, 0});
            GameObject& canvas = s.createUI("canvas", nullptr, fullScreen());
            canvas.add<Canvas>();
            GameObject& el = s.createUI("button", &canvas, centred());
            el.add<Image>();
            el.add<Button>("test.click", [&] { ++clicks; });
        });
        onPet = t.engine().activeScene()->camera.worldToScreen({0, 3, 0});
    }
};

TEST(InputRouting, TapFedInOneFrameMakesAPressAndThenARelease) {
    TapScene f;
    Input& in = f.t.engine().input();
    in.pointerDown(f.onPet);
    in.pointerUp(f.onPet);
    f.t.frames(1);
    EXPECT_TRUE(in.primaryPressed());
    EXPECT_FALSE(in.primaryReleased());
    EXPECT_EQ(f.log, (Log{"pet press"}));
    f.t.frames(1);
    EXPECT_TRUE(in.primaryReleased());
    EXPECT_EQ(f.log, (Log{"pet press", "pet release"}));

    in.pointerDown(kCentre);
    in.pointerUp(kCentre);
    f.t.frames(1);
    EXPECT_EQ(f.clicks, 0) << "not before the release";
    f.t.frames(1);
    EXPECT_EQ(f.clicks, 1);
    f.t.frames(1);
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputRouting, TwoTapsFedInOneFrameEachGetTheirRelease) {
    TapScene f;
    Input& in = f.t.engine().input();
    for (Vec2 at : {f.onPet, kCentre}) {
        in.pointerDown(at);
        in.pointerUp(at);
    }
    f.t.frames(4);
    EXPECT_EQ(f.log, (Log{"pet press", "pet release"}));
    EXPECT_EQ(f.clicks, 1);
}

TEST(InputRouting, TouchPhasesFollowTheFinger) {
    testing::TestGame t;
    t.load("s", [](Scene& s) { s.create("empty"); });
    Input& in = t.engine().input();
    std::vector<TouchPhase> phases;
    auto frame = [&] {
        t.frames(1);
        if (in.touchCount() == 1) phases.push_back(in.touch(0).phase);
    };
    in.pointerDown({100, 100});
    frame();
    frame();
    in.pointerMove({120, 90});
    frame();
    EXPECT_EQ(in.touch(0).deltaPosition, (Vec2{20, -10}));
    in.pointerUp({120, 90});
    frame();
    frame();
    EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Stationary, TouchPhase::Moved,
                                                TouchPhase::Ended}));
}

TEST(InputRouting, RemovedObjectGetsNoReleaseAndNothingCrashes) {
    testing::TestGame t;
    Log log;
    Scene* scene = nullptr;
    t.load("s", [&](Scene& s) {
        scene = &s;
        target(s, "pet", &log, {0, 0, 0});
    });
    Input& in = t.engine().input();
    in.pointerDown(kCentre);
    t.frames(1);
    scene->destroy(*scene->find("pet"));
    t.frames(1);
    in.pointerUp(kCentre);
    t.frames(1);
    EXPECT_EQ(log, (Log{"pet press"}));
}

}  // namespace
}  // namespace pimbo
