#include "scenes/game3_scene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/datas.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/sprite_renderer.h"
#include "engine/tuning.h"
#include "engine/ui_builder.h"
#include "games/game3/game3.h"
#include "pet/look_wiring.h"
#include "pet/pet_rig.h"
#include "pet/petmotion.h"
#include "scenes/minigame_ui.h"
#include "services/admanager.h"
#include "shop/customizationforgames.h"
#include "platform/texts.h"

namespace pimbo::scenes {

using namespace engine;
using games::game3platform;
using games::platforms;

namespace {

constexpr int kSkyOrder = -10;
constexpr int kPlatformOrder = 50;
constexpr int kScoreOrder = 300;
// The starting-again digit's height over the middle of the screen, in reference pixels.
constexpr float kCountdownY = 560;

// The sky changes with height: its tint runs through the colours, one colour every `step` units
// climbed from the start.
class game3sky : public Component {
public:
    SpriteRenderer* sky = nullptr;
    std::vector<Color> colors;
    // Divides the climb, so it has to stay above zero.
    float step = 60;
    float startY = 0;
    void update() override {
        // The empty check also protects the index arithmetic below, where size() - 1 would wrap
        // round to a huge number.
        if (!sky || colors.empty()) return;
        // Heights below the start count as zero, which keeps the cast to size_t from meeting a
        // negative number. A camera 90 units above startY with a step of 60 gives 1.5, halfway
        // from colour 1 to colour 2.
        float at = std::max(0.0f, (scene().camera.position.y - startY) / step);
        size_t i = std::min(static_cast<size_t>(at), colors.size() - 1);
        // Past the last colour both indices are the same, so the tint stays there however high the
        // camera goes: with three colours and at = 5, i and j are both 2.
        size_t j = std::min(i + 1, colors.size() - 1);
        sky->color = lerpColor(colors[i], colors[j], std::clamp(at - static_cast<float>(i), 0.0f, 1.0f));
    }
};

// One look serves all three platform kinds; the speeds and the slide limit are handed over
// whatever the kind.
struct PlatformLook {
    Vec2 size{1.6f, 0.44f};  // picture and area
    float topHeight = 0.2f;  // the solid top, at the picture's upper edge
    float minSpeed = 1, maxSpeed = 4, slideLimit = 2.5f;
};

Template platformTemplate(platforms kind, const std::string& spriteName, const PlatformLook& look,
                          GameObject* pet, Rigidbody* petBody) {
    // The capture copies the look and the sprite name, so the template still works after the
    // authoring function has returned. The pet and its body are captured as bare pointers and must
    // outlive it.
    return [=](Scene& scene) -> GameObject& {
        GameObject& o = spriteObject(scene, spriteName, spriteName, {}, kPlatformOrder);
        o.tag = "platform";
        auto* picture = o.get<SpriteRenderer>();
        picture->size = look.size;
        // The area covers the whole picture, while the solid part is a separate collider on a
        // child object, so that one can be switched without the other.
        auto& area = o.add<Collider>(Collider::box(look.size, true));
        GameObject& topObject = scene.create(spriteName + "top", &o);
        auto& top = topObject.add<Collider>(Collider::box({look.size.x * 0.94f, look.topHeight}));
        // Sets the top flush with the picture's upper edge: 0.44 / 2 - 0.2 / 2 = 0.12, so the
        // solid strip runs from 0.02 to 0.22 above the centre.
        top.offset = {0, look.size.y / 2 - look.topHeight / 2};
        top.friction = 0;
        // A new platform starts with nothing solid; game3platform gets the pointer to this
        // collider below.
        top.enabled = false;
        GameObject& score = spriteObject(scene, "scoresprite", "score100", {0, 0.55f, -1}, kScoreOrder, &o);
        auto& p = o.add<game3platform>();
        p.platformKind = kind;
        p.sprite = picture;
        p.scoreSprite = score.get<SpriteRenderer>();
        // Fills eleven slots, score100 to score200 in tens; n = 3 gives score130.
        for (int n = 0; n <= 10; ++n) p.scores[n] = sprite(scene, "score" + std::to_string(100 + 10 * n));
        p.top = &top;
        p.area = &area;
        p.pimbo = pet;
        p.pimborb = petBody;
        p.minSpeed = look.minSpeed;
        p.maxSpeed = look.maxSpeed;
        p.slideLimit = look.slideLimit;
        score.setActive(false);
        return o;
    };
}

}  // namespace

void authorGame3Scene(Scene& scene) {
    const Tuning& tuning = *scene.engine().services().tuning;
    const auto& sprites = *scene.engine().services().sprites;
    data::addKeeper(scene);
    auto num = [&](const char* component, const char* field, float fallback) {
        return tuning.number(component, field, fallback);
    };
    const char* kController = "game3platformcontroller";

    // The sky, kept behind the view by the camera.
    GameObject& sky = spriteObject(scene, "game3background", "game3background", {0, 0, 5}, kSkyOrder);
    sky.get<SpriteRenderer>()->size = {5.7f, 10.1f};

    // The pet, standing on the start platform.
    const float startY = num(kController, "startY", -2.0f);
    const float petScale = num("game3charactercontroller", "petScale", 0.42f);
    pet::PetRig pet = pet::buildPet(scene, {0, startY}, petScale, 100);
    GameObject& rig = *pet.root;
    rig.tag = "Player";
    auto& body = rig.add<Rigidbody>(BodyType::Dynamic);
    body.fixedRotation = true;
    auto& capsule = rig.add<Collider>(Collider::capsule({1.8f, 3.0f}));
    capsule.offset = {0, 1.5f};
    capsule.friction = 0;
    pet::wireLook(scene.create("customizationforgames").add<shop::customizationforgames>(), pet, scene);
    auto& motion = rig.add<pet::petmotion>(pet, sprites);
    auto& pose = rig.add<games::game3jumppose>();
    pose.anim = &motion;
    pose.arm1 = pet.layer("arm1");
    pose.arm2 = pet.layer("arm2");
    pose.leg1 = pet.layer("leg1");
    pose.leg2 = pet.layer("leg2");
    pose.body = pet.layer("body");

    GameObject& controllerObject = scene.create("game3platformcontroller");
    auto& game = controllerObject.add<games::game3platformcontroller>();
    game.pimbo = &rig;
    game.rb = &body;
    game.database = scene.find("database");
    game.position = {0, startY, 0};
    game.draws.minX = num(kController, "ranXMin", -2);
    game.draws.maxX = num(kController, "ranXMax", 2);
    game.draws.minGap = num(kController, "ranYMin", 2);
    game.draws.maxGap = num(kController, "ranYMax", 4);
    game.draws.cloudUpTo = tuning.integer(kController, "cloudUpTo", 25);
    game.draws.movingUpTo = tuning.integer(kController, "movingUpTo", 50);
    game.draws.batch = std::max(1, tuning.integer(kController, "batch", 100));
    game.draws.refillAtOrBelow = tuning.integer(kController, "refillAtOrBelow", 10);
    game.tiltSpeed = num(kController, "tiltSpeed", 10);
    game.tiltRiseSeconds = std::max(0.0f, num(kController, "tiltRiseSeconds", 0.5f));
    game.tiltFallSeconds = std::max(0.0f, num(kController, "tiltFallSeconds", 0.15f));
    // The pet's centre keeps part of its width inside either edge of the view.
    game.maxPetX = num(kController, "maxPetX", 2.4f);

    // The bounce: the impulse that sends the pet `bounceHeight` up from a standstill. The mass is
    // the capsule's as the physics builds it (two end circles and the box between them).
    auto& character = rig.add<games::game3charactercontroller>();
    character.pimborb = &body;
    character.anim = &motion;
    character.platformcontroller = &controllerObject;
    {
        float r = capsule.size.x * petScale / 2;
        float half = std::max(0.0f, capsule.size.y * petScale / 2 - r);
        float mass = capsule.density * (2 * 3.14159265f * r * r + 4 * r * half);
        float g = std::fabs(scene.engine().physics().gravity().y);
        float height = num("game3charactercontroller", "bounceHeight", 4.6f);
        character.bounce = mass * std::sqrt(2 * g * height);
    }
    character.comboSeconds = num("game3charactercontroller", "comboSeconds", 3);

    PlatformLook look;
    look.size = {num("game3platform", "width", 1.6f), num("game3platform", "height", 0.44f)};
    look.minSpeed = num("game3platform", "movingSpeedMin", 1);
    look.maxSpeed = num("game3platform", "movingSpeedMax", 4);
    look.slideLimit = num("game3platform", "slideLimit", 2.5f);
    game.platform = platformTemplate(platforms::platform, "platform", look, &rig, &body);
    game.platformCloud = platformTemplate(platforms::platformCloud, "platformCloud", look, &rig, &body);
    game.platformMoving = platformTemplate(platforms::platformMoving, "platformMoving", look, &rig, &body);
    // The start platform under the pet's feet: the first touch lets the pet drop onto it.
    game.placePlatform({0, startY - look.size.y / 2, 0});

    // The remover under the view: a moving area (a kinematic body that its transform carries).
    GameObject& remover = scene.create("destroyer");
    remover.add<Rigidbody>(BodyType::Kinematic).gravityScale = 0;
    remover.add<Collider>(Collider::box({num("game3destroyer", "width", 30), 1.0f}, true));
    auto& destroyer = remover.add<games::game3destroyer>();
    destroyer.platformcontroller = &controllerObject;
    destroyer.belowView = num("game3destroyer", "belowView", 1.0f);
    game.destroyer = &remover;

    // The camera trails the pet; the sky and the remover go with it.
    GameObject& cameraObject = scene.create("maincamera");
    auto& camera = cameraObject.add<games::game3camera>();
    camera.pimbo = &rig;
    camera.platformcontroller = &controllerObject;
    camera.offset = {num("game3camera", "offsetX", 0), num("game3camera", "offsetY", 2.0f), -10};
    camera.background = &sky;
    camera.snap();
    remover.transform.position = {scene.camera.position.x, scene.camera.position.y - 7, 0};

    auto& tint = sky.add<game3sky>();
    tint.sky = sky.get<SpriteRenderer>();
    tint.startY = scene.camera.position.y;
    tint.step = num("game3sky", "colorStep", 60);
    if (const auto* colors = tuning.value("game3sky", "colorList"); colors && colors->is_array())
        for (const auto& c : *colors)
            if (c.is_string())
                if (auto parsed = parseHtmlColor("#" + c.get<std::string>())) tint.colors.push_back(*parsed);
    if (tint.colors.empty()) tint.colors.push_back(Color::white());
    tint.sky->color = tint.colors.front();

    authorSoundSources(scene, game, 3, "game3Music");
    wirePlacement(game, scene.create("admanager").add<services::game3admanager>());

#ifdef __EMSCRIPTEN__
    // A phone's browser: the device's tilt, or a finger held on one side where it has none.
    const char* howToPlay = N_("Tilt or hold a side to steer. Land on new platforms for combos.");
#else
    // A computer: the arrow keys are the tilt.
    const char* howToPlay = N_("Hold the arrow keys to steer. Land on new platforms for combos.");
#endif
    authorMiniGameUi(scene, game, game3UiNames(), {N_("Jump up!"), howToPlay});
    // The countdown to play again stands well above the pet, which it holds just under the middle
    // of the view meanwhile: where the frame puts it, the digit would hide the pet's face.
    if (GameObject* count = scene.find("startingagaintext"); count && count->rect)
        count->rect->anchoredPosition = {0, kCountdownY};
}

FrameUiNames game3UiNames() {
    return {.startPanel = "startgamePanel",
            .inGamePanel = "",
            .score = "scoreText",
            .endPanel = "endgamePanel",
            .lastScore = "lastscoreText",
            .highScore = "highscoreText",
            .coins = "coinText"};
}

}  // namespace pimbo::scenes
