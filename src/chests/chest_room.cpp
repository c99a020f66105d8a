#include "chests/chest_room.h"

#include <string>
#include <vector>

#include "chests/chests.h"
#include "chests/skinreward.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/sprite_renderer.h"
#include "engine/ui_follow.h"
#include "engine/ui_builder.h"
#include "platform/texts.h"

namespace pimbo::chests {

using namespace engine;
using engine::image;
using engine::label;
using engine::uiAt;
using engine::uiFill;

namespace {

const Color kInk = Color::rgb8(59, 43, 63);
const Color kGold = Color::rgb8(255, 210, 63);
constexpr int kTimerCanvasOrder = 1;  // with the room, under the arrows and bars
constexpr int kRewardCanvasOrder = 20;  // over every bar and notice, under the loading screen
// The countdown under each chest, moved a little towards the room's middle so that the weekly
// chest's "6:23:59:59" stays clear of the screen's edge (world units from the chest's centre).
const Vec2 kTimerBelowChest{0.35f, -1.3f};

// The chest's contact area covers its picture, less the transparent margin around the box.
void makeTappable(GameObject& chest, const std::string& tag) {
    chest.tag = tag;
    Vec2 size{1.8f, 1.6f};
    if (auto* r = chest.get<SpriteRenderer>()) size = r->drawSize() * 0.85f;
    chest.add<Collider>(Collider::box(size));
}

ParticleSystem& addSparkle(Scene& scene, GameObject& chest, const std::string& name, Color tint) {
    GameObject& o = scene.create(name, &chest);
    o.transform.position = {0, 0.3f, 0};
    return o.add<ParticleSystem>(ParticleDef{.sprite = engine::sprite(scene, "particle_star"),
                                             .sortingOrder = 30,
                                             .loop = false,
                                             .burst = 24,
                                             .lifetime = 1.1f,
                                             .speedMin = {-2.6f, 2.0f},
                                             .speedMax = {2.6f, 5.0f},
                                             .gravity = {0, -6.0f},
                                             .spawnArea = {1.0f, 0.3f},
                                             .sizeStart = 0.45f,
                                             .sizeEnd = 0.15f,
                                             .spinMin = -240,
                                             .spinMax = 240,
                                             .colorStart = tint,
                                             .colorEnd = tint.withAlpha(0)});
}

// `towardsMiddle`: +1 for the chest at the left, -1 for the one at the right.
Text& timerLabel(Scene& scene, GameObject& timerCanvas, const std::string& name, GameObject& chest, float towardsMiddle) {
    RectTransform rt;
    rt.anchorMin = rt.anchorMax = {0, 0};  // UiFollow places it from the canvas's lower left
    rt.sizeDelta = {420, 90};
    GameObject& o = scene.createUI(name, &timerCanvas, rt);
    o.add<UiFollow>(&chest, Vec2{kTimerBelowChest.x * towardsMiddle, kTimerBelowChest.y});
    Text& t = label(o, "", 50, Color::white());
    t.outline = kInk;
    return t;
}

// The part of a picture an item fills, from its left, top, right and bottom edges as fractions of
// the picture measured from the top left, with a margin around it.
Rect focusOn(float left, float top, float right, float bottom, float margin = 0.06f) {
    return {left - margin, 1 - bottom - margin, right - left + 2 * margin, bottom - top + 2 * margin};
}

// Where each matrix row's items sit on their pictures. The face and clothing items are drawn in
// their place on a whole pet-sized picture; walls and floors are whole surfaces, shown smaller so
// they read as a swatch; the furniture fills its picture.
std::vector<Rect> itemFocus() {
    const Rect surface = focusOn(0, 0, 1, 1, 0.2f);
    const Rect furniture = focusOn(0, 0, 1, 1, 0.05f);
    return {focusOn(0.24f, 0.33f, 0.76f, 0.89f),  // facial hair
            focusOn(0.27f, 0.25f, 0.74f, 0.62f),  // make-up
            focusOn(0.25f, 0.28f, 0.75f, 0.70f),  // glasses
            focusOn(0.19f, 0.02f, 0.81f, 0.37f),  // hats
            focusOn(0.27f, 0.53f, 0.73f, 0.85f),  // upper clothes
            focusOn(0.26f, 0.74f, 0.74f, 0.92f),  // bottom clothes
            surface, surface, surface, surface, surface, surface, surface, surface,
            furniture, furniture, furniture, furniture};
}

// Item pictures are drawn white to take the look's colours; on the panel each row shows in the
// colour a new player's look gives it.
std::vector<Color> itemTints() {
    const char* hex[] = {"7A5230FF", "FF8FB1FF", "8FD3FFFF", "FFD36EFF", "7FD6C4FF", "7C9CE8FF",
                         "C9B3FFFF", "C8EBFFFF", "FFECA0FF", "FFD7BEFF", "D7A578FF", "DCF0FFFF",
                         "FFCDAFFF", "D2C3FFFF", "FFBEDCFF", "FFECA0FF", "FFC8E6FF", "E6F4FFFF"};
    std::vector<Color> tints;
    for (const char* h : hex) tints.push_back(parseHtmlColor(std::string("#") + h).value_or(Color::white()));
    return tints;
}

}  // namespace

void authorChestRoom(Scene& scene) {
    GameObject& stChest = *scene.find("stChest");
    GameObject& leChest = *scene.find("leChest");
    makeTappable(stChest, "standartchest");
    makeTappable(leChest, "legendarychest");

    GameObject& object = scene.create("chestobject");
    auto& items = object.add<skinreward>();
    useItemSprites(items, *scene.engine().services().sprites);
    auto& c = object.add<chests>();
    c.stChest = &stChest;
    c.leChest = &leChest;
    c.stchestopen = engine::sprite(scene, "stChestOpen");
    c.stchestclose = engine::sprite(scene, "stChestClosed");
    c.lechestopen = engine::sprite(scene, "leChestOpen");
    c.lechestclose = engine::sprite(scene, "leChestClosed");
    c.stSparkle = &addSparkle(scene, stChest, "stSparkle", kGold);
    c.leSparkle = &addSparkle(scene, leChest, "leSparkle", Color::rgb8(255, 160, 220));
    c.database = scene.find("database");
    c.homeobject = scene.find("homeobject");
    c.notificationobject = scene.find("notificationobject");

    GameObject& timers = engine::canvas(scene, "chestTimerCanvas", kTimerCanvasOrder);
    c.stTimer = &timerLabel(scene, timers, "stTimer", stChest, 1);
    c.leTimer = &timerLabel(scene, timers, "leTimer", leChest, -1);

    // The reward panel: a dimmer over everything (it also keeps presses off the room), and a
    // panel that grows in from below with the reward shown big on it.
    GameObject& canvas = engine::canvas(scene, "rewardcanvas", kRewardCanvasOrder);
    c.rewardcanvas = &canvas;
    GameObject& dim = uiFill(scene, "darkbackground", canvas);
    c.darkbackground = &image(dim, "dimmer", Color::rgb8(20, 12, 28, 0));

    GameObject& panel = uiAt(scene, "rewardpanel", canvas, {0.5f, 0.5f}, {0, 0}, {900, 1100});
    c.rewardpanel = &image(panel, "rewardpanel");
    Text& title = label(uiAt(scene, "rewardtitle", panel, {0.5f, 1}, {0, -110}, {820, 110}), tr("You got a prize!"), 70, Color::white());
    title.outline = kInk;

    GameObject& picture = uiAt(scene, "rewardimage", panel, {0.5f, 0.5f}, {0, 70}, {520, 520});
    c.rewardimage = &image(picture, "transparent");
    c.rewardimage->preserveAspect = true;
    c.rewardimage->raycastTarget = false;
    c.itemfocus = itemFocus();
    c.itemtint = itemTints();

    Text& x = label(uiAt(scene, "rewardx", panel, {0.5f, 0.5f}, {0, -260}, {500, 150}), "x0", 130, kGold);
    x.outline = kInk;
    c.rewardx = &x;

    GameObject& coin = uiAt(scene, "coinimage", panel, {0.5f, 0.5f}, {0, 110}, {380, 380});
    image(coin, "coinicon").preserveAspect = true;
    c.coinimage = &coin;
    Text& coins = label(uiAt(scene, "cointext", panel, {0.5f, 0.5f}, {0, -200}, {820, 170}), "0", 140, kGold);
    coins.outline = kInk;
    c.cointext = &coins;

    Text& unlocked =
        label(uiAt(scene, "unlockedtext", panel, {0.5f, 0.5f}, {0, -260}, {820, 120}), tr("New item unlocked!"), 72, kInk);
    c.unlockedtext = &unlocked;

    GameObject& ok = uiAt(scene, "okbutton", panel, {0.5f, 0}, {0, 140}, {320, 150});
    image(ok, "okbutton");
    // Escape and Enter take the prize too, as on every other panel.
    Button& taking = PIMBO_BUTTON(ok, chests, c, OkButton);
    taking.onEscape = taking.onConfirm = true;
    c.okbutton = &ok;
}

}  // namespace pimbo::chests
