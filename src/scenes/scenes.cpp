#include "scenes/scenes.h"

#include "engine/engine.h"
#include "scenes/demo_scene.h"
#include "scenes/game1_scene.h"
#include "scenes/game2_scene.h"
#include "scenes/home_scene.h"
#include "scenes/hub_scene.h"
#include "scenes/shop_scene.h"

namespace pimbo::scenes {

void registerScenes(engine::Engine& engine) {
    engine.registerScene("demo", authorDemoScene);
    engine.registerScene("demo2", authorDemoSecondScene);
    engine.registerScene("homescene", authorHomeScene);
    engine.registerScene("game1", authorGame1Scene);
    engine.registerScene("game2", authorGame2Scene);
    engine.registerScene("gamesscene", authorHubScene);
    engine.registerScene("shopscene", authorShopScene);
}

std::string firstScene(const engine::Engine& engine) { return engine.hasScene("homescene") ? "homescene" : "demo"; }

}  // namespace pimbo::scenes
