#pragma once
namespace pimbo::engine {
class Scene;
}

namespace pimbo::scenes {

// "shopscene": the pet in its room, the status panel and the navigation bar.
void authorShopScene(engine::Scene& scene);

}  // namespace pimbo::scenes
