#pragma once
// The game's scenes, each registered by name to the function that authors it.
#include <string>
#include <vector>

namespace pimbo::engine {
class Engine;
}

namespace pimbo::scenes {

// Each with the notice that tells the player when progress cannot be saved.
void registerScenes(engine::Engine& engine);
// The names registerScenes gives, in the order it registers them (for command-line checks,
// before there is an engine).
std::vector<std::string> sceneNames();
// The scene the game opens with.
std::string firstScene(const engine::Engine& engine);

}  // namespace pimbo::scenes
