#pragma once
namespace pimbo::engine {
class Scene;
}

namespace pimbo::scenes {

// "game1": catch the food.
void authorGame1Scene(engine::Scene& scene);

}  // namespace pimbo::scenes
