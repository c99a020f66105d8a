#include "scenes/game5_scene.h"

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
#include "games/game5/game5branch.h"
#include "games/game5/game5branchcontroller.h"
#include "games/game5/game5camera.h"
#include "games/game5/game5climbpose.h"
#include "games/game5/game5destroyer.h"
#include "pet/look_wiring.h"
#include "pet/pet_rig.h"
#include "pet/petmotion.h"
#include "scenes/minigame_ui.h"
#include "services/admanager.h"
#include "shop/customizationforgames.h"
#include "platform/texts.h"

namespace pimbo::scenes {

using namespace engine;
using games::branchs;
using games::game5branch;

namespace {

// Gaps between the orders leave room for details: the ground takes 21, splinters 41 and the bomb
// 42.
constexpr int kTrunkOrder = 20;
constexpr int kBranchOrder = 40;
constexpr int kPetOrder = 100;
constexpr int kDestroyerOrder = 300;
constexpr int kEffectOrder = 400;
// The part of a branch that holds the pet: its wood, from the trunk to near its tip.
constexpr Vec2 kHoldBox{2.0f, 0.3f};

// A missing field or one that is not an array gives an empty list. Entries that are not integers
// are skipped, while order and repeats are kept: [3, "x", 2.5, 3] becomes 3, 3.
std::vector<int> intList(const Tuning& tuning, const char* field) {
    std::vector<int> list;
    if (const auto* v = tuning.value("game5", field); v && v->is_array())
        for (const auto& n : *v)
            if (n.is_number_integer()) list.push_back(n.get<int>());
    return list;
}

struct BranchTiming {
    float breakDelay, explosionLasts;
};

// A branch of one kind, drawn as a left branch (the right one is its mirror image): its sprite,
// the box that holds the pet (an empty side's only notices the hand) and what its kind needs.
Template branchTemplate(branchs kind, BranchTiming timing) {
    // Both values are captured by copy, so the controller can call the template long after the
    // scene has been authored.
    return [kind, timing](Scene& scene) -> GameObject& {
        // Indexed by the enumerator's value, so the names must stay in the order of branchs. The
        // same name, with game5 before it, picks the sprite.
        static const char* const kNames[] = {"branchsolid", "branchfragile", "branchbomb", "nobranch"};
        const std::string name = kNames[static_cast<int>(kind)];
        GameObject& o = spriteObject(scene, name, "game5" + name, {}, kBranchOrder);
        o.tag = "branch";
        auto& box = o.add<Collider>(Collider::box(kHoldBox, kind == branchs::nobranch));
        box.offset = {0, 0};
        auto& branch = o.add<game5branch>(kind);
        branch.breakDelay = timing.breakDelay;
        branch.explosionLasts = timing.explosionLasts;
        // Each kind fills in just the field it needs; the empty side needs none.
        switch (kind) {
            case branchs::branchsolid: branch.audio = &o.add<AudioSource>(); break;
            case branchs::branchfragile: {
                // A child of the branch, so the splinters start where the branch is. Ten pieces
                // spawn over nearly the whole wood, fly up or sideways, fall, and fade out within
                // 0.8 seconds.
                GameObject& splinters = scene.create("breakbranch", &o);
                branch.breakbranch = &splinters.add<ParticleSystem>(
                    ParticleDef{.sprite = sprite(scene, "particle_splinter"),
                                .sortingOrder = kBranchOrder + 1,
                                .loop = false,
                                .burst = 10,
                                .lifetime = 0.8f,
                                .speedMin = {-1.5f, -0.5f},
                                .speedMax = {1.5f, 2.0f},
                                .gravity = {0, -9},
                                .spawnArea = {1.8f, 0.3f},
                                .sizeStart = 0.4f,
                                .sizeEnd = 0.3f,
                                .spinMin = -300,
                                .spinMax = 300,
                                .colorStart = Color::white(),
                                .colorEnd = Color::white().withAlpha(0)});
                break;
            }
            case branchs::branchbomb:
                // The first child shows the bomb, hanging near the tip.
                spriteObject(scene, "bomb", "bomb", {-0.45f, 0.42f, 0}, kBranchOrder + 2, &o).transform.scale = {0.7f, 0.7f, 1};
                // Only the template is stored here, so building a bomb branch creates no
                // explosion.
                branch.bombexplosion = bombExplosionTemplate(kEffectOrder, 0.7f);
                break;
            case branchs::nobranch: break;
        }
        return o;
    };
}

// Trunk pieces are pictures with no collider, so they never block the pet.
Template trunkTemplate() {
    return [](Scene& scene) -> GameObject& {
        GameObject& o = spriteObject(scene, "trunk", "game5trunk", {}, kTrunkOrder);
        // The two fixed pieces at the foot of the tree use the same sprite but are not given this
        // tag here.
        o.tag = "trunk";
        return o;
    };
}

}  // namespace

void authorGame5Scene(Scene& scene) {
    const Tuning& tuning = *scene.engine().services().tuning;
    const auto& sprites = *scene.engine().services().sprites;
    auto num = [&](const char* field, float fallback) { return tuning.number("game5", field, fallback); };
    data::addKeeper(scene);

    const float startY = num("startY", -3.0f);
    const float branchX = num("branchX", 2.0f);
    const float holdX = num("holdX", 1.5f);
    const float viewAbove = num("viewAbove", 2.0f);
    const float destroyerBelow = num("destroyerBelow", 3.0f);
    scene.camera.background = Color::rgb8(159, 216, 255);

    // The view; the camera is where it is.
    GameObject& view = scene.create("maincamera");
    view.transform.position = {0, startY + viewAbove, -10};

    // The pet hangs by its hands: its body's box sits on a branch's wood, the hand beside it feels
    // which branch it took.
    GameObject& holder = scene.create("pimbo");
    holder.tag = "Player";
    holder.transform.position = {-holdX, startY, 0};
    auto& body = holder.add<Rigidbody>(BodyType::Dynamic);
    body.fixedRotation = true;
    auto& grip = holder.add<Collider>(Collider::box({0.5f, 0.2f}));
    grip.offset = {0, 0.26f};
    grip.density = num("petDensity", 5.0f);
    grip.friction = 1.0f;
    GameObject& hand = scene.create("hand", &holder);
    hand.tag = "hand";
    hand.transform.position = {0, 0.1f, 0};
    hand.add<Collider>(Collider::circle(0.2f, true));
    pet::PetRig pet = pet::buildPet(scene, {num("petFeetX", 0.0f), num("petFeetY", -1.0f)}, num("petScale", 0.55f),
                                    kPetOrder, &holder);
    pet::wireLook(scene.create("customizationforgames").add<shop::customizationforgames>(), pet, scene);
    auto& motion = pet.root->add<pet::petmotion>(pet, sprites);
    auto& pose = pet.root->add<games::game5climbpose>(pet, motion);
    pose.armsUp = num("armsUp", 125.0f);

    // The sky behind the tree rises with the pet; the ground and the ledge it starts from stay.
    GameObject& sky = spriteObject(scene, "game5background", "game5background", {0, startY + viewAbove, 5}, -10);
    sky.get<SpriteRenderer>()->size = {5.8f, 12.0f};
    GameObject& ground = spriteObject(scene, "game5ground", "game5ground", {0, startY - 2.9f, 2}, kTrunkOrder + 1);
    (void)ground;
    // The trunk under the first row, down into the ground.
    spriteObject(scene, "trunkbase", "game5trunk", {0, startY, 1}, kTrunkOrder);
    spriteObject(scene, "trunkroot", "game5trunk", {0, startY - 3.0f, 1}, kTrunkOrder);
    GameObject& ledge = spriteObject(scene, "ledge", "game5ledge", {-branchX, startY, 0}, kBranchOrder);
    ledge.add<Collider>(Collider::box(kHoldBox));

    GameObject& destroyerObject = scene.create("destroyer");
    destroyerObject.transform.position = {0, startY - destroyerBelow, 0};
    destroyerObject.add<Collider>(Collider::box({6.4f, 0.8f}, true));
    spriteObject(scene, "destroyerSprite", "game5destroyer", {0, -1.0f, 0}, kDestroyerOrder, &destroyerObject);
    auto& destroyer = destroyerObject.add<games::game5destroyer>();

    GameObject& controllerObject = scene.create("branchcontroller");
    auto& game = controllerObject.add<games::game5branchcontroller>();
    destroyer.branchcontroller = &controllerObject;
    game.database = scene.find("database");
    game.maincamera = &view;
    game.destroyer = &destroyerObject;
    game.pimbo = &holder;
    game.rb = &body;
    game.anim = &motion;
    game.startY = startY;
    game.branchX = branchX;
    game.holdX = holdX;
    game.viewAbove = viewAbove;
    game.destroyerBelow = destroyerBelow;
    game.jumpDelay = num("jumpDelay", 0.25f);
    game.jumpTime = num("jumpTime", 0.25f);
    game.destroyerDelay = num("destroyerDelay", 0.5f);
    game.destroyerTime = num("destroyerTime", 0.5f);
    game.viewTime = num("viewTime", 0.5f);
    game.hardFrom = static_cast<int>(num("hardFrom", 1000));
    game.topUpRows = static_cast<int>(num("topUpRows", 5));
    game.patterns = intList(tuning, "patterns");
    game.hardPatterns = intList(tuning, "hardPatterns");
    BranchTiming timing{num("breakDelay", 0.4f), num("explosionLasts", 0.8f)};
    game.branchsolid = branchTemplate(branchs::branchsolid, timing);
    game.branchfragile = branchTemplate(branchs::branchfragile, timing);
    game.branchbomb = branchTemplate(branchs::branchbomb, timing);
    game.nobranch = branchTemplate(branchs::nobranch, timing);
    game.trunkpiece = trunkTemplate();

    auto& follow = sky.add<games::game5camera>();
    follow.pimbo = &holder;
    follow.offset = {0, viewAbove, 5};
    follow.branchcontroller = &controllerObject;

    authorSoundSources(scene, game, 6, "game5Music");
    wirePlacement(game, scene.create("admanager").add<services::game5admanager>());

    authorMiniGameUi(scene, game, game5UiNames(),
                     {N_("Climb the tree!"), N_("Jump left or right. Dodge bombs, gaps and breaking branches.")});

    // The two jump buttons, in the lower corners of the in-game panel.
    if (GameObject* panel = scene.find("ingamePanel")) {
        GameObject& left = uiAt(scene, "leftbutton", *panel, {0, 0}, {170, 200}, {280, 280});
        image(left, "game5jumpleft");
        PIMBO_BUTTON(left, games::game5branchcontroller, game, leftButton);
        GameObject& right = uiAt(scene, "rightbutton", *panel, {1, 0}, {-170, 200}, {280, 280});
        image(right, "game5jumpright");
        PIMBO_BUTTON(right, games::game5branchcontroller, game, rightButton);
    }
}

// The in-game panel's name is also the literal that the button code searches for, so the two must
// match.
FrameUiNames game5UiNames() {
    return {.startPanel = "startgamePanel",
            .inGamePanel = "ingamePanel",
            .score = "scoreText",
            .endPanel = "endgamePanel",
            .lastScore = "lastscoreText",
            .highScore = "highscoreText",
            .coins = "coinText"};
}

}  // namespace pimbo::scenes
