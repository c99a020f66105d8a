#include "games/gamesmanager.h"

#include "data/datas.h"
#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "platform/texts.h"

namespace pimbo::games {

void gamesmanager::start() {
    const auto& h = database->get<data::datas>()->hscores;
    const int scores[6] = {h.game1highscore, h.game2highscore, h.game3highscore,
                           h.game4highscore, h.game5highscore, h.game6highscore};
    for (int i = 0; i < 6; ++i)
        if (gamehs[i]) gamehs[i]->text = fill(tr("highscore: {n}"), "n", formatNumber(scores[i]));
}

void gamesmanager::playSound(const std::string& clip) {
    if (soundeffectSRC) soundeffectSRC->playClip(clip);
}

void gamesmanager::openEnergyDrinkShop(int whichtext) {
    energydrinkshoppanel->setActive(true);
    // Any other value opens the panel without changing either text.
    if (whichtext == 1) energytext->setActive(true);
    else if (whichtext == 0) noenergytext->setActive(true);
}

void gamesmanager::closeEnergyDrinkShop() {
    energydrinkshoppanel->setActive(false);
    noenergytext->setActive(false);
    energytext->setActive(false);
}

}  // namespace pimbo::games
