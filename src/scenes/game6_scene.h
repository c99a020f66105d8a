#pragma once
namespace pimbo::engine {
class Scene;
}

namespace pimbo::scenes {

// "game6": grid popping.
void authorGame6Scene(engine::Scene& scene);

}  // namespace pimbo::scenes
