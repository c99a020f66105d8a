#include "scenes/game6_scene.h"

#include <string>

#include "data/datas.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/sprite_renderer.h"
#include "engine/tuning.h"
#include "engine/ui_builder.h"
#include "games/game6/game6head.h"
#include "games/game6/game6manager.h"
#include "platform/log.h"
#include "scenes/game4_scene.h"
#include "scenes/minigame_ui.h"
#include "services/admanager.h"
#include "platform/texts.h"

namespace pimbo::scenes {

using namespace engine;

namespace {

constexpr int kBoardOrder = 50;
constexpr int kHeadOrder = 100;
constexpr int kMarkOrder = 101;
constexpr int kPopOrder = 300;

Template headTemplate(float size) {
    return [size](Scene& scene) -> GameObject& {
        GameObject& o = spriteObject(scene, "head", "game6head", {}, kHeadOrder);
        o.get<SpriteRenderer>()->size = {size, size};
        // The shape mark sits on the head's cheek, in its own colours whatever the tint; the manager
        // picks it by the head's colour and shows it when the player wants marks.
        GameObject& mark =
            spriteObject(scene, "headmark", "game4mark_dot", {size * 0.27f, -size * 0.25f, 0}, kMarkOrder, &o);
        mark.get<SpriteRenderer>()->size = {size * 0.4f, size * 0.4f};
        mark.setActive(false);
        o.add<games::game6head>();
        return o;
    };
}

Template popTemplate() {
    return [](Scene& scene) -> GameObject& {
        GameObject& o = spriteObject(scene, "headpop", "headpop", {}, kPopOrder);
        GameObject& stars = scene.create("headpopStars", &o);
        stars.add<ParticleSystem>(ParticleDef{.sprite = sprite(scene, "particle_star"),
                                              .sortingOrder = kPopOrder + 1,
                                              .loop = false,
                                              .burst = 6,
                                              .lifetime = 0.45f,
                                              .speedMin = {-2.2f, -1.0f},
                                              .speedMax = {2.2f, 2.6f},
                                              .gravity = {0, -5},
                                              .spawnArea = {0.3f, 0.3f},
                                              .sizeStart = 0.28f,
                                              .sizeEnd = 0.08f,
                                              .spinMin = -240,
                                              .spinMax = 240});
        return o;
    };
}

// The palette from the tuning file: colour texts without "#"; unreadable entries are left out.
std::vector<Color> paletteFrom(const Tuning& tuning) {
    std::vector<Color> colours;
    // A missing or non-array list gives an empty palette, with no log line.
    if (const auto* list = tuning.value("game6", "colorlist"); list && list->is_array())
        for (const auto& c : *list) {
            if (c.is_string())
                if (auto parsed = parseHtmlColor("#" + c.get<std::string>())) {
                    colours.push_back(*parsed);
                    continue;
                }
            // Reached both by entries that aren't strings and by strings that don't parse; a good
            // colour skips it through the continue. A dropped entry moves later ones down: if the
            // second of three is bad, the third ends up at index 1.
            platform::log("game6: a colour of the palette could not be read and is left out");
        }
    return colours;
}

}  // namespace

void authorGame6Scene(Scene& scene) {
    const Tuning& tuning = *scene.engine().services().tuning;
    data::addKeeper(scene);
    scene.camera.background = Color::rgb8(233, 222, 255);

    GameObject& backdrop = spriteObject(scene, "game6background", "game1background", {0, 0, 5}, -10);
    backdrop.get<SpriteRenderer>()->size = {5.7f, 10.1f};
    backdrop.get<SpriteRenderer>()->color = Color::rgb8(230, 216, 255);
    spriteObject(scene, "board", "game6board", {0, 0, 1}, kBoardOrder);

    GameObject& managerObject = scene.create("game6manager");
    auto& game = managerObject.add<games::game6manager>();
    game.database = scene.find("database");
    game.timertime = tuning.number("game6", "timertime", 15.0f);
    game.fallTime = tuning.number("game6", "fallTime", 0.25f);
    game.dropHeight = tuning.number("game6", "dropHeight", 5.0f);
    game.pressLock = tuning.number("game6", "pressLock", 0.3f);
    game.missPenalty = tuning.number("game6", "missPenalty", 0.2f);
    game.maxDeals = tuning.integer("game6", "maxDeals", 100);
    game.colorlist = paletteFrom(tuning);
    game.headtemplate = headTemplate(tuning.number("game6", "headSize", 0.76f));
    game.poptemplate = popTemplate();

    // A pop is what the player plays for: a bubbly sound of its own, not the tap tick that game 4
    // flips its heads with.
    game.touchSound = "game6popSound";
    authorSoundSources(scene, game, 5, "game6Music");
    wirePlacement(game, scene.create("admanager").add<services::game6admanager>());

    authorMiniGameUi(scene, game, game6UiNames(),
                     {N_("Pop the heads!"), N_("Tap three or more of a colour side by side. Small groups cost time.")});
}

// Game 6's panels go by game 4's names.
FrameUiNames game6UiNames() { return game4UiNames(); }

}  // namespace pimbo::scenes
