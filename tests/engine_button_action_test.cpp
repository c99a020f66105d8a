// Buttons made from the call they make: the name automation presses them by is spelt from the
// type and the operation, the call reaches the object, and an argument is taken when it is made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui.h"
#include "engine/ui_builder.h"
#include "support/test_game.h"

namespace pimbo {
namespace tallies {
// Records what was called on it.
struct tally {
    std::vector<std::string> calls;
    void ping() { calls.push_back("ping"); }
    void pick(int n) { calls.push_back("pick " + std::to_string(n)); }
    void say(const std::string& s) { calls.push_back("say " + s); }
};
}  // namespace tallies

namespace {

using namespace engine;
using tallies::tally;

struct Made {
    const char* name;
    ButtonAction (*make)(tally& t);
    std::string action;
    std::string call;
};

class ActionOf : public ::testing::TestWithParam<Made> {};

TEST_P(ActionOf, IsNamedAfterItsCallAndMakesIt) {
    tally t;
    ButtonAction a = GetParam().make(t);
    EXPECT_EQ(a.name, GetParam().action);
    ASSERT_TRUE(a.call);
    a.call();
    EXPECT_EQ(t.calls, std::vector<std::string>{GetParam().call});
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ActionOf,
    ::testing::Values(
        Made{"plain", [](tally& target) { return PIMBO_ACTION(tally, target, ping); }, "tally.ping", "ping"},
        Made{"namespacesDropped", [](tally& target) { return PIMBO_ACTION(pimbo::tallies::tally, target, ping); }, "tally.ping",
             "ping"},
        Made{"throughAPointer",
             [](tally& target) {
                 tally* p = &target;
                 return PIMBO_ACTION(tally, *p, ping);
             },
             "tally.ping", "ping"},
        Made{"number", [](tally& target) { return PIMBO_ACTION(tally, target, pick, 3); }, "tally.pick(3)", "pick 3"},
        Made{"negativeNumber", [](tally& target) { return PIMBO_ACTION(tally, target, pick, -2); }, "tally.pick(-2)", "pick -2"},
        Made{"text", [](tally& target) { return PIMBO_ACTION(tally, target, say, std::string("left")); }, "tally.say(left)",
             "say left"},
        // A loop's counter is taken as it stands when the button is made, not when it is pressed.
        Made{"argumentTakenWhenMade",
             [](tally& target) {
                 int n = 4;
                 ButtonAction a = PIMBO_ACTION(tally, target, pick, n);
                 n = 9;
                 return a;
             },
             "tally.pick(4)", "pick 4"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(ButtonAction, TapOnTheButtonCallsItAndAutomationFindsItByName) {
    testing::TestGame t;
    tally counts;
    Button* made = nullptr;
    t.load("s", [&](Scene& s) {
        GameObject& ui = canvas(s, "ui");
        made = &PIMBO_BUTTON(uiAt(s, "pickButton", ui, {0.5f, 0.5f}, {0, 0}, {200, 200}), tally, counts, pick, 2);
    });
    EXPECT_EQ(made->action, "tally.pick(2)");
    t.press("pickButton");
    EXPECT_EQ(counts.calls, std::vector<std::string>{"pick 2"});
}

}  // namespace
}  // namespace pimbo
