// Timed sequences: waits on the scaled clock, their boundaries at 60 frames a second, the order in
// which waits ending in the same frame resume, and cancellation with the owner.
#include <gtest/gtest.h>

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
                                           Boundary{2.2f, 132}));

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

}  // namespace
}  // namespace pimbo
