#pragma once
namespace pimbo::engine {
class Scene;
}

namespace pimbo::scenes {

// "game5": branch climbing.
void authorGame5Scene(engine::Scene& scene);

}  // namespace pimbo::scenes
