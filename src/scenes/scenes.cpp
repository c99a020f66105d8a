#include "scenes/scenes.h"

#include "engine/engine.h"
#include "scenes/demo_scene.h"

namespace pimbo::scenes {

void registerScenes(engine::Engine& engine) {
    engine.registerScene("demo", authorDemoScene);
    engine.registerScene("demo2", authorDemoSecondScene);
}

std::string firstScene(const engine::Engine& engine) { return engine.hasScene("homescene") ? "homescene" : "demo"; }

}  // namespace pimbo::scenes
