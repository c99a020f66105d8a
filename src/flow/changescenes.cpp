/*
 * Switches between the main scenes behind a loading panel and starts mini-games directly. A
 * navigation button goes through loadMain, which requests an asynchronous load and starts
 * followLoad to redraw the bar each frame. LoadGame instead checks the pet's energy on the
 * database object first.
 */
#include "flow/changescenes.h"

#include <algorithm>

#include "data/datas.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "games/gamesmanager.h"
#include "platform/screen_sleep.h"

namespace pimbo::flow {

using namespace engine;

// A progress of 0.45 fills half the bar, and 0.9 or more fills it completely.
float changescenes::barFill(float progress) { return std::clamp(progress / 0.9f, 0.0f, 1.0f); }

void changescenes::start() {
    currentscene = engine().activeScene() ? engine().activeScene()->name() : scene().name();
    if (currentscene == "homescene" && homeButton) homeButton->sprite = homeButtonSelected;
    if (currentscene == "gamesscene" && gamesButton) gamesButton->sprite = gamesButtonSelected;
    if (currentscene == "shopscene" && shopButton) shopButton->sprite = shopButtonSelected;
    if (auto* s = engine().services().screenSleep) s->setNeverSleep(true);
}

void changescenes::loadMain(const std::string& name) {
    // An unknown scene or a load already under way leaves everything as it is, so repeated taps
    // cannot stack loads or open the panel for nothing.
    if (!engine().hasScene(name) || engine().pendingLoad()) return;
    loadingpanel->setActive(true);
    engine().loadSceneAsync(name);
    startSequence(followLoad());
}

Sequence changescenes::followLoad() {
    // Until the new scene replaces this one (and this sequence with it).
    while (const SceneLoad* load = engine().pendingLoad()) {
        loadingtimerbar->transform.scale = {barFill(load->progress), 1, 1};
        co_await nextFrame();
    }
}

void changescenes::LoadGame(int number) {
    std::string name = "game" + std::to_string(number);
    auto* keeper = database ? database->get<data::datas>() : nullptr;
    // With no data keeper the energy counts as too low, and the call falls through to the hub's
    // notice.
    if (keeper && keeper->infos.energyinfo > 4) {
        if (engine().hasScene(name)) engine().loadScene(name);
        return;
    }
    if (auto* hub = database ? database->get<games::gamesmanager>() : nullptr) hub->openEnergyDrinkShop(0);
}

}  // namespace pimbo::flow
