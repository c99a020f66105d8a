#pragma once
namespace pimbo::engine {
class Scene;
}

namespace pimbo::scenes {

// "gamesscene": the games hub, with the six games, their high scores and the energy notice.
void authorHubScene(engine::Scene& scene);
// "shopscene": the pet in its room, the status panel and the navigation bar.
void authorShopScene(engine::Scene& scene);

}  // namespace pimbo::scenes
