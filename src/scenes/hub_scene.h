#pragma once
namespace pimbo::engine {
class Scene;
}

namespace pimbo::scenes {

// "gamesscene": the games hub, with the six games, their high scores and the energy notice.
void authorHubScene(engine::Scene& scene);

}  // namespace pimbo::scenes
