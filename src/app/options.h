#pragma once
// The command line of the game.
#include <optional>
#include <string>
#include <vector>

namespace pimbo::app {

struct Options {
    bool headless = false;
    std::optional<std::string> saveDir;
    std::optional<unsigned long long> seed;
    std::optional<std::string> tuningFile;
    std::optional<std::string> scriptFile;
    std::optional<std::string> screenshotFile;
    std::optional<std::string> contactSheetFile;
    std::optional<std::string> renderSoundsDir;
    std::optional<std::string> scene;
    int frames = 1;
    bool listObjects = false;
    bool help = false;
    bool version = false;
};

// Parses argv; on a bad command line returns nothing and sets `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
std::string usage();

}  // namespace pimbo::app
