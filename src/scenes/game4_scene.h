#pragma once
namespace pimbo::engine {
class Scene;
}

namespace pimbo::scenes {

// "game4": colour flip.
void authorGame4Scene(engine::Scene& scene);

}  // namespace pimbo::scenes
