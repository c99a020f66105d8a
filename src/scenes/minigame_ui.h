#pragma once
// The screen UI of the mini-game frame, the same in every game: start panel, score, clock bar,
// pause button and panel, second-chance panel, starting-again countdown, end panel and the energy
// notice. Object names follow the game's own field names.
#include <string>

namespace pimbo::engine {
class Scene;
}

namespace pimbo::games {
class minigame;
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

}  // namespace pimbo::scenes
