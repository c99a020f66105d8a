#include "scenes/scenes.h"

#include "engine/engine.h"
#include "scenes/demo_scene.h"
#include "scenes/game1_scene.h"
#include "scenes/game2_scene.h"
#include "scenes/game5_scene.h"
#include "scenes/game4_scene.h"
#include "scenes/game3_scene.h"
#include "scenes/game6_scene.h"
#include "scenes/home_scene.h"
#include "scenes/hub_scene.h"
#include "scenes/shop_scene.h"

namespace pimbo::scenes {

namespace {

struct Registered {
    const char* name;
    void (*author)(engine::Scene&);
};

constexpr Registered kScenes[] = {
    {"demo", authorDemoScene},   {"demo2", authorDemoSecondScene}, {"homescene", authorHomeScene},
    {"game1", authorGame1Scene}, {"game2", authorGame2Scene},      {"game3", authorGame3Scene},
    {"game4", authorGame4Scene}, {"game5", authorGame5Scene},      {"gamesscene", authorHubScene},
    {"shopscene", authorShopScene},
    {"game6", authorGame6Scene},
};

}  // namespace

void registerScenes(engine::Engine& engine) {
    for (const Registered& s : kScenes) engine.registerScene(s.name, s.author);
}

std::vector<std::string> sceneNames() {
    std::vector<std::string> names;
    for (const Registered& s : kScenes) names.push_back(s.name);
    return names;
}

std::string firstScene(const engine::Engine& engine) { return engine.hasScene("homescene") ? "homescene" : "demo"; }

}  // namespace pimbo::scenes
