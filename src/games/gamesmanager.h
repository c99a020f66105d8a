#pragma once
// The games hub's controller: the six high-score labels and the energy notice.
#include <string>

#include "engine/component.h"

namespace pimbo::engine {
class AudioSource;
class GameObject;
class Text;
}  // namespace pimbo::engine

namespace pimbo::games {

class gamesmanager : public engine::Component {
public:
    engine::Text* gamehs[6] = {};  // game1hs ... game6hs
    engine::GameObject* database = nullptr;
    engine::GameObject* energydrinkshoppanel = nullptr;
    engine::GameObject* energytext = nullptr;
    engine::GameObject* noenergytext = nullptr;
    engine::AudioSource* soundeffectSRC = nullptr;

    // After the keeper: the labels read the saved high scores.
    int startOrder() const override { return engine::start_order::kLookKeeper + 1; }
    void start() override;
    void playSound(const std::string& clip);
    void openEnergyDrinkShop(int whichtext);
    void closeEnergyDrinkShop();
};

}  // namespace pimbo::games
