#pragma once
// A small scene that shows what the runtime does: sprites, a tween, a sequence, a button that
// changes a label and plays a sound, a falling body landing on a trigger, particles, and a second
// scene loaded in the background behind a progress bar.
namespace pimbo::engine {
class Scene;
}

namespace pimbo::scenes {

void authorDemoScene(engine::Scene& scene);
void authorDemoSecondScene(engine::Scene& scene);

}  // namespace pimbo::scenes
