#include "scenes/game2_scene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/datas.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/sprite_renderer.h"
#include "engine/sprites.h"
#include "engine/tuning.h"
#include "engine/ui_builder.h"
#include "games/game2/game2charactercontroller.h"
#include "games/game2/game2cloudmove.h"
#include "games/game2/game2obstaclecontroller.h"
#include "games/game2/game2obstaclemove.h"
#include "pet/petmotion.h"
#include "scenes/minigame_ui.h"
#include "services/admanager.h"
#include "platform/texts.h"

namespace pimbo::scenes {

using namespace engine;
using games::game2charactercontroller;
using games::game2obstaclecontroller;

namespace {

constexpr int kCloudOrder = -10;
constexpr int kPillarOrder = 20;
constexpr int kGroundOrder = 40;
constexpr int kPetOrder = 100;

// The flying pose: the pet leans into its climb or its fall and beats its wings, fast on the way
// up; knocked out, it folds them and looks sad.
class flightpose : public Component {
public:
    Rigidbody* body = nullptr;
    game2charactercontroller* pet = nullptr;
    GameObject* pose = nullptr;
    GameObject* wing1 = nullptr;  // on the pet's left (the screen's right)
    GameObject* wing2 = nullptr;
    SpriteRenderer* mouth = nullptr;
    const Sprite* happyMouth = nullptr;
    const Sprite* sadMouth = nullptr;

    void update() override {
        const float dt = engine().time().deltaTime;
        const float vy = body->velocity().y;
        const float lean = std::clamp(vy * 3.0f, -35.0f, 20.0f);
        float& turn = pose->transform.rotation.z;
        turn += (lean - turn) * std::min(1.0f, dt * 12.0f);
        phase_ += dt * (pet->dead ? 0.0f : vy > 0 ? 16.0f : 7.0f);
        const float beat = pet->dead ? -20.0f : 30.0f * std::sin(phase_);
        wing2->transform.rotation.z = beat;
        wing1->transform.rotation.z = -beat;
        if (mouth) mouth->sprite = pet->dead ? sadMouth : happyMouth;
    }

private:
    float phase_ = 0;
};

// The ground slides with the pillars while the run is live, two tiles wide, one after the other.
class groundscroll : public Component {
public:
    game2obstaclecontroller* controller = nullptr;
    std::vector<GameObject*> tiles;
    float speed = 2.5f;
    float tileWidth = 6.0f;

    void update() override {
        if (!controller->runIsLive()) return;
        const float dx = speed * engine().time().deltaTime;
        for (GameObject* t : tiles) {
            t->transform.position.x -= dx;
            float& x = t->transform.position.x;
            if (x < -tileWidth) x += tileWidth * static_cast<float>(tiles.size());
        }
    }
};

// A contact area that meets other areas: our physics tests two areas against each other only when
// one of them has a body, so every mover, remover and gap zone carries a still, kinematic one.
void meetsAreas(GameObject& o) { o.add<Rigidbody>(BodyType::Kinematic); }

struct ObstacleShape {
    float gap = 2.6f;          // height of the opening
    float pillarWidth = 0.9f;  // of the solid part; the picture is a little wider
    float pillarLength = 8.0f;
    float zoneWidth = 0.3f;
    float speed = 2.5f;
};

Template obstacleTemplate(GameObject* controller, ObstacleShape shape) {
    return [=](Scene& scene) -> GameObject& {
        GameObject& o = scene.create("obstacle");
        o.tag = "obstacle";
        meetsAreas(o);
        o.add<Collider>(Collider::box({shape.zoneWidth, shape.gap}, true));  // the gap zone
        auto& move = o.add<games::game2obstaclemove>();
        move.obscontroller = controller;
        move.obsSpeed = shape.speed;
        const float reach = shape.gap / 2 + shape.pillarLength / 2;
        for (int side = 0; side < 2; ++side) {
            const bool top = side == 0;
            GameObject& pillar = spriteObject(scene, top ? "pillartop" : "pillar", top ? "pillartop" : "pillar",
                                              {0, top ? reach : -reach, 0}, kPillarOrder, &o);
            pillar.get<SpriteRenderer>()->size = {shape.pillarWidth + 0.24f, shape.pillarLength};
            meetsAreas(pillar);
            pillar.add<Collider>(Collider::box({shape.pillarWidth, shape.pillarLength}));
        }
        return o;
    };
}

Template cloudTemplate(const std::string& spriteName, Vec2 size, float minSpeed, float maxSpeed) {
    return [=](Scene& scene) -> GameObject& {
        GameObject& o = spriteObject(scene, "cloud", spriteName, {}, kCloudOrder);
        o.get<SpriteRenderer>()->size = size;
        meetsAreas(o);
        o.add<Collider>(Collider::box(size, true));
        auto& drift = o.add<games::game2cloudmove>();
        drift.minSpeed = minSpeed;
        drift.maxSpeed = maxSpeed;
        return o;
    };
}

// Wings drawn on the pet's canvas, each turning about its root at the shoulder, behind the body.
GameObject& wing(Scene& scene, const pet::PetRig& pet, const std::string& name, Vec2 root, int order) {
    constexpr Vec2 kBodyPivot{200, 330};
    GameObject& o = scene.create(name, pet.layer("body"));
    o.transform.position = {(root.x - kBodyPivot.x) / 100, (kBodyPivot.y - root.y) / 100, 0};
    auto& sr = o.add<SpriteRenderer>(sprite(scene, name), order);
    sr.pivot = {root.x / 400, 1.0f - root.y / 400};
    sr.size = {4, 4};
    return o;
}

}  // namespace

void authorGame2Scene(Scene& scene) {
    const Tuning& tuning = *scene.engine().services().tuning;
    const auto& sprites = *scene.engine().services().sprites;
    auto num = [&](const char* field, float fallback) { return tuning.number("game2", field, fallback); };
    data::addKeeper(scene);

    scene.camera.background = Color::rgb8(159, 216, 255);
    GameObject& sky = spriteObject(scene, "game2background", "game2background", {0, 0, 5}, -20);
    sky.get<SpriteRenderer>()->size = {5.7f, 10.1f};

    // The controller first: on the first touch it starts the run before the pet reads the tap, so
    // the tap that starts the game is also the first flap.
    GameObject& controllerObject = scene.create("obscontroller");
    auto& game = controllerObject.add<game2obstaclecontroller>();
    game.database = scene.find("database");
    game.timeBetweenSpawn = num("timeBetweenSpawn", 2.2f);
    game.obsLifetime = num("obsLifetime", 1.2f);
    game.startPos = {num("startX", 4.0f), 0};
    game.minY = num("minY", -1.8f);
    game.maxY = num("maxY", 2.2f);
    game.flightGravity = num("gravityScale", 3.0f);
    const float petX = num("petX", -1.0f);
    game.resetPosition = {petX, num("petResetY", -2.0f), 0};

    // The ground, the sky's edge and the remover the clouds drift into.
    const float groundTop = num("groundTop", -3.9f);
    GameObject& ground = scene.create("ground");
    ground.transform.position = {0, groundTop - 1, 0};
    ground.add<Collider>(Collider::box({14, 2}));
    const float ceiling = num("ceiling", 5.0f);
    GameObject& top = scene.create("ceiling");
    top.transform.position = {0, ceiling + 1, 0};
    top.add<Collider>(Collider::box({14, 2}));
    GameObject& remover = scene.create("cloudkiller");
    remover.tag = "cloudkiller";
    remover.transform.position = {num("cloudkillerX", -5.7f), 0, 0};
    meetsAreas(remover);
    remover.add<Collider>(Collider::box({1, 20}, true));

    auto& scroll = scene.create("groundscroll").add<groundscroll>();
    scroll.controller = &game;
    scroll.speed = num("obsSpeed", 2.5f);
    for (int i = 0; i < 2; ++i) {
        GameObject& tile = spriteObject(scene, "game2ground", "game2ground",
                                        {scroll.tileWidth * static_cast<float>(i), groundTop - 0.58f, 0}, kGroundOrder);
        tile.get<SpriteRenderer>()->size = {scroll.tileWidth + 0.02f, 1.4f};
        scroll.tiles.push_back(&tile);
    }

    // The pet: a body at its middle that flies, the rig leaning in a pose under it.
    GameObject& bird = scene.create("pimbobird");
    bird.tag = "Player";
    bird.transform.position = {petX, num("petStartY", 0.5f), 0};
    auto& body = bird.add<Rigidbody>(BodyType::Dynamic);
    body.fixedRotation = true;
    body.gravityScale = game.flightGravity;
    bird.add<Collider>(Collider::capsule({num("petWidth", 0.5f), num("petHeight", 0.86f)}));
    GameObject& pose = scene.create("flightpose", &bird);
    const float petScale = num("petScale", 0.3f);
    pet::PetRig pet = authorMiniGamePet(scene, {0, -num("petFeetBelow", 0.5f)}, petScale, kPetOrder, &pose);
    GameObject& wing2 = wing(scene, pet, "flywing2", {160, 298}, kPetOrder + 4);
    GameObject& wing1 = wing(scene, pet, "flywing1", {240, 298}, kPetOrder + 5);
    pet.root->add<pet::petmotion>(pet, sprites);
    game.pimbobird = &bird;

    auto& flyer = bird.add<game2charactercontroller>();
    flyer.pimbobirdrb = &body;
    flyer.obscontroller = &controllerObject;
    flyer.velocity = num("velocity", 7.5f);
    auto& looks = bird.add<flightpose>();
    looks.body = &body;
    looks.pet = &flyer;
    looks.pose = &pose;
    looks.wing1 = &wing1;
    looks.wing2 = &wing2;
    looks.mouth = pet.sprite("mouth");
    looks.happyMouth = sprites.get("pimboMouthHappy");
    looks.sadMouth = sprites.get("pimboMouthSad");

    ObstacleShape shape;
    shape.gap = num("gap", 2.6f);
    shape.pillarWidth = num("pillarWidth", 0.9f);
    shape.zoneWidth = num("gapZoneWidth", 0.3f);
    shape.speed = num("obsSpeed", 2.5f);
    game.obstacle = obstacleTemplate(&controllerObject, shape);
    const float cloudMin = num("cloudMinSpeed", 0.1f), cloudMax = num("cloudMaxSpeed", 1.0f);
    game.cloudlist = {cloudTemplate("cloud1", {2.0f, 1.0f}, cloudMin, cloudMax),
                      cloudTemplate("cloud2", {1.6f, 0.8f}, cloudMin, cloudMax),
                      cloudTemplate("cloud3", {2.2f, 1.2f}, cloudMin, cloudMax)};

    authorSoundSources(scene, game, 4, "game2Music");
    wirePlacement(game, scene.create("admanager").add<services::game2admanager>());

    authorMiniGameUi(scene, game, game2UiNames(), {N_("Fly high!"), N_("Tap to flap through the gaps.")});
}

FrameUiNames game2UiNames() {
    return {.startPanel = "startgamePanel",
            .inGamePanel = "",
            .score = "scoretext",
            .endPanel = "endgamePanel",
            .lastScore = "lastscoretext",
            .highScore = "highscoretext",
            .coins = "moneytext"};
}

}  // namespace pimbo::scenes
