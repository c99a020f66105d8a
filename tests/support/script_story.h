#pragma once
// The automation scenarios of tests/scripts/ run through the real program, headless with seed 1,
// and what they print told as a story: the frame's own log lines and what the scripts print
// (shown-checks, labels), loading and saving chatter left out.
//
//   ScriptRun r = runScript("game1_skip.pimbo", dir);
//   auto n = expectStory(r, {"true", "touch", "#", ...});  // "#" stands for a whole number
//   EXPECT_EQ(r.file("infos.json")["energyinfo"], 95);
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "run_pimbo.h"
#include "temp_dir.h"

namespace pimbo::testing {

struct ScriptRun {
    int status = -1;
    std::vector<std::string> lines;
    std::string err;
    std::filesystem::path save;
    nlohmann::json file(const std::string& name) const {
        std::ifstream in(save / name);
        return in ? nlohmann::json::parse(in) : nlohmann::json();
    }
};

inline ScriptRun runScript(const std::string& name, const TempDir& dir) {
    ScriptRun r;
    r.save = dir.path() / "save";
    PimboRun run = runPimbo(testScript(name), r.save, dir.path());
    r.status = run.status;
    r.lines = run.lines();
    r.err = run.err;
    return r;
}

// Which lines make the story: these whole lines, and lines of this form.
struct StoryLines {
    std::set<std::string> kept;
    std::regex printed;
};

// The frame's: its log lines, shown-checks, numbers, labels and the experience line.
inline const StoryLines& frameStory() {
    static const StoryLines lines{{"touch", "keepplay", "skiptoendgame", "timerdan girdi la",
                                   " second chance den  girdi", "ife girdi", "true", "false"},
                                  std::regex(R"(\d+|score: \d+|highscore: \d+|\+\d+|game\d \d+ xp kazanıldı)")};
    return lines;
}

inline std::vector<std::string> story(const std::vector<std::string>& lines, const StoryLines& told = frameStory()) {
    std::vector<std::string> kept;
    for (const auto& l : lines)
        if (told.kept.count(l) || std::regex_match(l, told.printed)) kept.push_back(l);
    return kept;
}

inline std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += "  [" + l + "]\n";
    return s;
}

// Matches the story against patterns in which "#" stands for a whole number; returns the numbers.
inline std::vector<int> expectStory(const ScriptRun& r, const std::vector<std::string>& patterns,
                                    const StoryLines& told = frameStory()) {
    const auto got = story(r.lines, told);
    std::vector<int> numbers;
    bool ok = got.size() == patterns.size();
    for (size_t i = 0; ok && i < got.size(); ++i) {
        std::string re;
        for (char c : patterns[i]) {
            if (c == '#') re += R"((\d+))";
            else if (c == '+') re += R"(\+)";
            else re += c;
        }
        std::smatch m;
        ok = std::regex_match(got[i], m, std::regex(re));
        for (size_t k = 1; ok && k < m.size(); ++k) numbers.push_back(std::stoi(m[k]));
    }
    EXPECT_TRUE(ok) << "expected:\n" << joined(patterns) << "got:\n" << joined(got);
    return numbers;
}

}  // namespace pimbo::testing
