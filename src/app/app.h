#pragma once
#include <string>
#include <vector>

namespace pimbo::app {

// The whole program: parses the command line, sets up the device services and the runtime, and
// plays in a window, runs a script, or writes a screenshot or contact sheet. Returns the exit status.
int run(const std::vector<std::string>& args);

// Where the game's assets are: $PIMBO_ASSET_DIR, the source tree's assets, or assets beside the program.
std::string assetDir();

}  // namespace pimbo::app
