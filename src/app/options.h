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
    std::optional<std::string> recordAudioFile;  // with a script: its mixed sound as a WAV file
    std::optional<std::string> scene;
    std::optional<std::string> language;
    int frames = 1;
    bool listObjects = false;
    bool economy = false;  // play rounds of every game with ordinary players and print what the economy pays
    bool quitAfterFirstFrame = false;  // start timing: quit once the first frame is shown
    bool help = false;
    bool version = false;
};

// Parses argv; `scenes` are the names --scene accepts. On a bad command line returns nothing and
// sets `error` to one line that names what is wrong and what is accepted instead.
std::optional<Options> parseOptions(const std::vector<std::string>& args, const std::vector<std::string>& scenes,
                                    std::string& error);
std::string usage();

}  // namespace pimbo::app
