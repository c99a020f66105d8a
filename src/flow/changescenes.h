#pragma once
// The navigation bar of the main scenes (home, games hub, shop) with its loading panel, and the
// hub's buttons that start a mini-game when the pet has the energy for it.
#include <string>

#include "engine/component.h"

namespace pimbo::engine {
class GameObject;
class Image;
struct Sprite;
}  // namespace pimbo::engine

namespace pimbo::flow {

class changescenes : public engine::Component {
public:
    std::string currentscene;
    engine::Image* homeButton = nullptr;
    engine::Image* gamesButton = nullptr;
    engine::Image* shopButton = nullptr;
    const engine::Sprite* homeButtonSelected = nullptr;
    const engine::Sprite* gamesButtonSelected = nullptr;
    const engine::Sprite* shopButtonSelected = nullptr;
    engine::GameObject* loadingpanel = nullptr;
    engine::GameObject* loadingtimerbar = nullptr;
    engine::GameObject* database = nullptr;

    void start() override;
    void LoadHome() { loadMain("homescene"); }
    void LoadGames() { loadMain("gamesscene"); }
    void LoadShop() { loadMain("shopscene"); }
    // Starts game `number` (1 ... 6) when energy is above 4; otherwise opens the hub's energy notice.
    void LoadGame(int number);

    // The bar's fill for a load progress: clamp(progress / 0.9, 0, 1).
    static float barFill(float progress);

private:
    void loadMain(const std::string& scene);
    engine::Sequence followLoad();
};

}  // namespace pimbo::flow
