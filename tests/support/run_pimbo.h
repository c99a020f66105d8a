#pragma once
// Runs the built game (PIMBO_BINARY) headless on a script, as a player or QA would, and collects
// what it printed.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pimbo::testing {

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct PimboRun {
    int status = -1;     // the exit status, -1 when it did not exit normally
    std::string out, err;
    std::vector<std::string> lines() const {
        std::vector<std::string> all;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);) all.push_back(l);
        return all;
    }
};

// `pimbo ARGS...`, each argument passed to the program exactly as given; its output is caught in
// `scratch`.
inline PimboRun runPimboWith(const std::vector<std::string>& args, const std::filesystem::path& scratch) {
    auto shellWord = [](const std::string& s) {
        std::string w = "'";
        for (char c : s) w += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return w + "'";
    };
    const auto out = scratch / "out.txt", err = scratch / "err.txt";
    std::string cmd = shellWord(PIMBO_BINARY);
    for (const auto& a : args) cmd += " " + shellWord(a);
    cmd += " >" + shellWord(out.string()) + " 2>" + shellWord(err.string());
    PimboRun r;
    int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

// `pimbo --headless --seed 1 --save-dir SAVE --script SCRIPT`; its output is caught in `scratch`.
inline PimboRun runPimbo(const std::filesystem::path& script, const std::filesystem::path& save,
                         const std::filesystem::path& scratch) {
    return runPimboWith({"--headless", "--seed", "1", "--save-dir", save.string(), "--script", script.string()},
                        scratch);
}

// A script of the test suite, under tests/scripts/.
inline std::filesystem::path testScript(const std::string& name) {
    return std::filesystem::path(PIMBO_SOURCE_DIR) / "tests" / "scripts" / name;
}

}  // namespace pimbo::testing
