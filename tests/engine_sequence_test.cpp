// Timed sequences: waits on the scaled clock, their boundaries at 60 frames a second, the order in
// which waits ending in the same frame resume, waits for a condition, and cancellation with the
// owner.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/engine.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

using namespace engine;

// Resumption marks: what resumed, and in which frame.
struct Mark {
    std::string what;
    uint64_t frame;
    bool operator==(const Mark&) const = default;
};
using Marks = std::vector<Mark>;

// A component that hands its object to the test; sequences are started through it.
class host : public Component {};

Sequence waitThenMark(Engine* e, Marks* marks, std::string name, float seconds) {
    co_await wait(seconds);
    marks->push_back({name, e->time().frameCount});
}

Sequence frameThenMark(Engine* e, Marks* marks, std::string name) {
    co_await nextFrame();
    marks->push_back({name, e->time().frameCount});
}

struct Fixture {
    testing::TestGame t;
    host* a = nullptr;
    host* b = nullptr;
    Scene* scene = nullptr;
    Marks marks;
    Fixture() {
        scene = &t.load("s", [&](Scene& s) {
            a = &s.create("a").add<host>();
            b = &s.create("b").add<host>();
        });
    }
    Engine& e() { return t.engine(); }
    uint64_t frame() { return e().time().frameCount; }
};

TEST(Sequence, WaitsEndingInTheSameFrameResumeInStartOrder) {
    Fixture f;
    // Different lengths that all end in the same frame (59 frames < 0.99 s <= 60 frames), started
    // in an order that is neither by length nor by name.
    f.b->startSequence(waitThenMark(&f.e(), &f.marks, "first", 1.0f));
    f.a->startSequence(waitThenMark(&f.e(), &f.marks, "second", 0.99f));
    f.b->startSequence(waitThenMark(&f.e(), &f.marks, "third", 0.995f));
    f.a->startSequence(frameThenMark(&f.e(), &f.marks, "next frame"));
    const uint64_t started = f.frame();
    f.t.frames(60);
    EXPECT_EQ(f.marks, (Marks{{"next frame", started + 1},
                             {"first", started + 60},
                             {"second", started + 60},
                             {"third", started + 60}}));
}

// A sequence that waits `seconds` after a first frame, so the wait itself starts inside a sequence.
Sequence frameThenWait(Engine* e, uint64_t* waitStartedAt, uint64_t* resumedAt, float seconds) {
    co_await nextFrame();
    *waitStartedAt = e->time().frameCount;
    co_await wait(seconds);
    *resumedAt = e->time().frameCount;
}

struct Boundary {
    float seconds;
    uint64_t frames;  // frames after the one the wait began in
};

class WaitBoundary : public ::testing::TestWithParam<Boundary> {};

// At 60 frames a second: a 1 s wait is still waiting at 59/60 s (0.983) and has resumed at 60/60.
TEST_P(WaitBoundary, ResumesInTheFirstFrameAtOrPastItsEnd) {
    Fixture f;
    uint64_t began = 0, resumed = 0;
    f.a->startSequence(frameThenWait(&f.e(), &began, &resumed, GetParam().seconds));
    f.t.frames(1);
    ASSERT_NE(began, 0u);
    f.t.frames(static_cast<int>(GetParam().frames) - 1);
    EXPECT_EQ(resumed, 0u) << "resumed one frame early";
    f.t.frames(1);
    EXPECT_EQ(resumed, began + GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(Seconds, WaitBoundary,
                         ::testing::Values(Boundary{0.0f, 1}, Boundary{1 / 60.0f, 1}, Boundary{0.5f, 30},
                                           Boundary{0.999f, 60}, Boundary{1.0f, 60}, Boundary{1.001f, 61},
                                           Boundary{2.2f, 132},
                                           // No time at all is the next frame, as is a worked-out
                                           // value that went wrong.
                                           Boundary{-1.0f, 1},
                                           Boundary{std::numeric_limits<float>::quiet_NaN(), 1}));

// The usual way a wait begins: in start(), an update or a button handler, outside any sequence.
// The wait must count from the frame it was asked in.
class waitsFromStart : public Component {
public:
    uint64_t startedFrame = 0, resumedFrame = 0;
    void start() override {
        startedFrame = engine().time().frameCount;
        startSequence(body());
    }
    Sequence body() {
        co_await wait(1.0f);
        resumedFrame = engine().time().frameCount;
    }
};

TEST(Sequence, WaitStartedFromStartIsStillWaitingAt59Frames) {
    testing::TestGame t;
    waitsFromStart* c = nullptr;
    t.load("s", [&](Scene& s) { c = &s.create("o").add<waitsFromStart>(); });
    t.engine().runUntil([&] { return c->resumedFrame != 0; }, 200);
    EXPECT_EQ(c->resumedFrame - c->startedFrame, 60u);
}

TEST(Sequence, TimeScaleZeroFreezesWaitsButNotNextFrame) {
    Fixture f;
    f.a->startSequence(waitThenMark(&f.e(), &f.marks, "wait", 0.5f));
    f.t.frames(10);
    f.e().time().timeScale = 0;
    f.a->startSequence(frameThenMark(&f.e(), &f.marks, "next frame"));
    f.a->startSequence(waitThenMark(&f.e(), &f.marks, "zero wait", 0.0f));
    const uint64_t frozen = f.frame();
    f.t.frames(300);
    EXPECT_EQ(f.marks, (Marks{{"next frame", frozen + 1}, {"zero wait", frozen + 1}}));
    f.e().time().timeScale = 1;
    f.t.frames(19);
    EXPECT_EQ(f.marks.size(), 2u) << "10 + 19 frames are short of 0.5 s";
    f.t.frames(1);
    ASSERT_EQ(f.marks.size(), 3u);
    EXPECT_EQ(f.marks.back().what, "wait");
}

TEST(Sequence, HalfTimeScaleDoublesTheFrames) {
    Fixture f;
    uint64_t began = 0, resumed = 0;
    f.e().time().timeScale = 0.5f;
    f.a->startSequence(frameThenWait(&f.e(), &began, &resumed, 1.0f));
    f.t.frames(120);
    EXPECT_EQ(resumed, 0u);
    f.t.frames(1);
    EXPECT_EQ(resumed, began + 120);
}

Sequence loopMarks(Engine* e, Marks* marks, std::string name) {
    for (;;) {
        co_await nextFrame();
        marks->push_back({name, e->time().frameCount});
    }
}

TEST(Sequence, DestroyedOwnerNeverResumesAgain) {
    Fixture f;
    f.a->startSequence(loopMarks(&f.e(), &f.marks, "a"));
    f.b->startSequence(loopMarks(&f.e(), &f.marks, "b"));
    f.b->startSequence(waitThenMark(&f.e(), &f.marks, "b later", 0.2f));
    f.t.frames(2);
    f.scene->destroy(f.b->gameObject());  // removed at the end of the next frame
    f.t.frames(1);
    f.marks.clear();
    f.t.frames(30);
    for (const Mark& m : f.marks) EXPECT_EQ(m.what, "a") << "resumed on a removed object in frame " << m.frame;
    EXPECT_EQ(f.marks.size(), 30u);
    EXPECT_EQ(f.e().scheduler().count(), 1u);
}

// A sequence that removes its own owner: now, or at the end of the frame.
Sequence removesItsOwner(Scene* scene, GameObject* self, bool now, int* afterRemoval, int* resumedLater) {
    co_await nextFrame();
    if (now)
        scene->destroyNow(*self);
    else
        scene->destroy(*self);
    ++*afterRemoval;  // the rest of this step still runs: only the next resumption is cancelled
    co_await nextFrame();
    ++*resumedLater;
    co_await wait(0.1f);
    ++*resumedLater;
}

class SelfRemoval : public ::testing::TestWithParam<bool> {};

TEST_P(SelfRemoval, SequenceThatRemovesItsOwnerStopsAtItsNextWait) {
    Fixture f;
    int afterRemoval = 0, resumedLater = 0;
    f.a->startSequence(removesItsOwner(f.scene, &f.a->gameObject(), GetParam(), &afterRemoval, &resumedLater));
    f.b->startSequence(loopMarks(&f.e(), &f.marks, "b"));
    f.t.frames(20);
    EXPECT_EQ(afterRemoval, 1);
    EXPECT_EQ(resumedLater, 0);
    EXPECT_EQ(f.scene->find("a"), nullptr);
    EXPECT_EQ(f.marks.size(), 20u) << "the other object's sequence goes on";
}

INSTANTIATE_TEST_SUITE_P(NowOrAtFrameEnd, SelfRemoval, ::testing::Bool());

// One sequence removes another's owner in the very frame that other one's wait ends: it must not
// resume, whichever of the two was started first.
Sequence removesAfter(Scene* scene, GameObject* victim, float seconds) {
    co_await wait(seconds);
    scene->destroyNow(*victim);
}

class RemovalInSameFrame : public ::testing::TestWithParam<bool> {};

TEST_P(RemovalInSameFrame, VictimWhoseWaitEndsNowDoesNotResume) {
    Fixture f;
    const bool killerFirst = GetParam();
    if (killerFirst) f.a->startSequence(removesAfter(f.scene, &f.b->gameObject(), 0.5f));
    f.b->startSequence(waitThenMark(&f.e(), &f.marks, "victim", 0.5f));
    if (!killerFirst) f.a->startSequence(removesAfter(f.scene, &f.b->gameObject(), 0.5f));
    f.t.frames(60);
    if (killerFirst)
        EXPECT_TRUE(f.marks.empty());
    else
        EXPECT_EQ(f.marks.size(), 1u) << "started first, it resumed before the removal";
}

INSTANTIATE_TEST_SUITE_P(Order, RemovalInSameFrame, ::testing::Bool());

Sequence inner(Engine* e, Marks* marks) {
    marks->push_back({"inner begins", e->time().frameCount});
    co_await wait(0.1f);
    marks->push_back({"inner after wait", e->time().frameCount});
}

Sequence outer(Engine* e, Marks* marks, Component* owner) {
    co_await nextFrame();
    marks->push_back({"outer starts inner", e->time().frameCount});
    owner->startSequence(inner(e, marks));
    marks->push_back({"outer goes on", e->time().frameCount});
    co_await nextFrame();
    marks->push_back({"outer next frame", e->time().frameCount});
}

TEST(Sequence, StartedFromInsideAnotherRunsAtOnceUpToItsFirstWait) {
    Fixture f;
    f.a->startSequence(outer(&f.e(), &f.marks, f.b));
    const uint64_t s = f.frame();
    f.t.frames(10);
    EXPECT_EQ(f.marks, (Marks{{"outer starts inner", s + 1},
                             {"inner begins", s + 1},
                             {"outer goes on", s + 1},
                             {"outer next frame", s + 2},
                             {"inner after wait", s + 7}}));
    // The inner one belongs to b's object: removing b cancels it, not a's.
    f.marks.clear();
    f.b->startSequence(outer(&f.e(), &f.marks, f.b));
    f.t.frames(1);
    f.scene->destroyNow(f.b->gameObject());
    f.t.frames(10);
    EXPECT_EQ(f.marks.size(), 3u);
    EXPECT_EQ(f.e().scheduler().count(), 0u);
}

TEST(Sequence, LeavingTheSceneCancelsItsSequences) {
    Fixture f;
    f.a->startSequence(loopMarks(&f.e(), &f.marks, "a"));
    f.t.engine().registerScene("other", [](Scene& s) { s.create("x"); });
    f.t.engine().loadScene("other");
    f.t.frames(1);
    f.marks.clear();
    f.t.frames(10);
    EXPECT_TRUE(f.marks.empty());
    EXPECT_EQ(f.e().scheduler().count(), 0u);
}

TEST(Sequence, StopByIdLeavesTheOthers) {
    Fixture f;
    SequenceId x = f.a->startSequence(loopMarks(&f.e(), &f.marks, "x"));
    f.a->startSequence(loopMarks(&f.e(), &f.marks, "y"));
    f.t.frames(1);
    f.a->stopSequence(x);
    EXPECT_FALSE(f.e().scheduler().isRunning(x));
    f.marks.clear();
    f.t.frames(3);
    EXPECT_EQ(f.marks.size(), 3u);
    for (const Mark& m : f.marks) EXPECT_EQ(m.what, "y");
}

// ---- Waiting for a condition ----

// Raises its flag in its update of a chosen frame (updates run before sequences resume).
class flagger : public Component {
public:
    uint64_t raiseAt = 0;
    bool flag = false;
    void update() override {
        if (engine().time().frameCount == raiseAt) flag = true;
    }
};

struct UntilRun {
    uint64_t began = 0, resumed = 0;
    int asked = 0;
};

Sequence frameThenUntil(Engine* e, const bool* flag, UntilRun* run) {
    co_await nextFrame();
    run->began = e->time().frameCount;
    co_await waitUntil([flag, run] {
        ++run->asked;
        return *flag;
    });
    run->resumed = e->time().frameCount;
}

struct UntilCase {
    const char* name;
    int raisedAfter;  // frames after the wait began; 0: already raised when it begins
};

class WaitUntilFrame : public ::testing::TestWithParam<UntilCase> {};

// Asked at once, then once in each later frame: it resumes in the very frame the flag goes up, not
// the one after, and is asked exactly as often as there were frames.
TEST_P(WaitUntilFrame, ResumesInTheFrameItHoldsAskingOnceAFrame) {
    Fixture f;
    auto& flags = f.scene->create("flags").add<flagger>();
    UntilRun run;
    f.a->startSequence(frameThenUntil(&f.e(), &flags.flag, &run));
    const uint64_t began = f.frame() + 1;
    flags.raiseAt = began + static_cast<uint64_t>(GetParam().raisedAfter);
    f.t.frames(GetParam().raisedAfter);
    if (GetParam().raisedAfter > 0) {
        EXPECT_EQ(run.resumed, 0u) << "resumed before the flag went up";
    }
    f.t.frames(1);
    ASSERT_EQ(run.began, began);
    EXPECT_EQ(run.resumed, began + static_cast<uint64_t>(GetParam().raisedAfter));
    EXPECT_EQ(run.asked, GetParam().raisedAfter + 1);
    f.t.frames(5);
    EXPECT_EQ(run.asked, GetParam().raisedAfter + 1) << "asked again after it resumed";
}

INSTANTIATE_TEST_SUITE_P(Frames, WaitUntilFrame,
                         ::testing::Values(UntilCase{"alreadyTrue", 0}, UntilCase{"nextFrame", 1},
                                           UntilCase{"fewFramesLater", 5}, UntilCase{"aSecondLater", 60}),
                         [](const auto& i) { return std::string(i.param.name); });

// Waiting for a condition counts frames, not time: a paused game (time scale 0) can still end it,
// while a timed wait in the same sequence stays frozen.
TEST(WaitUntil, IsAskedWhileTheTimeScaleIsZero) {
    Fixture f;
    bool flag = false;
    UntilRun run;
    f.a->startSequence(frameThenUntil(&f.e(), &flag, &run));
    f.a->startSequence(waitThenMark(&f.e(), &f.marks, "timed", 0.1f));
    f.e().time().timeScale = 0;
    f.t.frames(30);
    EXPECT_EQ(run.asked, 30);
    flag = true;
    f.t.frames(1);
    EXPECT_EQ(run.resumed, f.frame());
    f.t.frames(30);
    EXPECT_TRUE(f.marks.empty()) << "the timed wait ran on at time scale 0";
}

TEST(WaitUntil, DiesWithItsObjectAndIsNotAskedAgain) {
    Fixture f;
    bool flag = false;
    UntilRun run;
    f.b->startSequence(frameThenUntil(&f.e(), &flag, &run));
    f.t.frames(3);
    f.scene->destroy(f.b->gameObject());  // removed at the end of the next frame
    f.t.frames(1);
    const int asked = run.asked;
    flag = true;
    f.t.frames(10);
    EXPECT_EQ(run.asked, asked);
    EXPECT_EQ(run.resumed, 0u);
    EXPECT_EQ(f.e().scheduler().count(), 0u);
}

// The condition is game code: it may remove its own object, or start another sequence, while the
// scheduler is going through its list.
Sequence untilThat(std::function<bool()> condition, int* resumed) {
    co_await nextFrame();
    co_await waitUntil(std::move(condition));
    ++*resumed;
}

TEST(WaitUntil, ConditionThatRemovesItsOwnObjectDoesNotResumeIt) {
    Fixture f;
    int resumed = 0, asked = 0;
    GameObject* self = &f.a->gameObject();
    Scene* scene = f.scene;
    // The first ask is made inside the sequence, at the wait; the second by the scheduler.
    f.a->startSequence(untilThat(
        [scene, self, &asked] {
            if (++asked < 2) return false;
            scene->destroyNow(*self);
            return true;
        },
        &resumed));
    f.b->startSequence(loopMarks(&f.e(), &f.marks, "b"));
    f.t.frames(5);
    EXPECT_EQ(resumed, 0);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(f.scene->find("a"), nullptr);
    EXPECT_EQ(f.marks.size(), 5u) << "the other object's sequence goes on";
}

TEST(WaitUntil, ConditionThatStartsSequencesIsSafe) {
    Fixture f;
    int resumed = 0, asked = 0;
    Fixture* fx = &f;
    f.a->startSequence(untilThat(
        [fx, &asked] {
            // Enough new sequences that the scheduler's list has to grow while it is being read.
            for (int i = 0; i < 64; ++i) fx->b->startSequence(frameThenMark(&fx->e(), &fx->marks, "started"));
            return ++asked == 3;
        },
        &resumed));
    f.t.frames(6);
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(f.marks.size(), 3u * 64);
}

}  // namespace
}  // namespace pimbo
