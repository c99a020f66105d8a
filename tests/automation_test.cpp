// Automation scripts, run end to end through the real program: the demo scene's button pressed
// through the input path, labels and shown-checks printed, errors reported with their line number.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/automation.h"
#include "support/run_pimbo.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

struct ScriptRun {
    int status = -1;
    std::string out, err;
    std::vector<std::string> outLines() const { return testing::PimboRun{status, out, err}.lines(); }
};

// Runs `pimbo --headless --save-dir DIR --script FILE` on the script text.
ScriptRun runScript(const std::string& script) {
    testing::TempDir dir;
    const auto file = dir.path() / "test.pimbo";
    std::ofstream(file) << script;
    testing::PimboRun run = testing::runPimbo(file, dir.path() / "save", dir.path());
    return {run.status, run.out, run.err};
}

bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(Automation, PressingTheDemoButtonChangesItsLabel) {
    ScriptRun r = runScript(
        "scene demo\n"
        "text counterText\n"
        "press democontroller.changeLabel\n"
        "text counterText\n"
        "press democontroller.changeLabel\n"
        "text counterText\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto lines = r.outLines();
    std::vector<std::string> texts;
    for (const auto& l : lines)
        if (l.rfind("Press", 0) == 0) texts.push_back(l);
    EXPECT_EQ(texts, (std::vector<std::string>{"Press the button", "Pressed 1 time", "Pressed 2 times"}));
    EXPECT_TRUE(has(lines, "demo button pressed")) << "the game's log line on standard output";
    EXPECT_EQ(r.err, "");
}

TEST(Automation, ShownTapAndDragGoThroughTheFingersPath) {
    ScriptRun r = runScript(
        "scene demo\n"
        "shown pressButton\n"
        "shown loadingPanel    # its canvas is hidden\n"
        "tap pressButton\n"
        "text counterText\n"
        "drag pressButton onto nextButton   # let go off the button: no click\n"
        "text counterText\n"
        "shown loadingPanel\n"
        "drag pressButton 270 700           # let go on its own centre: a click\n"
        "text counterText\n"
        "tapat 270 700\n"
        "text counterText\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> printed;
    for (const auto& l : r.outLines())
        if (l == "true" || l == "false" || l.rfind("Press", 0) == 0) printed.push_back(l);
    EXPECT_EQ(printed, (std::vector<std::string>{"true", "false", "Pressed 1 time", "Pressed 1 time", "false",
                                                 "Pressed 2 times", "Pressed 3 times"}));
}

TEST(Automation, BadCommandStopsWithItsLineNumberAndAFailingStatus) {
    ScriptRun r = runScript(
        "scene demo\n"
        "# a comment\n"
        "\n"
        "text counterText\n"
        "jump high\n"
        "text counterText\n");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("line 5"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("jump"), std::string::npos) << r.err;
    auto lines = r.outLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Press the button"), 1) << "what ran before is kept, nothing after";
}

struct BadLine {
    std::string name, line, mentions;
};

class ScriptErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptErrors, AreReportedOnStandardErrorWithTheLine) {
    ScriptRun r = runScript("scene demo\nwait 0.1\n" + GetParam().line + "\n");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(GetParam().mentions), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptErrors,
    ::testing::Values(BadLine{"unknownButton", "press democontroller.fly", "democontroller.fly"},
                      BadLine{"hiddenObject", "tap loadingPanel", "loadingPanel"},
                      BadLine{"missingObject", "text nothingHere", "nothingHere"},
                      BadLine{"notALabel", "text apple", "apple"},
                      BadLine{"unknownScene", "scene nowhere", "nowhere"},
                      BadLine{"badNumber", "wait soon", "wait"},
                      BadLine{"badClock", "clock 2024-01-01 10:00", "clock"}),
    [](const auto& i) { return i.param.name; });

TEST(Automation, QuitEndsTheScriptThere) {
    ScriptRun r = runScript("scene demo\nquit\njump high\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

struct Split {
    std::string line;
    std::vector<std::string> words;
};

class SplitLine : public ::testing::TestWithParam<Split> {};

TEST_P(SplitLine, GivesTheWords) { EXPECT_EQ(app::splitScriptLine(GetParam().line), GetParam().words); }

using W = std::vector<std::string>;
INSTANTIATE_TEST_SUITE_P(Lines, SplitLine,
                         ::testing::Values(Split{"press homescript.sleepButton", W{"press", "homescript.sleepButton"}},
                                           Split{"   tap\t  stChest   ", W{"tap", "stChest"}},
                                           Split{"press foodshowroom.OnClickFood(3)", W{"press", "foodshowroom.OnClickFood(3)"}},
                                           Split{"wait 1.5 # then look", W{"wait", "1.5"}},
                                           Split{"# only a comment", W{}}, Split{"", W{}}, Split{"   \r", W{}},
                                           Split{"text \"two words\" x", W{"text", "two words", "x"}},
                                           Split{"say \"a # b\"", W{"say", "a # b"}},
                                           Split{"say \"\"", W{"say", ""}},
                                           Split{"clock 05-03-2024 12:00:00\r", W{"clock", "05-03-2024", "12:00:00"}},
                                           Split{"drag soap onto pimborig", W{"drag", "soap", "onto", "pimborig"}}));

}  // namespace
}  // namespace pimbo
