// Where the window opens: the game's own 540x960 where it fits, else the largest portrait of the
// same shape that fits the display's usable area with the window's frame, centred there; and on a
// 1366x768 X screen, really so. And how a still scene's window waits for the player.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/backend.h"
#include "engine/input.h"
#include "support/run_pimbo.h"
#include "support/temp_dir.h"

namespace pimbo {
namespace {

namespace fs = std::filesystem;

struct PlaceCase {
    const char* what;
    SDL_Rect usable;
    engine::WindowFrame frame;
    SDL_Rect place;
};

class WindowPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(WindowPlace, FitsTheUsableAreaAtTheGamesShape) {
    const PlaceCase& c = GetParam();
    const SDL_Rect at = engine::windowPlace(c.usable, c.frame);
    EXPECT_EQ(at.x, c.place.x);
    EXPECT_EQ(at.y, c.place.y);
    EXPECT_EQ(at.w, c.place.w);
    EXPECT_EQ(at.h, c.place.h);
    // Frame and all inside the usable area.
    EXPECT_GE(at.x - c.frame.left, c.usable.x);
    EXPECT_GE(at.y - c.frame.top, c.usable.y);
    EXPECT_LE(at.x + at.w + c.frame.right, c.usable.x + c.usable.w);
    EXPECT_LE(at.y + at.h + c.frame.bottom, c.usable.y + c.usable.h);
    EXPECT_NEAR(static_cast<double>(at.w) / at.h, 540.0 / 960.0, 0.003) << "the game's shape";
}

INSTANTIATE_TEST_SUITE_P(
    Displays, WindowPlace,
    ::testing::Values(
        PlaceCase{"roomyScreenGetsTheOwnSize", {0, 0, 1920, 1080}, {}, {690, 60, 540, 960}},
        PlaceCase{"laptopScreen", {0, 0, 1366, 768}, {}, {467, 0, 432, 768}},
        PlaceCase{"laptopScreenWithAPanelAndATitleBar", {0, 27, 1366, 741}, {20, 1, 5, 1}, {481, 47, 403, 716}},
        PlaceCase{"titleBarAloneWouldPushItOff", {0, 0, 1280, 960}, {30, 0, 0, 0}, {378, 30, 523, 930}},
        PlaceCase{"narrowArea", {0, 0, 300, 1000}, {}, {0, 233, 300, 533}},
        PlaceCase{"secondDisplay", {1920, 0, 1280, 1024}, {}, {2290, 32, 540, 960}}),
    [](const auto& i) { return std::string(i.param.what); });

// A still scene's frame waits for the next quiet frame or for the player, whichever comes first:
// a queued tap ends the wait at once and is still there for the frame that reads the input.
TEST(WindowWait, ATapEndsTheWaitAndIsLeftForTheFrame) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    std::string error;
    auto backend = engine::makeWindowBackend(error);
    if (!backend) GTEST_SKIP() << "no offscreen window: " << error;
    engine::Input input;
    bool quit = false;
    backend->pumpEvents(input, quit);  // what opening the window queued
    EXPECT_FALSE(backend->waitForEvent(0.01)) << "nothing came";

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 200;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    EXPECT_TRUE(backend->waitForEvent(30.0)) << "the tap ends the wait";
    backend->pumpEvents(input, quit);
    input.beginFrame();
    EXPECT_TRUE(input.primaryPressed()) << "and the frame still reads it";
    backend.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// An X server of that size; its display number, or "" when none can be started.
struct XServer {
    pid_t pid = -1;
    std::string display;
    XServer(const fs::path& log, const char* size) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            const std::string displayFd = std::to_string(fds[1]);
            ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", displayFd.c_str(), "-nolisten", "tcp", "-screen", "0", size,
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') display += c;
        ::close(fds[0]);
    }
    ~XServer() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

TEST(WindowOnALaptopScreen, OpensWholeOnTheScreen) {
    if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    testing::TempDir tmp;
    XServer x(tmp.path() / "x.txt", "1366x768x24");
    ASSERT_FALSE(x.display.empty()) << testing::slurp(tmp.path() / "x.txt");
    // The game stays a little (its window's geometry is asked from outside meanwhile), then quits.
    const std::string env = "DISPLAY=:" + x.display + " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ";
    const std::string game = env + "timeout -s TERM 3 '" PIMBO_BINARY "' --save-dir '" + (tmp.path() / "save").string() +
                             "' >'" + (tmp.path() / "out.txt").string() + "' 2>&1 &";
    ASSERT_EQ(std::system(game.c_str()), 0);
    const fs::path info = tmp.path() / "info.txt";
    const std::string ask = "sleep 2; DISPLAY=:" + x.display + " xwininfo -root -tree >'" + info.string() + "' 2>&1";
    ASSERT_EQ(std::system(ask.c_str()), 0) << testing::slurp(info);
    ::sleep(2);
    const std::string tree = testing::slurp(info), out = testing::slurp(tmp.path() / "out.txt");
    // `0x... "pimbo": ("pimbo" "pimbo")  432x768+0+0  +467+0`: the whole 768 pixels high, centred.
    const auto line = tree.find("\"pimbo\": (");
    ASSERT_NE(line, std::string::npos) << tree << out;
    const std::string row = tree.substr(line, tree.find('\n', line) - line);
    EXPECT_NE(row.find(" 432x768+"), std::string::npos) << row;
    EXPECT_NE(row.find(" +467+0"), std::string::npos) << row;
    EXPECT_NE(out.find("window 432x768 at 467,0"), std::string::npos) << out;
}

}  // namespace
}  // namespace pimbo
