#include "scenes/game1_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "data/datas.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/sprite_renderer.h"
#include "engine/tuning.h"
#include "engine/ui.h"
#include "engine/ui_builder.h"
#include "games/game1/game1.h"
#include "pet/pet_rig.h"
#include "pet/petmotion.h"
#include "platform/random.h"
#include "scenes/minigame_ui.h"
#include "services/admanager.h"
#include "platform/texts.h"

namespace pimbo::scenes {

using namespace engine;
using namespace pet;

namespace {

// Effects lie above items, and the indicator, at 405, above the explosion at 400.
constexpr int kItemOrder = 200;
constexpr int kEffectOrder = 400;
constexpr float kItemScale = 1.1f;
// Half a falling item's height as drawn (its 0.9-unit picture at kItemScale), with a little room
// for its turning.
constexpr float kItemReach = 0.9f * kItemScale / 2 + 0.05f;

// The backdrop takes the camera's cycling background colour as its tint, in steps of a few levels
// of a channel: each step redraws the whole screen, and the cycle moves a level every few frames
// (steps this small do not show on a pastel field; the colour still reaches every stop exactly).
class backdroptint : public Component {
public:
    SpriteRenderer* backdrop = nullptr;
    static constexpr float kStep = 3.0f / 255.0f;
    void update() override {
        const Color& want = scene().camera.background;
        const Color& shown = backdrop->color;
        const float off = std::max({std::fabs(want.r - shown.r), std::fabs(want.g - shown.g), std::fabs(want.b - shown.b),
                                    std::fabs(want.a - shown.a)});
        if (off >= kStep - 1e-4f || (off > 0 && atStop(want))) backdrop->color = want;
    }

private:
    // On one of the cycle's own colours the backdrop shows it exactly.
    bool atStop(const Color& c) const {
        if (!game) return false;
        for (const Color& stop : game->colorList)
            if (std::fabs(stop.r - c.r) + std::fabs(stop.g - c.g) + std::fabs(stop.b - c.b) + std::fabs(stop.a - c.a) < 1e-4f)
                return true;
        return false;
    }

public:
    const games::game1* game = nullptr;
};

// A falling item that has passed the ground line fades out of sight until its spawner removes it.
class sinksaway : public Component {
public:
    // `fallingItem` leaves this at its default, the same height as the fallback for "petFeetY".
    float groundY = -3.5f;
    void update() override {
        auto* sr = gameObject().get<SpriteRenderer>();
        // Negative while the item is above the line, which the clamp turns into full opacity. At y
        // -3.8 the item is 0.3 below and half faded; from -4.1 down it is invisible.
        float below = groundY - gameObject().worldPosition().y;
        sr->color.a = std::clamp(1.0f - below / 0.6f, 0.0f, 1.0f);
    }
};

// Returns a builder, not an object. The `[=]` capture copies the name, sprite, tag and gravity,
// because the builder is called long after these parameters are gone.
Template fallingItem(const std::string& name, const std::string& spriteName, const std::string& tag, float gravity) {
    return [=](Scene& scene) -> GameObject& {
        GameObject& o = spriteObject(scene, name, spriteName, {}, kItemOrder);
        o.tag = tag;
        o.transform.scale = {kItemScale, kItemScale, 1};
        auto& body = o.add<Rigidbody>(BodyType::Dynamic);
        body.gravityScale = gravity;
        // Drawn inside the builder, so each item gets its own spin, in either direction.
        body.setAngularVelocity(scene.engine().services().random->range(-60.0f, 60.0f));
        // A trigger reports overlaps without pushing, so items pass through the pet and the ground
        // instead of piling up.
        o.add<Collider>(Collider::circle(0.38f, true));
        o.add<sinksaway>();
        return o;
    };
}

Template indicatorTemplate() {
    return [](Scene& scene) -> GameObject& {
        GameObject& o = spriteObject(scene, "plusobject", "plusfood", {}, kEffectOrder + 5);
        o.transform.scale = {0.55f, 0.55f, 1};
        // Built switched off, so whoever makes one has to activate it before it shows.
        o.setActive(false);
        return o;
    };
}

}  // namespace

void authorGame1Scene(Scene& scene) {
    const Tuning& tuning = *scene.engine().services().tuning;
    const auto& sprites = *scene.engine().services().sprites;
    data::addKeeper(scene);

    GameObject& backdrop = spriteObject(scene, "game1background", "game1background", {0, 0, 5}, -10);
    backdrop.get<SpriteRenderer>()->size = {5.7f, 10.1f};
    auto& tint = backdrop.add<backdroptint>();
    tint.backdrop = backdrop.get<SpriteRenderer>();

    // The ground the pet lands on after a bomb's push.
    GameObject& ground = scene.create("ground");
    ground.transform.position = {0, -4.4f, 0};
    ground.add<Collider>(Collider::box({14, 1.7f}));

    PetRig pet = authorMiniGamePet(scene, {0, tuning.number("game1", "petFeetY", -3.5f)}, 0.75f);
    GameObject& rig = *pet.root;
    auto& body = rig.add<Rigidbody>(BodyType::Dynamic);
    body.fixedRotation = true;
    auto& capsule = rig.add<Collider>(Collider::capsule({2.0f, 3.1f}));
    capsule.offset = {0, 1.6f};
    capsule.density = 2.0f;  // a bomb's push of 30 sends it about 2.5 units aside
    auto& motion = rig.add<pet::petmotion>(pet, sprites);
    motion.setBool("running", true);

    auto& game = rig.add<games::game1>();
    tint.game = &game;
    game.rb = &body;
    game.pimbo = &rig;
    game.anim = &motion;
    game.maincamera = &scene.camera;
    game.database = scene.find("database");
    game.timertime = tuning.number("game1", "timertime", 60.0f);
    game.minx = tuning.number("game1", "minx", -2.3f);
    game.maxx = tuning.number("game1", "maxx", 2.3f);
    // The pet's centre keeps half its width (the capsule's) inside either edge of the view.
    const float halfView = kScreenWidth / 2 / scene.camera.pixelsPerUnit();
    const float halfPet = capsule.size.x / 2 * std::fabs(rig.worldScale().x);
    game.maxPetX = std::max(0.0f, halfView - halfPet);
    game.minPetX = -game.maxPetX;
    game.spawntime = tuning.number("game1", "spawntime", 1.0f);
    game.bombspawntime = tuning.number("game1", "bombspawntime", 8.0f);
    game.extratimespawntime = tuning.number("game1", "extratimespawntime", 12.0f);
    game.duration = tuning.number("game1", "duration", 2.0f);
    if (const auto* colors = tuning.value("game1", "colorList"); colors && colors->is_array())
        for (const auto& c : *colors)
            if (c.is_string())
                if (auto parsed = parseHtmlColor("#" + c.get<std::string>())) game.colorList.push_back(*parsed);
    if (game.colorList.empty()) game.colorList.push_back(Color::rgb8(255, 236, 214));
    scene.camera.background = game.colorList.front();

    GameObject& spawner = scene.create("foodspawner");
    spawner.transform.position = {0, tuning.number("game1", "spawnY", 3.4f), 0};
    game.foodspawner = &spawner;
    float gravity = tuning.number("game1", "itemGravityScale", 0.3f);
    for (int i = 0; i < 8; ++i)
        game.foodtemplates.push_back(fallingItem("food", "food" + std::to_string(i), "food", gravity));
    game.bombtemplate = fallingItem("bomb", "bomb", "bomb", gravity * 1.2f);
    game.extratimetemplate = fallingItem("extratime", "extratime", "extratime", gravity);
    game.bombexplosion = bombExplosionTemplate(kEffectOrder, 0.75f);
    game.plusobjecttemplate = indicatorTemplate();
    game.plusfood = sprites.get("plusfood");
    game.plusbomb = sprites.get("plusbomb");
    game.plusextratime = sprites.get("plusextratime");

    authorSoundSources(scene, game, 6, "game1Music");
    wirePlacement(game, scene.create("admanager").add<services::game1admanager>());

    authorMiniGameUi(scene, game, FrameUiNames{},
                     {N_("Catch the food!"), N_("Drag to move. Catch food, grab clocks, dodge the bombs.")});

    // The items come in below the clock bar (the world is drawn under the screen UI, so an item
    // made higher would slip in behind it).
    if (GameObject* bar = scene.find("timerbarback")) {
        UiPlacement p = placeUi(*bar);
        Vec2 foot = referenceToScreen(p.toReference.apply({p.rect.x, p.rect.y}));
        float belowBar = scene.camera.screenToWorld(foot).y - kItemReach;
        spawner.transform.position.y = std::min(spawner.transform.position.y, belowBar);
    }
}

}  // namespace pimbo::scenes
