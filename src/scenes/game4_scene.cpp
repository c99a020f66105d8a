#include "scenes/game4_scene.h"

#include <algorithm>
#include <string>

#include "data/datas.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/sprite_renderer.h"
#include "engine/tuning.h"
#include "engine/ui.h"
#include "engine/ui_builder.h"
#include "games/game4/game4.h"
#include "games/game4/game4board.h"
#include "scenes/minigame_ui.h"
#include "services/admanager.h"
#include "platform/texts.h"

namespace pimbo::scenes {

using namespace engine;

namespace {

constexpr int kHeadOrder = 100;

// The lowest world y of the clock bar, under which the heads stay.
float underClockBar(Scene& scene) {
    GameObject* bar = scene.find("timerbarback");
    // With no clock bar the limit is 5 units, close to the upper edge of the background picture.
    if (!bar) return 5.0f;
    UiPlacement p = placeUi(*bar);
    // The bar's corner goes from its own space to reference units, then to the screen, and last to
    // the world; just the height is used.
    Vec2 foot = referenceToScreen(p.toReference.apply({p.rect.x, p.rect.y}));
    return scene.camera.screenToWorld(foot).y;
}

}  // namespace

void authorGame4Scene(Scene& scene) {
    const Tuning& tuning = *scene.engine().services().tuning;
    data::addKeeper(scene);

    GameObject& backdrop = spriteObject(scene, "game4background", "game4background", {0, 0, 5}, -10);
    backdrop.get<SpriteRenderer>()->size = {5.7f, 10.1f};

    auto& game = scene.create("game4manager").add<games::game4manager>();
    game.database = scene.find("database");
    game.timertime = tuning.number("game4", "timertime", 30.0f);
    game.popScale = tuning.number("game4", "popScale", 1.15f);
    game.popSeconds = tuning.number("game4", "popSeconds", 0.15f);

    authorSoundSources(scene, game, 5, "game4Music");
    wirePlacement(game, scene.create("admanager").add<services::game4admanager>());

    authorMiniGameUi(scene, game, game4UiNames(),
                     {N_("Colour flip!"), N_("Tap a head to swap its colour. Make them all one colour.")});
    // The first touch only starts the game: the start panel keeps it from the heads beneath, as
    // the pause, second-chance and end panels do.
    if (GameObject* start = scene.find("startgamepanel"))
        if (auto* dim = start->get<Image>()) dim->raycastTarget = true;

    // The board: seven layouts of heads, all put away until one is dealt.
    const float headScale = tuning.number("game4", "headScale", 0.95f);
    const float radius = 0.5f * headScale;
    const float boardY = tuning.number("game4", "boardY", -0.4f);
    const float halfView = kScreenWidth / 2 / scene.camera.pixelsPerUnit();
    const float halfHeight = kScreenHeight / 2 / scene.camera.pixelsPerUnit();
    const games::Game4Area area{-halfView + radius, halfView - radius, -halfHeight + radius - boardY,
                                underClockBar(scene) - radius - boardY};
    const games::Game4Board board = games::readGame4Board(tuning, area);
    game.colorlist = board.colors;

    for (size_t n = 0; n < board.layouts.size(); ++n) {
        const std::string name = "layout" + std::to_string(n);
        GameObject& layout = scene.create(name);
        layout.transform.position = {0, boardY, 0};
        for (size_t k = 0; k < board.layouts[n].size(); ++k) {
            const Vec2 at = board.layouts[n][k];
            GameObject& head = spriteObject(scene, name + "head" + std::to_string(k), "game4head", {at.x, at.y, 0},
                                            kHeadOrder, &layout);
            head.transform.scale = {headScale, headScale, 1};
            head.add<Collider>(Collider::circle(0.46f, true));
            auto& h = head.add<games::game4head>();
            h.gamemanager = &game.gameObject();
            h.restScale = head.transform.scale;
            // Its sprite follows the head's colour; the manager shows it when the player wants marks.
            GameObject& mark = spriteObject(scene, name + "head" + std::to_string(k) + "mark", "game4mark_dot",
                                            {0, 0.2f, 0}, kHeadOrder + 1, &head);
            mark.transform.scale = {0.8f, 0.8f, 1};
            mark.setActive(false);
            h.mark = mark.get<SpriteRenderer>();
        }
        layout.setActive(false);
        game.layoutlist.push_back(&layout);
    }
}

// The scene code looks up the start panel by the same literal name, so a change here has to be
// made there too.
FrameUiNames game4UiNames() {
    return {.startPanel = "startgamepanel",
            .inGamePanel = "ingamepanel",
            .score = "scoretext",
            .endPanel = "endgamepanel",
            .lastScore = "lastscoretext",
            .highScore = "highscoretext",
            .coins = "moneytext"};
}

}  // namespace pimbo::scenes
