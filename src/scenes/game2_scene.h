#pragma once
namespace pimbo::engine {
class Scene;
}

namespace pimbo::scenes {

// "game2": fly between obstacles.
void authorGame2Scene(engine::Scene& scene);

}  // namespace pimbo::scenes
