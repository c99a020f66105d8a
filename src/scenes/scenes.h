#pragma once
// The game's scenes, each registered by name to the function that authors it.
#include <string>

namespace pimbo::engine {
class Engine;
}

namespace pimbo::scenes {

void registerScenes(engine::Engine& engine);
// The scene the game opens with.
std::string firstScene(const engine::Engine& engine);

}  // namespace pimbo::scenes
