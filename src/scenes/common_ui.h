#pragma once
// Pieces the main scenes share: the status panel, the navigation bar with its loading panel, the
// energy and missing-coins notices, and the music object.
#include <string>

#include "engine/ui_builder.h"
#include "engine/color.h"
#include "engine/math.h"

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
// and a close button doing `close`. Authored hidden; its parts come back for wiring. With
// `pointsAtGauge` (scenes with the status panel) it hangs under the panel, its tail pointing at the
// energy gauge; otherwise it is a plain card in the middle of the screen.
struct EnergyNotice {
    engine::GameObject* panel = nullptr;  // energydrinkshoppanel
    engine::GameObject* energytext = nullptr;
    engine::GameObject* noenergytext = nullptr;
};
EnergyNotice authorEnergyNotice(engine::Scene& scene, engine::GameObject& parent, const std::string& energyMessage,
                                const std::string& noEnergyMessage, engine::ButtonAction close, bool dimmed,
                                bool pointsAtGauge);

// Where the pointing energy notice hangs: its picture's size, its centre's distance from the
// screen's top and the height of its tail above the card (reference pixels). Its tail's tip is at
// x 245 of the picture, under the gauge's centre.
inline constexpr engine::Vec2 kEnergyNoticeSize{860, 360};
inline constexpr float kEnergyNoticeFromTop = 370;
inline constexpr float kEnergyNoticeTailHeight = 60;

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

// A bar's fill in its track `back`: the object returned (named `name`) is what the game drives, its
// horizontal scale being the fill, 0 … 1; the picture shows its own part up to the fill, cut rather
// than squashed, so that a nearly empty bar keeps its rounded end inside the track.
engine::GameObject& authorBarFill(engine::Scene& scene, const std::string& name, engine::GameObject& back,
                                  const std::string& sprite, engine::Color tint);

// The music object; only the first one made in a run survives, and it plays on across scenes.
void addMusic(engine::Scene& scene, const std::string& clip);

// Gives a button that made no sound a quiet interface tick, played from its own object as it is
// pressed (a tick that changes the scene rings out over the next one).
engine::Button& withTick(engine::Button& button, const std::string& clip = "navSound");

}  // namespace pimbo::scenes
