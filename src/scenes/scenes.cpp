/*
 * One table of names and authoring functions feeds both the registration and the list of names, so
 * the two can't drift apart. A new scene needs only a row there.
 */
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
#include "services/save_problem_notice.h"

namespace pimbo::scenes {

namespace {

struct Registered {
    const char* name;
    void (*author)(engine::Scene&);
};

// The row order is the order in which sceneNames returns the names.
constexpr Registered kScenes[] = {
    {"demo", authorDemoScene},   {"demo2", authorDemoSecondScene}, {"homescene", authorHomeScene},
    {"game1", authorGame1Scene}, {"game2", authorGame2Scene},      {"game3", authorGame3Scene},
    {"game4", authorGame4Scene}, {"game5", authorGame5Scene},      {"gamesscene", authorHubScene},
    {"shopscene", authorShopScene},
    {"game6", authorGame6Scene},
};

}  // namespace

void registerScenes(engine::Engine& engine) {
    // Every scene can tell the player that saving fails, whichever one is up when it first does.
    for (const Registered& s : kScenes)
        engine.registerScene(s.name, [author = s.author](engine::Scene& scene) {
            // Runs when the engine calls the registered function, not during registration; the
            // function pointer is captured by value for that.
            author(scene);
            services::addSaveProblemNotice(scene);
        });
}

std::vector<std::string> sceneNames() {
    std::vector<std::string> names;
    for (const Registered& s : kScenes) names.push_back(s.name);
    return names;
}

// Ask only after registerScenes: before it the engine has no "homescene" and the answer would be
// "demo".
std::string firstScene(const engine::Engine& engine) { return engine.hasScene("homescene") ? "homescene" : "demo"; }

}  // namespace pimbo::scenes
