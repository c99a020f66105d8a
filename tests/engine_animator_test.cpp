// Animation state machines: transitions on named booleans and integers, and triggers that are
// consumed by the one transition they fire.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/engine.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

using namespace engine;

// One small machine for most of the tests: idle and sleep follow sleepbool, idle goes to eat on a
// trigger, eat returns by itself, and a level of 3 or more leads to excited from anywhere. The
// state callbacks capture this, so a Pet must not be copied or moved.
struct Pet {
    testing::TestGame t;
    Animator* anim = nullptr;
    std::vector<std::string> entered;
    Pet() {
        t.load("s", [&](Scene& s) {
            anim = &s.create("pimborig").add<Animator>();
            for (const char* n : {"idle", "sleep", "eat", "excited"}) {
                Animator::State st{n};
                std::string name = n;
                // Captures the name by value, since the loop variable is gone when the state is
                // entered. The starting idle is logged too, so each expected list begins with it.
                st.enter = [this, name] { entered.push_back(name); };
                if (name == "eat") {
                    st.length = 0.5f;
                    st.next = "idle";
                }
                anim->addState(st);
            }
            anim->addBoolTransition("idle", "sleep", "sleepbool", true);
            anim->addBoolTransition("sleep", "idle", "sleepbool", false);
            anim->addTriggerTransition("idle", "eat", "eat");
            anim->addTransition({"*", "excited", [](const Animator& a) { return a.getInteger("level") >= 3; }, ""});
        });
    }
    const std::string& state() const { return anim->currentState(); }
};

TEST(Animator, BoolTransitionsFollowTheParameterBothWays) {
    Pet p;
    EXPECT_EQ(p.state(), "idle");
    p.anim->setBool("sleepbool", true);
    p.t.frames(1);
    EXPECT_EQ(p.state(), "sleep");
    p.t.frames(30);
    EXPECT_EQ(p.state(), "sleep") << "a bool holds its state for as long as it is set";
    p.anim->setBool("sleepbool", false);
    p.t.frames(1);
    EXPECT_EQ(p.state(), "idle");
    EXPECT_EQ(p.entered, (std::vector<std::string>{"idle", "sleep", "idle"}));
}

TEST(Animator, TriggerFiresOnceAndIsConsumed) {
    Pet p;
    p.anim->setTrigger("eat");
    p.anim->setTrigger("eat");  // set twice before it fires: still one
    p.t.frames(1);
    EXPECT_EQ(p.state(), "eat");
    EXPECT_FALSE(p.anim->triggerSet("eat"));
    p.t.frames(28);
    EXPECT_EQ(p.state(), "eat") << "29 frames in it";
    p.t.frames(1);
    EXPECT_EQ(p.state(), "idle") << "eat lasts half a second (30 frames) and goes on to idle";
    // Idle is the state that takes this trigger, so a second one left over would show up here as
    // another eat in the log.
    p.t.frames(60);
    EXPECT_EQ(p.entered, (std::vector<std::string>{"idle", "eat", "idle"}));
}

TEST(Animator, TriggerWaitsUntilAStateTakesIt) {
    Pet p;
    p.anim->setBool("sleepbool", true);
    p.t.frames(1);
    p.anim->setTrigger("eat");  // no transition out of sleep takes it
    p.t.frames(20);
    EXPECT_EQ(p.state(), "sleep");
    EXPECT_TRUE(p.anim->triggerSet("eat"));
    // The two steps take a frame each: the first leaves sleep for idle, and only the next lets
    // idle take the waiting trigger.
    p.anim->setBool("sleepbool", false);
    p.t.frames(1);
    EXPECT_EQ(p.state(), "idle");
    p.t.frames(1);
    EXPECT_EQ(p.state(), "eat");
    EXPECT_FALSE(p.anim->triggerSet("eat"));
}

TEST(Animator, ResetTriggerCancelsIt) {
    Pet p;
    p.anim->setTrigger("eat");
    p.anim->resetTrigger("eat");
    // Without the reset, idle would take the trigger on the first of these frames.
    p.t.frames(5);
    EXPECT_EQ(p.state(), "idle");
}

TEST(Animator, IntegerConditionFromAnyStateEntersOnce) {
    Pet p;
    p.anim->setInteger("level", 2);
    p.t.frames(2);
    EXPECT_EQ(p.state(), "idle");
    p.anim->setInteger("level", 3);
    // The condition stays true for all ten frames and its source is any state, excited included,
    // so the log would reveal repeated entries.
    p.t.frames(10);
    EXPECT_EQ(p.state(), "excited");
    EXPECT_EQ(p.entered, (std::vector<std::string>{"idle", "excited"})) << "not re-entered every frame";
}

TEST(Animator, PoseGetsTheScaledTimeInTheState) {
    testing::TestGame t;
    std::vector<float> times;
    t.load("s", [&](Scene& s) {
        auto& a = s.create("o").add<Animator>();
        a.addState({"bob", [&](float tm) { times.push_back(tm); }});
    });
    t.engine().time().timeScale = 0.5f;
    // Drops any pose calls made while loading, so the count below is exactly one per frame.
    times.clear();
    t.frames(60);
    ASSERT_EQ(times.size(), 60u);
    // At half speed each 1/60 s frame adds 1/120 s, and 60 samples have 59 gaps between them:
    // about 0.492 s. Taking the difference makes the starting time irrelevant.
    EXPECT_NEAR(times.back() - times.front(), 59 / 120.0f, 1e-4);
}

}  // namespace
}  // namespace pimbo
