#pragma once
// The screen UI of the mini-game frame, the same in every game: start panel, score, clock bar,
// pause button and panel, second-chance panel, starting-again countdown, end panel and the energy
// notice. Object names follow the game's own field names. Also the rest every game scene authors
// alike: its pet in the saved look, its sound sources and the wiring of its ad placement.
#include <string>

#include "engine/math.h"
#include "engine/scene.h"
#include "pet/pet_rig.h"

namespace pimbo::engine {
class GameObject;
class Scene;
}  // namespace pimbo::engine

namespace pimbo::games {
class minigame;
}

namespace pimbo::services {
class minigameadmanager;
}

namespace pimbo::scenes {

struct FrameUiNames {
    std::string startPanel = "startgamepanel";
    std::string inGamePanel = "game1Panel";  // empty: the game has none
    std::string score = "score";
    std::string endPanel = "endgamePanel";
    std::string lastScore = "lastscoretext";
    std::string highScore = "highscoretext";
    std::string coins = "moneytext";
};

struct FrameUiTexts {
    std::string title;        // the start panel's title, e.g. "Catch the food!"
    std::string howToPlay;    // one line under it
};

// Authors the frame's UI and wires every field of `controller`; buttons carry
// "<controller>.<operation>" actions.
void authorMiniGameUi(engine::Scene& scene, games::minigame& controller, const FrameUiNames& names,
                      const FrameUiTexts& texts);

// The game's pet with its feet at `feet`, dressed in the saved look by a "customizationforgames".
pet::PetRig authorMiniGamePet(engine::Scene& scene, engine::Vec2 feet, float scale, int orderBase = 100,
                              engine::GameObject* parent = nullptr);

// The sound sources soundeffectSRC1 ... soundeffectSRC<count>, the game's music looping on the one
// its rules name, and "panelmusic" with the game's calm loop for its start and end panels.
void authorSoundSources(engine::Scene& scene, games::minigame& controller, int count, const std::string& musicClip,
                        float musicVolume = 0.5f);

// Wires the scene's rewarded-ad placement (on its object "admanager") and the controller to each
// other: the controller asks it for advertisements, its rewards and failures come back.
void wirePlacement(games::minigame& controller, services::minigameadmanager& ads);

// A bomb's explosion, as games 1 and 5 show it: the burst picture at `scale`, drawn at sorting order
// `order`, with a spray of sparks just above it.
engine::Template bombExplosionTemplate(int order, float scale);

}  // namespace pimbo::scenes
