// Tweens: each ends exactly on its target, whatever the frame times; they run on scaled time, die
// with their object, killAll clears them, and a new tween of a property replaces the running one.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/color.h"
#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "engine/tweening.h"
#include "engine/ui.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

using namespace engine;

// One object that carries every kind of tweened value: a world sprite, and a UI image under a canvas.
struct Things {
    // Borrowed pointers: the scene owns what they point at, so they are null before author() runs
    // and must not be used after their object is destroyed.
    GameObject* world = nullptr;
    SpriteRenderer* sprite = nullptr;
    GameObject* panel = nullptr;
    Image* image = nullptr;
    Text* text = nullptr;
    AudioSource* audio = nullptr;
};

// Fills the scene and the pointers from within the load callback. The starting position, colours,
// anchored position and volume all differ from the targets used below, so a tween that wrote
// nothing would fail its check.
void author(Scene& s, Things& th) {
    th.world = &s.create("thing");
    th.world->transform.position = {0.3f, -1.7f, 2};
    th.sprite = &th.world->add<SpriteRenderer>();
    th.sprite->color = Color::rgb8(10, 200, 30, 255);
    th.audio = &th.world->add<AudioSource>("buttonSound", 0.8f);
    RectTransform full;
    full.anchorMin = {0, 0};
    full.anchorMax = {1, 1};
    full.sizeDelta = {0, 0};
    GameObject& canvas = s.createUI("canvas", nullptr, full);
    canvas.add<Canvas>();
    RectTransform r;
    r.anchoredPosition = {13, -47};
    // The panel hangs under the canvas, so destroying the canvas takes the panel and its tweens
    // with it; DiesWithItsObject reaches the canvas through panel->parent().
    th.panel = &s.createUI("panel", &canvas, r);
    th.image = &th.panel->add<Image>();
    th.image->color = Color::rgb8(255, 0, 0, 128);
    th.text = &th.panel->add<Text>("hi", 40);
}

struct Kind {
    // Becomes part of the gtest case name, so it must be unique and hold just letters, digits or
    // underscores.
    std::string name;
    std::function<TweenId(Things&, float seconds)> start;
    // Compares with exact equality, not with a tolerance: landing close to the target counts as a
    // failure.
    std::function<void(const Things&)> expectOnTarget;
};

// Fractions such as 1.2345 or 2.71 have no exact float form, so start + (target − start) may round
// to a neighbouring value. Exact comparison with these constants therefore checks that the last
// step writes the target itself.
const Vec3 kPos{1.2345f, -3.3333f, 0.7f};
const Vec3 kScale{0.123f, 2.71f, 1};
const Vec3 kRot{0, 180, -33.3f};
const Vec2 kAnchored{-600.5f, 1500.25f};
const Color kColor{0.1f, 0.7f, 0.33f, 0.9f};

// One row per tweened value, with a mix of eases. OutBack overshoots before it settles, so
// stopping a little early would leave the value beyond its target.
std::vector<Kind> kinds() {
    return {
        {"position", [](Things& t, float s) { return moveTo(*t.world, kPos, s); },
         [](const Things& t) { EXPECT_EQ(t.world->transform.position, kPos); }},
        {"positionX", [](Things& t, float s) { return moveXTo(*t.world, 7.77f, s, Ease::OutBack); },
         [](const Things& t) { EXPECT_EQ(t.world->transform.position.x, 7.77f); }},
        {"scale", [](Things& t, float s) { return scaleTo(*t.world, kScale, s, Ease::InOutQuad); },
         [](const Things& t) { EXPECT_EQ(t.world->transform.scale, kScale); }},
        {"rotation", [](Things& t, float s) { return rotateTo(*t.world, kRot, s, Ease::Linear); },
         [](const Things& t) { EXPECT_EQ(t.world->transform.rotation, kRot); }},
        {"anchored", [](Things& t, float s) { return anchoredMoveTo(*t.panel, kAnchored, s); },
         [](const Things& t) { EXPECT_EQ(t.panel->rect->anchoredPosition, kAnchored); }},
        {"spriteOpacity", [](Things& t, float s) { return fadeTo(*t.sprite, 0.0f, s); },
         [](const Things& t) { EXPECT_EQ(t.sprite->color.a, 0.0f); }},
        {"imageOpacity", [](Things& t, float s) { return fadeTo(*t.image, 0.37f, s, Ease::InOutSine); },
         [](const Things& t) { EXPECT_EQ(t.image->color.a, 0.37f); }},
        {"textOpacity", [](Things& t, float s) { return fadeTo(*t.text, 0.61f, s); },
         [](const Things& t) { EXPECT_EQ(t.text->color.a, 0.61f); }},
        {"spriteColor", [](Things& t, float s) { return colorTo(*t.sprite, kColor, s, Ease::OutCubic); },
         [](const Things& t) {
             EXPECT_EQ(t.sprite->color.r, kColor.r);
             EXPECT_EQ(t.sprite->color.g, kColor.g);
             EXPECT_EQ(t.sprite->color.b, kColor.b);
             EXPECT_EQ(t.sprite->color.a, kColor.a);
         }},
        {"imageColor", [](Things& t, float s) { return colorTo(*t.image, kColor, s); },
         [](const Things& t) {
             EXPECT_EQ(t.image->color.r, kColor.r);
             EXPECT_EQ(t.image->color.a, kColor.a);
         }},
        {"volume", [](Things& t, float s) { return volumeTo(*t.audio, 0.05f, s); },
         [](const Things& t) { EXPECT_EQ(t.audio->volume, 0.05f); }},
    };
}

// One tween kind under one timing. A frame is 1/60 s times timeScale, so 0.731 gives steps of
// about 0.0122 s, which do not divide the duration evenly.
struct Case {
    Kind kind;
    float timeScale;  // odd scales give odd frame times
    float seconds;
};

class TweenEnd : public ::testing::TestWithParam<Case> {};

TEST_P(TweenEnd, EndsExactlyOnItsTargetAndThenStops) {
    const Case& c = GetParam();
    testing::TestGame t;
    Things th;
    t.load("s", [&](Scene& s) { author(s, th); });
    t.engine().time().timeScale = c.timeScale;
    TweenId id = c.kind.start(th, c.seconds);
    // Frames until the scaled time covers the duration, less one: still running.
    const int frames = static_cast<int>(std::ceil(c.seconds / (c.timeScale / 60.0f) - 1e-4));
    // 0.5 s at scale 1 is 30 frames, 0.37 s at 0.731 is 30.37 rounded up to 31, and 1/7 s at 1.9
    // is 4.51 rounded up to 5. Taking off 1e-4 before rounding up keeps float noise from turning
    // an exact 30 into 31. The tween must still run one frame before that count and be finished on
    // it.
    t.frames(frames - 1);
    EXPECT_TRUE(t.engine().tweens().isRunning(id));
    t.frames(1);
    EXPECT_FALSE(t.engine().tweens().isRunning(id));
    c.kind.expectOnTarget(th);
    t.frames(5);  // and stays there
    c.kind.expectOnTarget(th);
}

// Three timings per kind, pushed one after another: a round one and two uneven ones. The name
// generator below relies on this grouping.
std::vector<Case> cases() {
    std::vector<Case> out;
    for (const Kind& k : kinds()) {
        out.push_back({k, 1.0f, 0.5f});
        out.push_back({k, 0.731f, 0.37f});
        out.push_back({k, 1.9f, 1.0f / 7.0f});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Kinds, TweenEnd, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             // Kinds come in runs of three, so index % 3 numbers the timings 0 to
                             // 2. With a fourth timing the suffix would repeat within a kind, and
                             // gtest rejects duplicate names.
                             return i.param.kind.name + "_" + std::to_string(i.index % 3);
                         });

TEST(Tween, ZeroDurationLandsInTheNextFrameAndCallsDoneOnce) {
    testing::TestGame t;
    Things th;
    t.load("s", [&](Scene& s) { author(s, th); });
    int done = 0;
    // A duration of zero must not end in 0 ÷ 0: a NaN position would fail the exact comparison
    // below.
    moveTo(*th.world, kPos, 0.0f, Ease::OutQuad, [&] { ++done; });
    t.frames(1);
    EXPECT_EQ(th.world->transform.position, kPos);
    t.frames(3);
    EXPECT_EQ(done, 1);
}

TEST(Tween, OutQuadIsTheDefaultEase) {
    testing::TestGame t;
    Things th;
    t.load("s", [&](Scene& s) { author(s, th); });
    // From zero, x is ten times the eased fraction: 1 − (1 − 0.5)² = 0.75 gives 7.5, where a
    // linear default would give 5.
    th.world->transform.position = {0, 0, 0};
    moveTo(*th.world, {10, 0, 0}, 1.0f);
    t.frames(30);  // half way in time: out-quad is at 3/4 of the way
    EXPECT_NEAR(th.world->transform.position.x, 7.5f, 1e-3);
}

TEST(Tween, TimeScaleZeroFreezesIt) {
    testing::TestGame t;
    Things th;
    t.load("s", [&](Scene& s) { author(s, th); });
    th.world->transform.position = {0, 0, 0};
    moveTo(*th.world, {10, 0, 0}, 1.0f, Ease::Linear);
    t.frames(15);
    const float x = th.world->transform.position.x;
    EXPECT_NEAR(x, 2.5f, 1e-3);
    t.engine().time().timeScale = 0;
    // 200 frames are more than three seconds of real time, far past the end. Exact equality then
    // shows that no step, however small, was applied.
    t.frames(200);
    EXPECT_EQ(th.world->transform.position.x, x);
    t.engine().time().timeScale = 1;
    // 15 + 44 = 59 frames of running time, one short of the full second. The two that follow reach
    // it with one frame to spare for rounding.
    t.frames(44);
    EXPECT_LT(th.world->transform.position.x, 10.0f);
    t.frames(2);
    EXPECT_EQ(th.world->transform.position.x, 10.0f);
}

TEST(Tween, OneSecondTweenLandsInTheSixtiethFrame) {
    testing::TestGame t;
    Things th;
    t.load("s", [&](Scene& s) { author(s, th); });
    TweenId id = moveTo(*th.world, kPos, 1.0f);
    // Sixty float steps of 1/60 can add up to slightly less than 1. The tween has to count as
    // finished all the same, or it would need a 61st frame.
    t.frames(60);
    EXPECT_FALSE(t.engine().tweens().isRunning(id));
    EXPECT_EQ(th.world->transform.position, kPos);
}

TEST(Tween, KillAllClearsEveryRunningTween) {
    testing::TestGame t;
    Things th;
    t.load("s", [&](Scene& s) { author(s, th); });
    int done = 0;
    moveTo(*th.world, kPos, 1.0f, Ease::OutQuad, [&] { ++done; });
    fadeTo(*th.image, 0.0f, 1.0f, Ease::OutQuad, [&] { ++done; });
    anchoredMoveTo(*th.panel, kAnchored, 2.0f);
    t.frames(10);
    const Vec3 pos = th.world->transform.position;
    const Vec2 anchored = th.panel->rect->anchoredPosition;
    t.engine().tweens().killAll();
    EXPECT_EQ(t.engine().tweens().count(), 0u);
    // 200 frames outlast even the two-second tween, so a survivor would have moved its value by
    // now.
    t.frames(200);
    EXPECT_EQ(th.world->transform.position, pos);
    EXPECT_EQ(th.panel->rect->anchoredPosition, anchored);
    EXPECT_EQ(done, 0) << "a killed tween does not complete";
    // New tweens run again after it.
    moveTo(*th.world, kPos, 0.2f);
    t.frames(12);
    EXPECT_EQ(th.world->transform.position, kPos);
}

TEST(Tween, KillAllFromACompletionCallbackStopsTheRestOfThatFrame) {
    testing::TestGame t;
    Things th;
    t.load("s", [&](Scene& s) { author(s, th); });
    Engine& e = t.engine();
    th.world->transform.position = {0, 0, 0};
    // Ends in the sixth frame, and its callback empties the tween list from inside the tween
    // update, so the update must cope with the list changing under it.
    moveTo(*th.world, {1, 0, 0}, 0.1f, Ease::Linear, [&e] { e.tweens().killAll(); });
    scaleTo(*th.world, {5, 5, 1}, 1.0f);
    t.frames(60);
    EXPECT_EQ(th.world->transform.position, (Vec3{1, 0, 0}));
    // Sixty frames would have brought the one-second scale to exactly 5, so a smaller value shows
    // it was cut off.
    EXPECT_LT(th.world->transform.scale.x, 5.0f);
    EXPECT_EQ(e.tweens().count(), 0u);
}

TEST(Tween, DiesWithItsObject) {
    testing::TestGame t;
    Things th;
    GameObject* other = nullptr;
    Scene& s = t.load("s", [&](Scene& scene) {
        author(scene, th);
        other = &scene.create("other");
    });
    int done = 0;
    TweenId mine = moveTo(*th.world, kPos, 1.0f, Ease::OutQuad, [&] { ++done; });
    TweenId childUi = anchoredMoveTo(*th.panel, kAnchored, 1.0f, Ease::OutQuad, [&] { ++done; });
    TweenId theirs = moveTo(*other, kPos, 0.5f);
    t.frames(5);
    // destroy() is checked after the next frame and destroyNow() at once, so the test covers both
    // ways an object can go.
    s.destroy(*th.world);
    s.destroyNow(*th.panel->parent());  // the canvas: its child's tween goes with it
    EXPECT_FALSE(t.engine().tweens().isRunning(childUi));
    t.frames(1);
    EXPECT_FALSE(t.engine().tweens().isRunning(mine));
    EXPECT_TRUE(t.engine().tweens().isRunning(theirs));
    t.frames(60);  // would write into freed objects if they still ran
    EXPECT_EQ(done, 0);
    EXPECT_EQ(other->transform.position, kPos);
}

// ---- A new tween of the same property replaces the running one ----

struct Replacement {
    std::string name;
    std::function<TweenId(Things&, Done)> first;   // long: 2 s
    // May drive just part of what the first one does, such as alpha out of a full colour or x out
    // of a position; the overlap is enough to replace it.
    std::function<TweenId(Things&, Done)> second;  // started half a second in, 0.5 s long
    std::function<void(const Things&)> expectOnSecondTarget;
};

// Differs from kColor in every channel, so a first tween that kept writing would show in whichever
// channel is checked.
const Color kOtherColor{0.9f, 0.2f, 0.6f, 0.25f};

// Each row starts two overlapping tweens and checks what the second one drives. For
// spriteColourThenFade that is alpha and for moveThenSlideAlong it is x, because the second tween
// has no target for the other parts.
std::vector<Replacement> replacements() {
    return {
        {"twoImageColours", [](Things& t, Done d) { return colorTo(*t.image, kColor, 2.0f, Ease::Linear, d); },
         [](Things& t, Done d) { return colorTo(*t.image, kOtherColor, 0.5f, Ease::OutQuad, d); },
         [](const Things& t) {
             EXPECT_EQ(t.image->color.r, kOtherColor.r);
             EXPECT_EQ(t.image->color.g, kOtherColor.g);
             EXPECT_EQ(t.image->color.b, kOtherColor.b);
             EXPECT_EQ(t.image->color.a, kOtherColor.a);
         }},
        {"spriteColourThenFade", [](Things& t, Done d) { return colorTo(*t.sprite, kColor, 2.0f, Ease::Linear, d); },
         [](Things& t, Done d) { return fadeTo(*t.sprite, 0.1f, 0.5f, Ease::OutQuad, d); },
         [](const Things& t) { EXPECT_EQ(t.sprite->color.a, 0.1f); }},
        {"textFades", [](Things& t, Done d) { return fadeTo(*t.text, 0.0f, 2.0f, Ease::Linear, d); },
         [](Things& t, Done d) { return fadeTo(*t.text, 0.8f, 0.5f, Ease::OutQuad, d); },
         [](const Things& t) { EXPECT_EQ(t.text->color.a, 0.8f); }},
        {"moves", [](Things& t, Done d) { return moveTo(*t.world, kPos, 2.0f, Ease::Linear, d); },
         [](Things& t, Done d) { return moveTo(*t.world, {-4, 4, 0}, 0.5f, Ease::OutQuad, d); },
         [](const Things& t) { EXPECT_EQ(t.world->transform.position, (Vec3{-4, 4, 0})); }},
        {"moveThenSlideAlong", [](Things& t, Done d) { return moveTo(*t.world, kPos, 2.0f, Ease::Linear, d); },
         [](Things& t, Done d) { return moveXTo(*t.world, 3.0f, 0.5f, Ease::OutQuad, d); },
         [](const Things& t) { EXPECT_EQ(t.world->transform.position.x, 3.0f); }},
        {"scales", [](Things& t, Done d) { return scaleTo(*t.world, kScale, 2.0f, Ease::Linear, d); },
         [](Things& t, Done d) { return scaleTo(*t.world, {3, 3, 1}, 0.5f, Ease::OutBack, d); },
         [](const Things& t) { EXPECT_EQ(t.world->transform.scale, (Vec3{3, 3, 1})); }},
        {"anchoredMoves", [](Things& t, Done d) { return anchoredMoveTo(*t.panel, kAnchored, 2.0f, Ease::Linear, d); },
         [](Things& t, Done d) { return anchoredMoveTo(*t.panel, {7, 9}, 0.5f, Ease::OutQuad, d); },
         [](const Things& t) { EXPECT_EQ(t.panel->rect->anchoredPosition, (Vec2{7, 9})); }},
        {"volumes", [](Things& t, Done d) { return volumeTo(*t.audio, 0.0f, 2.0f, Ease::Linear, d); },
         [](Things& t, Done d) { return volumeTo(*t.audio, 0.6f, 0.5f, Ease::OutQuad, d); },
         [](const Things& t) { EXPECT_EQ(t.audio->volume, 0.6f); }},
    };
}

class TweenReplaced : public ::testing::TestWithParam<Replacement> {};

TEST_P(TweenReplaced, SecondOnTheSamePropertyWinsAndTheFirstNeverMovesItAgain) {
    const Replacement& r = GetParam();
    testing::TestGame t;
    Things th;
    t.load("s", [&](Scene& s) { author(s, th); });
    int firstDone = 0, secondDone = 0;
    TweenId first = r.first(th, [&] { ++firstDone; });
    // 30 frames are half a second, a quarter of the first tween's run, so it is under way but far
    // from done.
    t.frames(30);
    TweenId second = r.second(th, [&] { ++secondDone; });
    // Asked before another frame has passed: starting the second tween removes the first right
    // away, not at the next update.
    EXPECT_FALSE(t.engine().tweens().isRunning(first));
    EXPECT_TRUE(t.engine().tweens().isRunning(second));
    t.frames(30);
    EXPECT_FALSE(t.engine().tweens().isRunning(second));
    r.expectOnSecondTarget(th);
    t.frames(120);  // past the end the first one would have had
    r.expectOnSecondTarget(th);
    EXPECT_EQ(firstDone, 0) << "a replaced tween does not complete";
    EXPECT_EQ(secondDone, 1);
}

INSTANTIATE_TEST_SUITE_P(Properties, TweenReplaced, ::testing::ValuesIn(replacements()),
                         [](const auto& i) { return i.param.name; });

// Different properties of one object, and the same property of two things, run side by side.
TEST(Tween, DifferentPropertiesAndDifferentThingsRunTogether) {
    testing::TestGame t;
    Things th;
    Image* otherImage = nullptr;
    t.load("s", [&](Scene& s) {
        author(s, th);
        // A second image under the same canvas: tweens must be told apart by the component they
        // drive, not just by the kind of property.
        otherImage = &s.createUI("otherPanel", th.panel->parent(), RectTransform{}).add<Image>();
    });
    // Five of these share the world object and three share the panel, so replacing by object alone
    // would stop some of them.
    TweenId ids[] = {moveTo(*th.world, kPos, 0.5f),
                     scaleTo(*th.world, kScale, 0.5f),
                     rotateTo(*th.world, kRot, 0.5f),
                     colorTo(*th.sprite, kColor, 0.5f),
                     volumeTo(*th.audio, 0.05f, 0.5f),
                     anchoredMoveTo(*th.panel, kAnchored, 0.5f),
                     colorTo(*th.image, kColor, 0.5f),
                     fadeTo(*th.text, 0.61f, 0.5f),
                     colorTo(*otherImage, kOtherColor, 0.5f)};
    // Checked once all are started, since a wrong replacement would have ended an earlier one by
    // now. The id in the message tells which.
    for (TweenId id : ids) EXPECT_TRUE(t.engine().tweens().isRunning(id)) << id;
    t.frames(30);
    EXPECT_EQ(th.world->transform.position, kPos);
    EXPECT_EQ(th.world->transform.scale, kScale);
    EXPECT_EQ(th.world->transform.rotation, kRot);
    EXPECT_EQ(th.sprite->color.g, kColor.g);
    EXPECT_EQ(th.audio->volume, 0.05f);
    EXPECT_EQ(th.panel->rect->anchoredPosition, kAnchored);
    EXPECT_EQ(th.image->color.g, kColor.g);
    EXPECT_EQ(th.text->color.a, 0.61f);
    // Green is 0.7 in kColor and 0.2 in kOtherColor, so mixing up the two images would show.
    EXPECT_EQ(otherImage->color.g, kOtherColor.g);
}

// A tween that hands its property on when it completes: the next one starts from its end.
TEST(Tween, ChainedFromACompletionTheNextOneRuns) {
    testing::TestGame t;
    Things th;
    t.load("s", [&](Scene& s) { author(s, th); });
    th.world->transform.position = {0, 0, 0};
    GameObject* w = th.world;
    // The second move starts while the first is completing, on the same property. Finishing the
    // first must not remove the tween its callback has just added.
    moveTo(*w, {1, 0, 0}, 0.25f, Ease::Linear, [w] { moveTo(*w, {1, 2, 0}, 0.25f, Ease::Linear); });
    // 15 frames are 0.25 s. The position is exactly the first target here, so the chained move has
    // not yet taken a step in the frame that created it.
    t.frames(15);
    EXPECT_EQ(w->transform.position, (Vec3{1, 0, 0}));
    t.frames(16);
    EXPECT_EQ(w->transform.position, (Vec3{1, 2, 0}));
}

}  // namespace
}  // namespace pimbo
