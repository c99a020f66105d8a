// Game 3 played through the real program from its automation scripts, headless with seed 1: a
// climb steered by tilt, a fall into the remover, the second chance watched, the starting-again
// countdown, more climbing and the second fall to the end panel. What the script prints is checked
// in order, then the save files: the coins and experience that the printed score is worth. And a
// pet that stays put sideways with the device level after landing on a sliding platform, then an
// arrow key held briefly that leans it over a little.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "games/minigame.h"
#include "games/minigame_rules.h"
#include "support/run_pimbo.h"
#include "support/temp_dir.h"

namespace pimbo {
namespace {

using nlohmann::json;

json fileIn(const std::filesystem::path& dir, const std::string& name) {
    std::ifstream in(dir / name);
    return in ? json::parse(in) : json();
}

// Where each wanted line is found, each further on than the one before.
std::vector<size_t> inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& want) {
    std::vector<size_t> at;
    size_t i = 0;
    for (const auto& w : want) {
        auto it = std::find(lines.begin() + static_cast<long>(i), lines.end(), w);
        if (it == lines.end()) break;
        i = static_cast<size_t>(it - lines.begin());
        at.push_back(i++);
    }
    return at;
}

TEST(Game3Scripts, ClimbFallKeepPlayingAndTheEnd) {
    testing::TempDir dir;
    const auto save = dir.path() / "save";
    // The climb's tilts were recorded on platforms of that width.
    testing::PimboRun run = testing::runPimboWith(
        {"--headless", "--seed", "1", "--save-dir", save.string(), "--tuning",
         testing::testScript("game3_climb.tuning.json").string(), "--script", testing::testScript("game3_climb.pimbo").string()},
        dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // What the script prints and the frame's own log lines; loading and saving chatter left out.
    std::vector<std::string> lines;
    static const std::regex kept(
        R"(\d+|true|false|keepplay|skiptoendgame|timerdan girdi la| second chance den  girdi|score: \d+|highscore: \d+|\+\d+|game3 \d+ xp kazanıldı)");
    for (const auto& l : run.lines())
        if (std::regex_match(l, kept)) lines.push_back(l);

    // The start panel, then climbing: the score after 20 s, the second chance offered.
    ASSERT_GE(lines.size(), 4u);
    auto at = inOrder(lines, {"true", "keepplay", "timerdan girdi la", " second chance den  girdi", "skiptoendgame"});
    ASSERT_EQ(at.size(), 5u) << run.out;
    const int high = std::stoi(lines[at[0] + 1]);
    EXPECT_GE(high, 1500) << "a climb worth the name";
    EXPECT_EQ(lines[at[0] + 2], "false") << "no second chance while climbing";
    EXPECT_EQ(lines[at[0] + 3], "true") << "offered after the fall";
    // The countdown is up with the pet put back, and play resumes after it.
    EXPECT_EQ(lines[at[1] + 1], "true");
    EXPECT_TRUE(lines[at[1] + 2] == "3" || lines[at[1] + 2] == "2" || lines[at[1] + 2] == "1");
    EXPECT_EQ(lines[at[1] + 3], "false");
    EXPECT_EQ(lines[at[1] + 4], "true");
    const int climbed = std::stoi(lines[at[3] - 1]);
    EXPECT_GE(climbed, high + 100) << "the platform under the pet and more";

    // The end panel: its labels, worth what the score says.
    auto end = inOrder(lines, {"skiptoendgame", "false", "true"});
    ASSERT_EQ(end.size(), 3u);
    ASSERT_GE(lines.size(), end[2] + 5);
    const std::string scoreLine = lines[end[2] + 1];
    ASSERT_EQ(scoreLine.rfind("score: ", 0), 0u) << scoreLine;
    const int score = std::stoi(scoreLine.substr(7));
    EXPECT_GE(score, climbed);
    EXPECT_EQ(lines[end[2] + 2], "highscore: " + std::to_string(score));
    const int coins = 2 * games::minigame::coinsFor(score / 250, 1, games::CoinFloor::OneBeforeDoubling);
    EXPECT_EQ(lines[end[2] + 3], "+" + std::to_string(coins));
    EXPECT_EQ(lines[end[2] + 4], "true") << "double money offered";
    const int xp = score / 1000 + 10;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "game3 " + std::to_string(xp) + " xp kazanıldı"), 1);

    EXPECT_EQ(fileIn(save, "highscores.json")["game3highscore"], score);
    EXPECT_EQ(fileIn(save, "infos.json")["moneyinfo"], 60 + coins);
    EXPECT_EQ(fileIn(save, "infos.json")["xpinfo"], xp);
    EXPECT_EQ(fileIn(save, "infos.json")["energyinfo"], 95);
    EXPECT_EQ(fileIn(save, "preferences.json")["gamesplayed"], 1);
}

// The x of each `pos` line, in order.
std::vector<float> xsOf(const std::vector<std::string>& lines, std::vector<float>* ys = nullptr) {
    static const std::regex pos(R"((-?[0-9.]+) (-?[0-9.]+))");
    std::vector<float> xs;
    std::smatch m;
    for (const auto& l : lines)
        if (std::regex_match(l, m, pos)) {
            xs.push_back(std::stof(m[1]));
            if (ys) ys->push_back(std::stof(m[2]));
        }
    return xs;
}

TEST(Game3Scripts, LevelAfterALandingThePetStaysPutAndATappedArrowLeansItALittle) {
    testing::TempDir dir;
    testing::PimboRun run = testing::runPimbo(testing::testScript("game3_rest.pimbo"), dir.path() / "save", dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto all = run.lines();
    std::vector<std::string> scores, shown;
    for (const auto& l : all) {
        if (std::regex_match(l, std::regex(R"(\d+)"))) scores.push_back(l);
        if (l == "true" || l == "false") shown.push_back(l);
    }
    ASSERT_EQ(scores.size(), 2u) << run.out;
    EXPECT_GT(std::stoi(scores[0]), 100) << "it landed on the sliding platform";
    std::vector<float> ys;
    const std::vector<float> xs = xsOf(all, &ys);
    ASSERT_EQ(xs.size(), 8u) << run.out;

    // Two seconds after the landing with the device level: where it landed, bouncing on.
    for (size_t i = 1; i < 5; ++i) EXPECT_NEAR(xs[i], xs[0], 0.05f) << "pos " << i;
    EXPECT_GT(*std::max_element(ys.begin(), ys.begin() + 5) - *std::min_element(ys.begin(), ys.begin() + 5), 1.0f);

    // The left arrow held a quarter of a second: a lean of less than a platform's width.
    const float lean = xs[5] - xs[4];
    EXPECT_LT(lean, -0.3f);
    EXPECT_GT(lean, -1.0f) << "at once full tilt for a quarter second would have been 2.5";
    // Let go, it rests there and goes on climbing.
    EXPECT_NEAR(xs[6], xs[5], 0.01f);
    EXPECT_NEAR(xs[7], xs[5], 0.01f);
    ASSERT_EQ(shown, std::vector<std::string>{"false"});
    EXPECT_GT(std::stoi(scores[1]), std::stoi(scores[0]));
}

}  // namespace
}  // namespace pimbo
