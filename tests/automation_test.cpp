// Automation scripts, run end to end through the real program: the demo scene's button pressed
// through the input path, labels and shown-checks printed, errors reported with their line number.
// The commands that read the live scene (list, pos, tint, count) also run in process on a small
// scene that makes and removes objects as it plays.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/automation.h"
#include "app/options.h"
#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "engine/ui_builder.h"
#include "scenes/scenes.h"
#include "support/run_pimbo.h"
#include "support/table_cases.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

// Status starts at -1, so a default-built value cannot pass for a successful run. outLines builds
// a temporary PimboRun only to borrow its line splitting, so output is cut into lines the same way
// as in the command-line tests below.
struct ScriptRun {
    int status = -1;
    std::string out, err;
    std::vector<std::string> outLines() const { return testing::PimboRun{status, out, err}.lines(); }
};

// Runs `pimbo --headless --save-dir DIR --script FILE` on the script text.
ScriptRun runScript(const std::string& script) {
    // The script and the save folder both live in this scratch folder, so no run sees the saves of
    // another. The status and both outputs are handed back as plain values, and callers need none
    // of the files afterwards.
    testing::TempDir dir;
    const auto file = dir.path() / "test.pimbo";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the program is started on it.
    std::ofstream(file) << script;
    testing::PimboRun run = testing::runPimbo(file, dir.path() / "save", dir.path());
    return {run.status, run.out, run.err};
}

// Compares whole lines, not parts of them, so the two-space indent that "list" puts before an
// object is part of what callers must pass.
bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The label is read before, between and after two presses, which gives three readings in a fixed
// order; the closing "list" reads it once more by another route.
TEST(Automation, PressingTheDemoButtonChangesItsLabel) {
    ScriptRun r = runScript(
        "scene demo\n"
        "text counterText\n"
        "press democontroller.changeLabel\n"
        "text counterText\n"
        "press democontroller.changeLabel\n"
        "text counterText\n"
        "list\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto lines = r.outLines();
    EXPECT_TRUE(has(lines, "  counterText  \"Pressed 2 times\"")) << "list shows the label as it reads now";
    std::vector<std::string> texts;
    // Keeps lines that begin with "Press". The "list" line for counterText starts with two spaces
    // and the log line starts with "demo", so neither slips in among the three readings.
    for (const auto& l : lines)
        if (l.rfind("Press", 0) == 0) texts.push_back(l);
    EXPECT_EQ(texts, (std::vector<std::string>{"Press the button", "Pressed 1 time", "Pressed 2 times"}));
    EXPECT_TRUE(has(lines, "demo button pressed")) << "the game's log line on standard output";
    EXPECT_EQ(r.err, "");
}

// Each step that should or should not click is followed by a reading of the counter. The count
// goes to 1 on the tap, stays 1 when the drag ends on nextButton, then becomes 2 and 3 for the
// drag that ends on the button itself and the tap by coordinates.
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
    // Narrows the output to the answers of "shown" and "text", so other log lines cannot shift the
    // comparison. The second "false" tells that loadingPanel is still hidden after the drag onto
    // nextButton.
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

// The name becomes part of the test's name, where googletest takes only letters, digits and
// underscores; that is why these are single words. The field "mentions" is a piece of text the
// error must contain, not the full message.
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
                      BadLine{"badClock", "clock 2024-01-01 10:00", "clock"},
                      BadLine{"posOfNothing", "pos nothingHere", "nothingHere"},
                      BadLine{"whereOfNothing", "where nothingHere", "nothingHere"},
                      BadLine{"tintOfALabel", "tint counterText", "counterText"}),
    [](const auto& i) { return i.param.name; });

// A scene that plays: a button makes a coin and counts them on a label, another takes the newest
// away, a third hides the oldest; a ball sits in a moved holder; a tinted panel; a radio kept
// across scene loads.
class LiveScene : public ::testing::Test {
protected:
    void SetUp() override {
        t.engine().registerScene("lab", [this](engine::Scene& s) {
            using namespace engine;
            auto& ui = canvas(s, "ui");
            uiAt(s, "panel", ui, {0.5f, 0.5f}, {120, -340.5f}, {200, 100})
                .add<Image>(nullptr, Color::rgb8(0x12, 0x34, 0xAB, 0x80));
            Text* status = &label(uiAt(s, "status", ui, {0.5f, 1}, {0, -100}, {600, 80}), "no coins", 40);
            button(uiAt(s, "spawnButton", ui, {0.2f, 0}, {0, 150}, {200, 120}), "lab.spawn", [this, &s, status] {
                auto& coin = s.create("coin");
                coin.transform.position = {0.5f * static_cast<float>(coins.size() + 1), 1, 0};
                coin.add<SpriteRenderer>();
                coins.push_back(&coin);
                status->text = "coins: " + std::to_string(coins.size());
            });
            button(uiAt(s, "takeButton", ui, {0.5f, 0}, {0, 150}, {200, 120}), "lab.take", [this, &s] {
                s.destroy(*coins.back());
                coins.pop_back();
            });
            button(uiAt(s, "hideButton", ui, {0.8f, 0}, {0, 150}, {200, 120}), "lab.hide",
                   [this] { coins.front()->setActive(false); });
            auto& holder = s.create("holder");
            holder.transform.position = {-1, 0.5f, 0};
            auto& ball = s.create("ball", &holder);
            ball.transform.position = {2.5f, -2.75f, 0};
            ball.add<SpriteRenderer>().color = Color::rgb8(0xFF, 0x80, 0x00);
            s.engine().keepAcrossScenes(s.create("radio"));
        });
        // Buttons out of a finger's reach: one far below the screen, and one of two wired alike.
        t.engine().registerScene("reach", [](engine::Scene& s) {
            using namespace engine;
            auto& ui = canvas(s, "ui");
            button(uiAt(s, "awayButton", ui, {0.5f, 0.5f}, {0, 3000}, {200, 120}), "reach.away", [] {});
            auto mark = [&s] { s.create("mark"); };
            button(uiAt(s, "offTwin", ui, {0.5f, 0.5f}, {-2000, 0}, {200, 120}), "reach.twin", mark);
            button(uiAt(s, "onTwin", ui, {0.5f, 0.5f}, {0, 0}, {200, 120}), "reach.twin", mark);
        });
    }
    // Runs a script on the lab scene; what it prints and its errors land in `out` and `err`.
    int script(const std::string& text) {
        app::ScriptRunner runner(t.engine(), t.clock, out, err);
        return runner.run(text, "lab");
    }
    std::vector<std::string> outLines() const { return testing::PimboRun{0, out.str(), ""}.lines(); }

    testing::TestGame t;
    // Pointers that do not own, oldest coin first: hide uses the front and take uses the back. An
    // entry must leave the list when its object is destroyed.
    std::vector<engine::GameObject*> coins;
    std::ostringstream out, err;
};

using Lines = std::vector<std::string>;

// Lists once untouched and once after two spawns and a take. Presses print nothing, so the output
// is exactly the two listings one after the other.
TEST_F(LiveScene, ListShowsTheSceneAsItIsNowWithTheKeptObjectsApart) {
    ASSERT_EQ(script("list\npress lab.spawn\npress lab.spawn\npress lab.take\nlist\n"), 0) << err.str();
    const Lines before{"scene lab",
                       "  ui",
                       "  panel",
                       "  status  \"no coins\"",
                       "  spawnButton  [lab.spawn]",
                       "  takeButton  [lab.take]",
                       "  hideButton  [lab.hide]",
                       "  holder",
                       "  ball",
                       "kept",
                       "  radio"};
    // The second listing is derived from the first to show only what differs: index 3 is the
    // status label, and index 9 is the "kept" line, so the surviving coin goes in after the ball
    // and before "kept".
    Lines after = before;
    after[3] = "  status  \"coins: 2\"";        // the label as it reads now
    after.insert(after.begin() + 9, "  coin");  // one coin made since; the other one made and taken away
    Lines expected = before;
    expected.insert(expected.end(), after.begin(), after.end());
    EXPECT_EQ(outLines(), expected);
}

// One script and the exact lines it must print; a script with several reading commands has one
// entry in "printed" for each of them.
struct ReadCase {
    const char* what;
    std::string script;
    std::vector<std::string> printed;
};
using testing::PrintTo;

// LiveScene is already a googletest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class LiveSceneReads : public LiveScene, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(LiveSceneReads, PrintOneLineEach) {
    ASSERT_EQ(script(GetParam().script), 0) << err.str();
    EXPECT_EQ(outLines(), GetParam().printed);
    EXPECT_EQ(err.str(), "");
}

const ReadCase readCases[] = {
    {"pos of a world object is where its parents put it", "pos ball", Lines{"1.5 -2.25"}},
    {"pos of a UI element is its anchored position", "pos panel", Lines{"120 -340.5"}},
    {"pos of an object made at run time", "press lab.spawn\npos coin", Lines{"0.5 1"}},
    {"tint of an image", "tint panel", Lines{"1234AB80"}},
    {"tint of a sprite", "tint ball", Lines{"FF8000FF"}},
    {"tint of the invisible hit area of a button", "tint spawnButton", Lines{"00000000"}},
    {"count follows objects made, taken away and hidden",
     "count coin\npress lab.spawn\ncount coin\npress lab.spawn\npress lab.spawn\ncount coin\npress lab.take\n"
     "count coin\npress lab.hide\ncount coin",
     Lines{"0", "1", "3", "2", "1"}},
    {"count of a name nothing has is zero", "count dragon", Lines{"0"}},
    {"press takes the button on the screen where two are wired alike", "scene reach\npress reach.twin\ncount mark",
     Lines{"1"}},
    // 96 screen pixels a world unit, the camera's middle at (270, 480), y down.
    {"where a world object is touched: the middle of its picture on the screen", "where ball", Lines{"414 696"}},
    {"count sees the kept objects", "count radio", Lines{"1"}},
};
INSTANTIATE_TEST_SUITE_P(Commands, LiveSceneReads, ::testing::ValuesIn(readCases), testing::caseName<ReadCase>);

struct ErrorCase {
    const char* what;
    std::string lines, error;
    int failingLine = 2;
};

class LiveSceneErrors : public LiveScene, public ::testing::WithParamInterface<ErrorCase> {};

// The same harmless command stands before and after the case. One "true" in the output means the
// first ran and the last did not. The error text is compared whole, so changing a message means
// changing its case.
TEST_P(LiveSceneErrors, StopTheScriptWithStatusOne) {
    EXPECT_EQ(script("shown ball\n" + GetParam().lines + "\nshown ball\n"), 1);
    EXPECT_EQ(err.str(), "script line " + std::to_string(GetParam().failingLine) + ": " + GetParam().error + "\n");
    EXPECT_EQ(outLines(), Lines{"true"}) << "nothing runs after the failing line";
}

const ErrorCase errorCases[] = {
    {"pos of an unknown name", "pos ghost", "no object named ghost"},
    {"tint of an unknown name", "tint ghost", "no object named ghost"},
    {"tint of an object without a picture", "tint status", "status has no picture"},
    {"pos of an object taken away", "press lab.spawn\npress lab.take\npos coin", "no object named coin", 4},
    {"pos without a name", "pos", "pos needs an object name"},
    {"tint with two names", "tint ball panel", "tint needs an object name"},
    {"count without a name", "count", "count needs an object name"},
    // Numbers past what a script can mean are refused, not wrapped or cut.
    {"frames past a day", "frames 3e9", "frames needs a whole number from 0 to 5184000"},
    {"a fraction of a frame", "frames 2.5", "frames needs a whole number from 0 to 5184000"},
    {"wait past a day", "wait 4e7", "wait needs seconds from 0 to 86400"},
    {"tilt past the device's reach", "tilt 5", "tilt needs a number from -1 to 1"},
    // A finger presses only what is on the screen.
    {"press a button off the screen", "scene reach\npress reach.away",
     "the button wired to reach.away is off the screen: its middle is at 270 -1020, outside 0 0 to 540 960", 3},
};
INSTANTIATE_TEST_SUITE_P(Commands, LiveSceneErrors, ::testing::ValuesIn(errorCases), testing::caseName<ErrorCase>);

// The line after "quit" is not a valid command and would make the run fail if it were reached, so
// status 0 alone proves that the script ended early.
TEST(Automation, QuitEndsTheScriptThere) {
    ScriptRun r = runScript("scene demo\nquit\njump high\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

// ---- The command line ----

// Runs the program with `args`, where "{dir}" stands for a scratch folder that holds a few files:
// "script.pimbo", "notjson.json", "unknownfield.json" and "wrongkind.json".
struct CommandLine {
    testing::TempDir dir;
    // Each JSON file is wrong at a different stage: the first does not parse, the second parses
    // but names a field that does not exist, and the third names a real field but gives it a
    // string in place of a number.
    CommandLine() {
        std::ofstream(dir.path() / "script.pimbo") << "scene demo\n";
        std::ofstream(dir.path() / "notjson.json") << "{homescript: 5";
        std::ofstream(dir.path() / "unknownfield.json") << R"({"homescript": {"howMinutesPerHunger": 5}})";
        std::ofstream(dir.path() / "wrongkind.json") << R"({"homescript": {"howMinutesPer1Hunger": "ten"}})";
    }
    // Takes the arguments by value because it rewrites them in place before starting the program.
    testing::PimboRun run(std::vector<std::string> args) {
        // Repeats until no placeholder is left, so an argument may hold more than one; 5 is the
        // length of "{dir}". The folder's own path must not contain that text, or the loop would
        // not end.
        for (auto& a : args)
            for (size_t at; (at = a.find("{dir}")) != std::string::npos;) a.replace(at, 5, dir.path().string());
        // Succeeds when the folder is already there, which lets one CommandLine run the program
        // more than once, as the first good-arguments test does.
        std::filesystem::create_directories(dir.path() / "scratch");
        return testing::runPimboWith(args, dir.path() / "scratch");
    }
};

// With listsScenes set, the message must also name the known scenes, as it should when the fault
// lies in the scene argument.
struct BadArgs {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> mentions;  // what is wrong, and what would be accepted
    bool listsScenes = false;
};
using testing::PrintTo;

class BadCommandLine : public ::testing::TestWithParam<BadArgs> {};

// Bad arguments end with status 2, apart from the status 1 of a failing script, and before
// anything is printed on standard output or drawn.
TEST_P(BadCommandLine, GetsOneLineNamingTheFaultAndStatusTwo) {
    const auto& c = GetParam();
    CommandLine cl;
    testing::PimboRun r = cl.run(c.args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, "") << "nothing ran";
    // Stops the test here on empty output, because back() further down is undefined on an empty
    // string.
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.rfind("pimbo: ", 0), 0u) << r.err;
    // One line break in total, and the next check finds it at the very end, so the message is a
    // single full line. This is what the scene name "two\nlines" tries to upset; it must come out
    // as "two lines".
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
    EXPECT_EQ(r.err.back(), '\n');
    for (const auto& m : c.mentions) EXPECT_NE(r.err.find(m), std::string::npos) << m << " in: " << r.err;
    if (c.listsScenes) {
        // Asks the program's own scene list for the names, so a scene added later is checked
        // without touching this test.
        for (const auto& scene : scenes::sceneNames()) EXPECT_NE(r.err.find(scene), std::string::npos) << scene;
    }
    EXPECT_FALSE(std::filesystem::exists(cl.dir.path() / "shot.png")) << "no picture written";
}

using A = std::vector<std::string>;
const std::string kShot = "{dir}/shot.png";
INSTANTIATE_TEST_SUITE_P(
    Args, BadCommandLine,
    ::testing::Values(
        BadArgs{"unknown scene", A{"--screenshot", kShot, "--scene", "nowhere"}, A{"\"nowhere\""}, true},
        BadArgs{"headless with nothing to do", A{"--headless"}, A{"--headless needs something to do", "--script"}},
        BadArgs{"scene name with a line break", A{"--screenshot", kShot, "--scene", "two\nlines"}, A{"two lines"}, true},
        BadArgs{"scene name missing", A{"--screenshot", kShot, "--scene"}, A{"--scene needs"}, true},
        BadArgs{"unknown option", A{"--screenshot", kShot, "--sceen", "demo"}, A{"\"--sceen\"", "--scene", "--frames", "--help"}},
        BadArgs{"stray word", A{"shot.png"}, A{"\"shot.png\"", "--screenshot"}},
        BadArgs{"single dash option", A{"-screenshot", kShot}, A{"\"-screenshot\"", "--screenshot"}},
        BadArgs{"seed missing", A{"--screenshot", kShot, "--seed"}, A{"--seed", "0 to 18446744073709551615"}},
        BadArgs{"negative seed", A{"--seed", "-1", "--screenshot", kShot}, A{"--seed", "\"-1\"", "0 to 18446744073709551615"}},
        BadArgs{"seed in exponent form", A{"--seed", "1e3", "--screenshot", kShot}, A{"\"1e3\""}},
        BadArgs{"seed past 64 bits", A{"--seed", "18446744073709551616", "--screenshot", kShot}, A{"\"18446744073709551616\""}},
        BadArgs{"seed with a space", A{"--seed", " 7", "--screenshot", kShot}, A{"\" 7\""}},
        BadArgs{"no frames", A{"--screenshot", kShot, "--frames", "0"}, A{"--frames", "\"0\"", "1 to 2147483647"}},
        BadArgs{"frames not a number", A{"--screenshot", kShot, "--frames", "ten"}, A{"--frames", "\"ten\""}},
        BadArgs{"frames past an int", A{"--screenshot", kShot, "--frames", "2147483648"}, A{"\"2147483648\""}},
        BadArgs{"an option where a file goes", A{"--screenshot", "--scene", "demo"}, A{"--screenshot needs a PNG file"}},
        BadArgs{"empty file name", A{"--screenshot", ""}, A{"--screenshot needs a PNG file, not \"\""}},
        BadArgs{"picture into a missing folder", A{"--screenshot", "{dir}/none/shot.png"}, A{"--screenshot", "none"}},
        BadArgs{"picture onto a folder", A{"--contact-sheet", "{dir}"}, A{"--contact-sheet", "it is a folder"}},
        BadArgs{"script missing", A{"--headless", "--script", "{dir}/nothing.pimbo"}, A{"nothing.pimbo", "No such file"}},
        BadArgs{"script is a folder", A{"--script", "{dir}"}, A{"--script", "it is a folder"}},
        BadArgs{"tuning missing", A{"--tuning", "{dir}/none.json", "--screenshot", kShot}, A{"none.json", "No such file"}},
        BadArgs{"tuning not JSON", A{"--tuning", "{dir}/notjson.json", "--screenshot", kShot}, A{"notjson.json", "JSON"}},
        BadArgs{"tuning unknown field", A{"--tuning", "{dir}/unknownfield.json", "--screenshot", kShot},
                A{"\"howMinutesPerHunger\"", "howMinutesPer1Hunger", "howMinutesPer1Energy"}},
        BadArgs{"tuning wrong kind", A{"--tuning", "{dir}/wrongkind.json", "--screenshot", kShot},
                A{"homescript.howMinutesPer1Hunger must be a number", "\"ten\""}},
        BadArgs{"a flag given a value", A{"--headless=yes", "--screenshot", kShot}, A{"--headless takes no value", "\"yes\""}},
        BadArgs{"a joined empty file name", A{"--screenshot="}, A{"--screenshot needs a PNG file, not \"\""}},
        BadArgs{"a joined seed that is no number", A{"--seed=x", "--screenshot", kShot}, A{"--seed", "\"x\""}},
        BadArgs{"a joined unknown option", A{"--sceen=demo", "--screenshot", kShot}, A{"\"--sceen=demo\"", "--scene"}},
        BadArgs{"a joined option where a value goes", A{"--screenshot", "--scene=demo"}, A{"--screenshot needs a PNG file"}},
        BadArgs{"two things at once", A{"--script", "{dir}/script.pimbo", "--screenshot", kShot},
                A{"--script and --screenshot", "--contact-sheet", "--list-objects"}}),
    testing::caseName<BadArgs>);

// The counterpart to the bad cases: the largest seed that the error text allows is accepted here,
// so the limit is inclusive. The second run reuses the save folder the first was given.
TEST(GoodCommandLine, WritesItsPictureAndRunsItsScript) {
    CommandLine cl;
    testing::PimboRun r = cl.run({"--save-dir", "{dir}/save", "--screenshot", "{dir}/shot.png", "--scene", "demo",
                                  "--frames", "2", "--seed", "18446744073709551615"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(cl.dir.path() / "shot.png"));
    r = cl.run({"--headless", "--save-dir", "{dir}/save", "--script", "{dir}/script.pimbo"});
    EXPECT_EQ(r.status, 0) << r.err;
}

// Unlike a value of the wrong kind, which stops the program with status 2, a number outside its
// range lets the run go on and finish with status 0.
TEST(GoodCommandLine, ATuningValueOutOfItsRangeRunsOnItsDefaultWithOneLine) {
    CommandLine cl;
    // Zero is the edge itself: the range is above 0, so 0 is refused and the default of 1.0 is
    // used.
    std::ofstream(cl.dir.path() / "zero.json") << R"({"game1": {"spawntime": 0}})";
    std::ofstream(cl.dir.path() / "game1.pimbo") << "scene game1\nframes 2\ntapat 270 620\nwait 2\n";
    testing::PimboRun r = cl.run({"--headless", "--save-dir", "{dir}/save", "--tuning", "{dir}/zero.json", "--script",
                                  "{dir}/game1.pimbo"});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto lines = r.lines();
    // Counts whole lines, so a reworded message fails, and so does one that is repeated while the
    // scene plays.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "tuning: game1.spawntime 0 is outside its range (above 0, at most 60); the default 1.0 is kept"),
              1)
        << r.out;
}

// Every option that takes a value reads it alike from the next word and after an "=".
std::string summary(const app::Options& o) {
    auto opt = [](const auto& v) {
        std::ostringstream s;
        if (v) s << *v;
        else s << "-";
        return s.str();
    };
    return "headless " + std::to_string(o.headless) + " saveDir " + opt(o.saveDir) + " tuning " + opt(o.tuningFile) +
           " script " + opt(o.scriptFile) + " shot " + opt(o.screenshotFile) + " sheet " + opt(o.contactSheetFile) +
           " sounds " + opt(o.renderSoundsDir) + " scene " + opt(o.scene) + " seed " + opt(o.seed) + " frames " +
           std::to_string(o.frames);
}

struct Spelling {
    const char* what;
    std::vector<std::string> spaced, joined;
};

class OptionSpellings : public ::testing::TestWithParam<Spelling> {};

TEST_P(OptionSpellings, MeanTheSame) {
    std::string spacedError, joinedError;
    const auto spaced = app::parseOptions(GetParam().spaced, scenes::sceneNames(), spacedError);
    const auto joined = app::parseOptions(GetParam().joined, scenes::sceneNames(), joinedError);
    ASSERT_TRUE(spaced) << spacedError;
    ASSERT_TRUE(joined) << joinedError;
    EXPECT_EQ(summary(*joined), summary(*spaced));
}

INSTANTIATE_TEST_SUITE_P(
    Options, OptionSpellings,
    ::testing::Values(
        Spelling{"saveDir", A{"--save-dir", "/tmp/s"}, A{"--save-dir=/tmp/s"}},
        Spelling{"seed", A{"--seed", "18446744073709551615", "--headless", "--script", "a"},
                 A{"--seed=18446744073709551615", "--headless", "--script=a"}},
        Spelling{"screenshot", A{"--screenshot", "a.png", "--scene", "demo", "--frames", "3"},
                 A{"--screenshot=a.png", "--scene=demo", "--frames=3"}},
        Spelling{"tuning", A{"--tuning", "t.json", "--contact-sheet", "c.png"}, A{"--tuning=t.json", "--contact-sheet=c.png"}},
        Spelling{"renderSounds", A{"--render-sounds", "out"}, A{"--render-sounds=out"}},
        // Only the first "=" splits: the rest is the value's own.
        Spelling{"valueWithAnEquals", A{"--save-dir", "a=b"}, A{"--save-dir=a=b"}}),
    [](const auto& i) { return std::string(i.param.what); });

struct Split {
    std::string line;
    std::vector<std::string> words;
};

class SplitLine : public ::testing::TestWithParam<Split> {};

// Calls the splitter directly, with no program or scene, so a failure here points at the splitting
// alone.
TEST_P(SplitLine, GivesTheWords) { EXPECT_EQ(app::splitScriptLine(GetParam().line), GetParam().words); }

using W = std::vector<std::string>;
// Spaces, tabs and a trailing carriage return separate words and are dropped. A # starts a comment
// except inside quotes, and a pair of empty quotes still yields a word, so "say" with them gives
// two words, not one.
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
