#pragma once
namespace pimbo::engine {
class Scene;
}

namespace pimbo::scenes {

// "homescene": the four rooms, the pet, its needs and care, the fridge, the soap, the chests.
void authorHomeScene(engine::Scene& scene);

}  // namespace pimbo::scenes
