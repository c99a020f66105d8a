// The game stopped from outside: Ctrl+C, SIGTERM or SIGHUP close it as its window's close does (a food
// held out of the fridge goes back), and a lost display ends it with status 1, saves intact.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/save_folder.h"
#include "support/run_pimbo.h"
#include "support/temp_dir.h"

namespace pimbo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Starts a program with its output in `out`; returns its process id.
pid_t spawn(const std::vector<std::string>& argv, const fs::path& out, const std::vector<std::string>& env = {}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < until) {
        if (condition()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

// The exit status, or -1 when it did not end by itself within the patience (it is then killed).
int exitStatus(pid_t pid, std::chrono::milliseconds patience) {
    int status = 0;
    const bool ended = waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, patience);
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int apples(const fs::path& save) {
    const auto doc = nlohmann::json::parse(testing::slurp(save / "foodcount.json"), nullptr, false);
    return doc.is_object() ? doc.value("applecount", -1) : -1;
}

// Into the kitchen, an apple out of the fridge and held there, then a long wait: the script for a
// game to be stopped with a food in the hand.
void writeHoldScript(const fs::path& script) {
    std::ofstream(script) << "scene homescene\nwait 0.5\npress changerooms.OnClickRightButton\nwait 0.4\n"
                             "press changerooms.OnClickRightButton\nwait 0.5\npress foodshowroom.OnClickFood(0)\n"
                             "wait 86400\n";
}

class StopSignal : public ::testing::TestWithParam<int> {};

TEST_P(StopSignal, ClosesTheGameWithItsQuitStep) {
    testing::TempDir tmp;
    const fs::path script = tmp.path() / "hold.pimbo", save = tmp.path() / "save", out = tmp.path() / "out.txt";
    writeHoldScript(script);
    const pid_t game = spawn({PIMBO_BINARY, "--headless", "--save-dir", save.string(), "--script", script.string()}, out);
    // The apple is out of the fridge, in the hand, once the count on disk drops.
    ASSERT_TRUE(waitFor([&] { return fs::exists(save / "foodcount.json") && apples(save) == 1; }, 20s))
        << testing::slurp(out);
    std::this_thread::sleep_for(200ms);
    ::kill(game, GetParam());
    if (GetParam() != SIGKILL) {
        EXPECT_EQ(exitStatus(game, 20s), 0) << testing::slurp(out);
        EXPECT_EQ(apples(save), 2) << "the held apple went back to the fridge";
        return;
    }
    // No quit step can run (a kill, a power cut): the next start puts the apple back.
    EXPECT_EQ(exitStatus(game, 20s), 128 + SIGKILL);
    EXPECT_EQ(apples(save), 1);
    const fs::path again = tmp.path() / "again.pimbo";
    std::ofstream(again) << "scene homescene\nwait 0.2\n";
    const pid_t next = spawn({PIMBO_BINARY, "--headless", "--save-dir", save.string(), "--script", again.string()}, out);
    EXPECT_EQ(exitStatus(next, 20s), 0) << testing::slurp(out);
    EXPECT_EQ(apples(save), 2) << testing::slurp(out);
    EXPECT_NE(testing::slurp(out).find("put back in the fridge: 1 food left out when the game stopped"),
              std::string::npos)
        << testing::slurp(out);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGKILL),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return i.param == SIGINT    ? "SIGINT"
                                    : i.param == SIGTERM ? "SIGTERM"
                                    : i.param == SIGHUP  ? "SIGHUP"
                                                         : "SIGKILL";
                         });

// An impatient stop: a second SIGTERM right behind the first may end the game at once, but only
// once its quit step has given the held food back.
TEST(StopSignal, ASecondSignalRightAfterTheFirstStillGivesTheFoodBack) {
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        testing::TempDir tmp;
        const fs::path script = tmp.path() / "hold.pimbo", save = tmp.path() / "save", out = tmp.path() / "out.txt";
        writeHoldScript(script);
        const pid_t game =
            spawn({PIMBO_BINARY, "--headless", "--save-dir", save.string(), "--script", script.string()}, out);
        ASSERT_TRUE(waitFor([&] { return fs::exists(save / "foodcount.json") && apples(save) == 1; }, 20s))
            << testing::slurp(out);
        std::this_thread::sleep_for(100ms);
        ::kill(game, SIGTERM);
        std::this_thread::sleep_for(std::chrono::microseconds(200 * round));
        ::kill(game, SIGTERM);
        EXPECT_NE(exitStatus(game, 20s), -1) << testing::slurp(out);
        EXPECT_EQ(apples(save), 2) << "the held apple went back to the fridge";
    }
}

// A script that stops on an error closes the game as its end would: the apple it held goes back.
TEST(ScriptError, RunsTheQuitStep) {
    testing::TempDir tmp;
    const fs::path script = tmp.path() / "hold.pimbo", save = tmp.path() / "save", out = tmp.path() / "out.txt";
    std::ofstream(script) << "scene homescene\nwait 0.5\npress changerooms.OnClickRightButton\nwait 0.4\n"
                             "press changerooms.OnClickRightButton\nwait 0.5\npress foodshowroom.OnClickFood(0)\n"
                             "frames 2\nnosuchcommand\n";
    const pid_t game = spawn({PIMBO_BINARY, "--headless", "--save-dir", save.string(), "--script", script.string()}, out);
    EXPECT_EQ(exitStatus(game, 30s), 1) << testing::slurp(out);
    EXPECT_NE(testing::slurp(out).find("script line 9"), std::string::npos) << testing::slurp(out);
    EXPECT_EQ(apples(save), 2) << "the held apple went back to the fridge";
}

// An X server of its own, its output in `log`: its process, and in `display` the number it picked
// (empty when it did not start). Room for the whole 540x960 window, which opens at 130,20 with no
// window manager.
pid_t startXvfb(const fs::path& log, std::string& display) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    const pid_t x = ::fork();
    if (x == 0) {
        ::close(pipeFds[0]);
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        // Xvfb writes the display number it picked to the descriptor given.
        const std::string displayFd = std::to_string(pipeFds[1]);
        ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", displayFd.c_str(), "-nolisten", "tcp", "-screen", "0",
                "800x1000x24", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    display.clear();
    char c;
    while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') display += c;
    ::close(pipeFds[0]);
    return x;
}

TEST(LostDisplay, EndsWithStatus1AndTheSavesStayWhole) {
    if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    testing::TempDir tmp;
    const fs::path save = tmp.path() / "save", xlog = tmp.path() / "x.txt", out = tmp.path() / "out.txt";
    std::string display;
    const pid_t x = startXvfb(xlog, display);
    ASSERT_FALSE(display.empty()) << testing::slurp(xlog);

    const pid_t game = spawn({PIMBO_BINARY, "--save-dir", save.string()}, out,
                             {"DISPLAY=:" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(waitFor([&] { return fs::exists(save / "customizationlist.json"); }, 20s)) << testing::slurp(out);
    std::this_thread::sleep_for(500ms);
    ::kill(x, SIGKILL);
    ::waitpid(x, nullptr, 0);
    EXPECT_EQ(exitStatus(game, 20s), 1) << testing::slurp(out);
    for (const char* file : {"infos.json", "foodcount.json", "highscores.json", "buyeditems.json",
                             "customizationlist.json"})
        EXPECT_TRUE(nlohmann::json::accept(testing::slurp(save / file))) << file;
}

// The game in a window, an apple taken out of the fridge with a click, and then the window gone
// from under it: its X server stopped, or its client killed from outside (as `xkill` does). Xlib
// ends the game with status 1 either way; the apple still goes back to the fridge first.
class GoneWindow : public ::testing::TestWithParam<bool> {};

TEST_P(GoneWindow, GivesTheHeldFoodBack) {
    const bool killTheServer = GetParam();
    if (!fs::exists("/usr/bin/Xvfb") || !fs::exists("/usr/bin/xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    testing::TempDir tmp;
    const fs::path save = tmp.path() / "save", xlog = tmp.path() / "x.txt", out = tmp.path() / "out.txt";
    std::string display;
    const pid_t x = startXvfb(xlog, display);
    ASSERT_FALSE(display.empty()) << testing::slurp(xlog);
    const std::string env = "DISPLAY=:" + display;

    const pid_t game = spawn({PIMBO_BINARY, "--save-dir", save.string()}, out,
                             {env, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(waitFor([&] { return fs::exists(save / "customizationlist.json"); }, 20s)) << testing::slurp(out);
    std::this_thread::sleep_for(1s);
    // Two rooms to the right (the arrow's middle is at 492,460 on the game's screen), then the
    // apple (270,795) taken off the fridge's shelf: it is out, in the hand, until it is fed or closed.
    auto xdotool = [&](const std::string& words) {
        return std::system((env + " xdotool " + words + " >/dev/null 2>&1").c_str());
    };
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(xdotool("mousemove 622 480 click 1"), 0);
        std::this_thread::sleep_for(800ms);
    }
    ASSERT_EQ(xdotool("mousemove 400 815 click 1"), 0);
    ASSERT_TRUE(waitFor([&] { return apples(save) == 1; }, 10s)) << "the apple is out of the fridge\n"
                                                                 << testing::slurp(out);
    std::this_thread::sleep_for(300ms);
    if (killTheServer) {
        ::kill(x, SIGKILL);
    } else {
        ASSERT_EQ(xdotool("search --class pimbo windowkill"), 0);
    }
    EXPECT_EQ(exitStatus(game, 20s), 1) << testing::slurp(out);
    EXPECT_EQ(apples(save), 2) << "the held apple went back to the fridge";
    ::kill(x, SIGKILL);
    ::waitpid(x, nullptr, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, GoneWindow, ::testing::Bool(),
                         [](const auto& i) { return i.param ? "TheXServerStops" : "TheWindowIsKilled"; });

}  // namespace
}  // namespace pimbo

namespace pimbo {
namespace {

// A headless run plays on a fake clock, so it never touches the player's own saves.
TEST(HeadlessRun, WithoutASaveFolderKeepsAwayFromThePlayersSaves) {
    testing::TempDir tmp;
    const fs::path home = tmp.path() / "home", shot = tmp.path() / "shot.png";
    const std::string env = "HOME='" + home.string() + "' XDG_DATA_HOME='" + (home / "data").string() + "' ";
    const std::string cmd = env + "'" + PIMBO_BINARY + "' --screenshot '" + shot.string() + "' >'" +
                            (tmp.path() / "out.txt").string() + "' 2>'" + (tmp.path() / "err.txt").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_TRUE(fs::exists(shot));
    EXPECT_FALSE(fs::exists(home / "data" / "pimbo")) << "the player's save folder stays untouched";
    const std::string err = testing::slurp(tmp.path() / "err.txt");
    EXPECT_NE(err.find("without --save-dir"), std::string::npos) << err;
    const auto at = err.find("/pimbo-headless-");
    ASSERT_NE(at, std::string::npos) << err;
    const std::string folder = err.substr(err.rfind(' ', at) + 1, err.find(',', at) - err.rfind(' ', at) - 1);
    EXPECT_FALSE(fs::exists(folder)) << folder << " is removed when the run ends";
}

// A headless run killed before it could remove its scratch folder leaves it behind; the next
// headless run removes those whose process is gone, and no other.
TEST(HeadlessRun, RemovesTheScratchFoldersOfRunsThatAreGone) {
    testing::TempDir tmp;
    const fs::path temp = tmp.path() / "temp";
    fs::create_directories(temp);
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const std::string live = platform::processMark();  // this test's own process
    const std::string otherStart = std::to_string(::getpid()) + "@1";  // a live id, another start
    const auto made = [&](const std::string& name) {
        fs::create_directories(temp / name / "save");
        std::ofstream(temp / name / "save" / "infos.json") << "{}";
        return temp / name;
    };
    const fs::path deadOne = made("pimbo-headless-" + std::to_string(dead) + "@5-aaaaaa");
    const fs::path reusedId = made("pimbo-headless-" + otherStart + "-bbbbbb");
    const fs::path liveOne = made("pimbo-headless-" + live + "-cccccc");
    const fs::path oldFresh = made("pimbo-headless-dddddd");
    const fs::path oldStale = made("pimbo-headless-eeeeee");
    fs::last_write_time(oldStale, fs::file_time_type::clock::now() - std::chrono::hours(49));
    const fs::path notOurs = made("pimbo-headless-notamark-ffffff");

    const std::string cmd = "TMPDIR='" + temp.string() + "' '" + PIMBO_BINARY + "' --screenshot '" +
                            (tmp.path() / "shot.png").string() + "' >/dev/null 2>'" + (tmp.path() / "err.txt").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << testing::slurp(tmp.path() / "err.txt");
    EXPECT_FALSE(fs::exists(deadOne));
    EXPECT_FALSE(fs::exists(reusedId)) << "its id is held by a process of another start";
    EXPECT_FALSE(fs::exists(oldStale));
    EXPECT_TRUE(fs::exists(liveOne / "save" / "infos.json"));
    EXPECT_TRUE(fs::exists(oldFresh / "save" / "infos.json"));
    EXPECT_TRUE(fs::exists(notOurs / "save" / "infos.json"));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(temp)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left.size(), 3u) << "the run removed its own as well: " << ::testing::PrintToString(left);
}

}  // namespace
}  // namespace pimbo
