#include "scenes/hub_scene.h"

#include <string>

#include "data/datas.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/ui_builder.h"
#include "flow/changescenes.h"
#include "games/gamesmanager.h"
#include "scenes/common_ui.h"
#include "services/iarmanager.h"
#include "services/notification_banner.h"
#include "platform/texts.h"

namespace pimbo::scenes {

using namespace engine;

namespace {
const Color kInk = Color::rgb8(59, 43, 63);
const char* const kGameTitles[6] = {N_("Catch the food"), N_("Fly high"), N_("Jump up"),
                                    N_("Colour flip"),    N_("Climb"),    N_("Pop it")};
// The tiles' layout, in reference pixels from the screen's top: the first row's top, the step from
// row to row, the tiles' size and their centres' distance from the middle; a game's name sits above
// its tile.
constexpr float kFirstTileTop = 436;
constexpr float kRowStep = 430;
constexpr float kTileSize = 360;
constexpr float kTileX = 200;
constexpr float kTitleAboveTile = 30;
}  // namespace

void authorHubScene(Scene& scene) {
    auto& keeper = data::addKeeper(scene);
    GameObject& database = keeper.gameObject();
    auto& hub = database.add<games::gamesmanager>();
    hub.database = &database;
    hub.soundeffectSRC = &database.add<AudioSource>();
    addMusic(scene, "homeMusic");

    GameObject& back = canvas(scene, "hubCanvas", 0);
    image(uiFill(scene, "hubbackground", back), "hubbackground").raycastTarget = false;
    auto& title = label(uiAt(scene, "hubTitle", back, {0.5f, 1}, {0, -295}, {900, 120}), tr("Games"), 80);
    title.outline = kInk.withAlpha(0.85f);

    // The gauge's tap opens the hub's notice here.
    authorStatusPanel(scene, keeper, PIMBO_ACTION(games::gamesmanager, hub, openEnergyDrinkShop, 1));
    GameObject& nav = authorNavigation(scene);
    auto* changer = nav.get<flow::changescenes>();

    // Six tiles, two a row: each game's name above its tile, its high score in the band at the
    // tile's foot (the picture's y 350 … 452 of 460).
    for (int n = 1; n <= 6; ++n) {
        int col = (n - 1) % 2, row = (n - 1) / 2;
        float top = kFirstTileTop + kRowStep * static_cast<float>(row);
        GameObject& tile = uiAt(scene, "gameButton" + std::to_string(n), back, {0.5f, 1},
                                {col == 0 ? -kTileX : kTileX, -(top + kTileSize / 2)}, {kTileSize, kTileSize});
        image(tile, "gamebutton" + std::to_string(n));
        button(tile, "changescenes.LoadGame" + std::to_string(n), [changer, &hub, n] {
            hub.playSound("buttonSound");
            changer->LoadGame(n);
        });
        auto& name = label(uiAt(scene, "gameTitle" + std::to_string(n), tile, {0.5f, 1}, {0, kTitleAboveTile},
                                {kTileSize + 40, 56}),
                           tr(kGameTitles[n - 1]), 38);
        name.outline = kInk.withAlpha(0.8f);
        hub.gamehs[n - 1] = &label(uiAt(scene, "game" + std::to_string(n) + "hs", tile, {0.5f, 0},
                                        {0, kTileSize * 59 / 460}, {kTileSize - 20, 70}),
                                   fill(tr("highscore: {n}"), "n", "0"), 30, kInk);
    }

    EnergyNotice notice = authorEnergyNotice(
        scene, canvas(scene, "energyCanvas", 30),
        tr("Every game costs 5 energy. Let your pimbo sleep or give it an energy drink."),
        tr("Not enough energy to play! Your pimbo needs at least 5."),
        PIMBO_ACTION(games::gamesmanager, hub, closeEnergyDrinkShop), true, true);
    hub.energydrinkshoppanel = notice.panel;
    hub.energytext = notice.energytext;
    hub.noenergytext = notice.noenergytext;
    scene.create("iarmanager").add<services::iarmanager>();
    authorInternetCheck(scene);
    services::addNotificationBanner(scene);
}

}  // namespace pimbo::scenes
