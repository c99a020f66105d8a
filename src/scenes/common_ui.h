#pragma once
// Pieces the main scenes share: the status panel, the navigation bar with its loading panel, the
// energy and missing-coins notices, and the music object.
#include <string>

#include "engine/ui_builder.h"

namespace pimbo::engine {
class GameObject;
class Scene;
class Text;
}  // namespace pimbo::engine

namespace pimbo::data {
class datas;
}

namespace pimbo::scenes {

// The status panel at the top (level, energy, fullness, coins), refreshed by the keeper every frame.
// `onEnergyTap`, when set, is what a tap on the energy gauge does.
void authorStatusPanel(engine::Scene& scene, data::datas& keeper, engine::ButtonAction onEnergyTap = {});

// The navigation bar (home, games, shop) and the loading panel, on `changescenes`.
engine::GameObject& authorNavigation(engine::Scene& scene);

// The energy notice: a card with two messages (a general one, and that there is not enough energy)
// and a close button doing `close`. Authored hidden; its parts come back for wiring.
struct EnergyNotice {
    engine::GameObject* panel = nullptr;  // energydrinkshoppanel
    engine::GameObject* energytext = nullptr;
    engine::GameObject* noenergytext = nullptr;
};
EnergyNotice authorEnergyNotice(engine::Scene& scene, engine::GameObject& parent, const std::string& energyMessage,
                                const std::string& noEnergyMessage, engine::ButtonAction close, bool dimmed);

// The missing-coins notice: "Not enough coins!" with how many more are needed, and a close button
// doing `close`. Authored hidden on `parent` (a dimmed layer of the caller's).
struct CoinsNotice {
    engine::GameObject* panel = nullptr;  // coinshoppanel2
    engine::Text* youneedtext = nullptr;
};
CoinsNotice authorCoinsNotice(engine::Scene& scene, engine::GameObject& parent, engine::ButtonAction close);

// The connectivity check with its blocking canvas: a dim that takes every press, a message and a
// "Try again" button. Off (and never shown) unless the settings name a probe address.
void authorInternetCheck(engine::Scene& scene);

// The music object; only the first one made in a run survives, and it plays on across scenes.
void addMusic(engine::Scene& scene, const std::string& clip);

}  // namespace pimbo::scenes
