#include "scenes/home_scene.h"

#include <string>

#include "chests/chest_room.h"
#include "chests/chests.h"
#include "data/datas.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/sprite_renderer.h"
#include "engine/sprites.h"
#include "engine/tuning.h"
#include "engine/ui_builder.h"
#include "engine/ui_follow.h"
#include "home/changerooms.h"
#include "home/dragdrop.h"
#include "home/dragdropsoap.h"
#include "home/emotes.h"
#include "home/firstrunhint.h"
#include "home/foodshowroom.h"
#include "home/homescript.h"
#include "home/rooms.h"
#include "pet/look_wiring.h"
#include "pet/pet_rig.h"
#include "pet/petmotion.h"
#include "scenes/common_ui.h"
#include "services/admanager.h"
#include "services/notification_banner.h"
#include "services/notifications.h"
#include "shop/customization.h"
#include "platform/texts.h"

namespace pimbo::scenes {

using namespace engine;
using namespace pet;
using home::buildRooms;
using home::kFrontOrder;
using home::kHeldOrder;
using home::kPetOrder;
using home::homescript;

namespace {

const char* const kFoodNames[9] = {"Apple", "Watermelon", "Avokado", "Banana", "Chocolate",
                                   "Cake",  "Pizza",      "Burger",  "Energydrink"};
const char* const kFoodButtonNames[9] = {"appleButton",     "watermelonButton", "avokadoButton",
                                         "bananaButton",    "chocolateButton",  "cakeButton",
                                         "pizzaButton",     "burgerButton",     "energydrinkButton"};
const Color kInk = Color::rgb8(59, 43, 63);
// The food carousel: its size against its picture's, and the height of its foot above the screen's
// (reference pixels), just over the navigation bar.
constexpr float kCarouselScale = 0.84f;
constexpr float kCarouselBottom = 192;
// The food shop's card against its picture's size: narrow enough to leave the room arrows clear.
constexpr float kShopScale = 0.72f;

// The sleep button shows a moon while the pet is awake and a sun while it sleeps.
class sleepbuttonface : public Component {
public:
    Image* face = nullptr;
    const homescript* home = nullptr;
    const Sprite* moon = nullptr;
    const Sprite* sun = nullptr;
    void update() override { face->sprite = home->inSleep ? sun : moon; }
};

// The bedroom at night: the window shows the night sky, and while the pet lies asleep the front
// of its bed (the blanket) is drawn over it, in the bed's own picture and colour.
class bedroomnight : public Component {
public:
    const homescript* home = nullptr;
    const pet::petmotion* pet = nullptr;
    GameObject* day = nullptr;
    GameObject* night = nullptr;
    SpriteRenderer* bed = nullptr;
    SpriteRenderer* cover = nullptr;
    void update() override {
        if (day) day->setActive(!home->inSleep);
        if (night) night->setActive(home->inSleep);
        if (!bed || !cover) return;
        bool tucked = home->inSleep && pet->currentState() == "sleeping";
        if (bed->sprite != coverOf_) {
            coverOf_ = bed->sprite;
            cover->sprite = bed->sprite ? engine().services().sprites->get(bed->sprite->name + "front") : nullptr;
        }
        cover->color = bed->color;
        cover->enabled = tucked && cover->sprite;
    }

private:
    const Sprite* coverOf_ = nullptr;
};

// Where the grown need bubble stands (world units): right of the pet's head, under the gear.
const Vec3 kBubbleGrownAt{1.35f, 1.85f, 0};
// Where the sleeping pet lies: its body's pivot, from the bed's centre, with the head on the pillow.
const Vec2 kSleepSpotOnBed{0.2f, -0.26f};
// The moon shines in the window's upper right pane, from the centre of the glass.
const Vec2 kMoonInWindow{0.33f, 0.47f};
// The lamp's shade, above the lamp's centre.
const Vec2 kShadeOnLamp{0, 1.29f};

// A light of the night, drawn over the darkening and kept over the world object it belongs to.
GameObject& nightLight(Scene& scene, GameObject& night, const std::string& name, Vec2 size, GameObject* over,
                       Vec2 offset) {
    RectTransform rt;
    rt.anchorMin = rt.anchorMax = {0, 0};  // UiFollow places it from the lower left
    rt.sizeDelta = size;
    GameObject& o = scene.createUI(name, &night, rt);
    image(o, name).raycastTarget = false;
    if (over) o.add<UiFollow>(over, offset);
    return o;
}

// A draggable food made from its template when the player takes it out of the fridge.
Template draggableFood(int kind) {
    return [kind](Scene& scene) -> GameObject& {
        GameObject& o = spriteObject(scene, std::string("draggable") + kFoodNames[kind], "food" + std::to_string(kind),
                                     {0, 0, -1}, kHeldOrder);
        o.tag = kind == 8 ? "energydrink" : "food";
        o.transform.scale = {1.25f, 1.25f, 1};
        o.add<Rigidbody>(BodyType::Kinematic);
        o.add<Collider>(Collider::circle(0.38f, true));
        o.add<home::dragdrop>().food = kind;
        return o;
    };
}

struct HomeParts {
    PetRig pet;
    GameObject* database = nullptr;
    GameObject* background = nullptr;
    homescript* home = nullptr;
    home::changerooms* rooms = nullptr;
};

void authorPet(Scene& scene, HomeParts& parts) {
    const Tuning& tuning = *scene.engine().services().tuning;
    parts.pet = buildPet(scene, {0, tuning.number("homescene", "petFeetY", -2.65f)}, 0.9f, kPetOrder);
    GameObject& rig = *parts.pet.root;
    // Two contact areas: the whole pet, and its mouth for feeding in the kitchen.
    auto& capsule = rig.add<Collider>(Collider::capsule({2.0f, 3.1f}));
    capsule.offset = {0, 1.6f};
    auto& circle = rig.add<Collider>(Collider::circle(0.62f));
    circle.offset = {0, 1.62f};
    circle.enabled = false;
    parts.rooms->petCapsuleCollider = &capsule;
    parts.rooms->petCircleCollider = &circle;
}

void authorBubble(Scene& scene, HomeParts& parts) {
    GameObject& bubble = scene.create("emotebubble");
    bubble.transform.position = {1, 2, 0};
    bubble.transform.scale = {0.012f, 0.012f, 0};
    bubble.transform.rotation = {45, 45, 0};
    // Sized so that at the grown scale of 0.12 the bubble is 2.3 units wide.
    GameObject& cloud = spriteObject(scene, "emotebubblecloud", "bubble", {0, 0, 0}, kHeldOrder + 20, &bubble);
    auto* cloudSprite = cloud.get<SpriteRenderer>();
    cloudSprite->size = {19.2f, 17.4f};
    cloudSprite->color.a = 0;
    GameObject& picture = spriteObject(scene, "emotebubblepicture", "playgameSprite", {1.37f, 1.27f, 0}, kHeldOrder + 21, &bubble);
    auto* pictureSprite = picture.get<SpriteRenderer>();
    pictureSprite->size = {11.0f, 11.0f};
    pictureSprite->color.a = 0;
    bubble.setActive(false);

    GameObject& o = scene.create("emotes");
    auto& e = o.add<home::emotes>();
    e.emotebubble = &bubble;
    e.bubbleCloud = cloudSprite;
    e.bubblePicture = pictureSprite;
    const auto& sprites = *scene.engine().services().sprites;
    e.cleanSprite = sprites.get("cleanSprite");
    e.eatSprite = sprites.get("eatSprite");
    e.playgameSprite = sprites.get("playgameSprite");
    e.sleepSprite = sprites.get("sleepSprite");
    e.energydrinkSprite = sprites.get("energydrinkSprite");
    e.database = parts.database;
    e.homeobject = &parts.home->gameObject();
    // Grown, the bubble floats by the pet's head, lower than its top corner so that it keeps clear
    // of the settings gear under the status panel.
    e.grownAt = kBubbleGrownAt;
}

void authorSoap(Scene& scene, HomeParts& parts) {
    const Tuning& tuning = *scene.engine().services().tuning;
    GameObject& soap = *scene.find("soap");
    soap.add<Rigidbody>(BodyType::Kinematic);
    soap.add<Collider>(Collider::box({0.95f, 0.65f}));
    auto& s = soap.add<home::dragdropsoap>();
    // The resting place rides on the room strip, like the soap itself.
    Vec3 onStrip = soap.parent()->transform.position + soap.transform.position;
    soap.setParent(parts.background);
    soap.transform.position = onStrip;
    s.soapBed = onStrip;
    s.timeGoingBed = tuning.number("dragdropsoap", "timeGoingBed", 0.6f);
    s.lerpTime = tuning.number("dragdropsoap", "lerpTime", 1.0f);
    s.transparentColor = parseHtmlColor("#" + tuning.text("dragdropsoap", "transparentColor", "FFFFFF00")).value_or(Color{1, 1, 1, 0});
    s.headdirtyobject = parts.pet.layer("headdirtyobject");
    s.bodyupperdirtyobject = parts.pet.layer("bodyupperdirtyobject");
    s.bodylowerdirtyobject = parts.pet.layer("bodylowerdirtyobject");
    s.arm2upperdirtyobject = parts.pet.layer("arm2upperdirtyobject");
    s.arm2lowerdirtyobject = parts.pet.layer("arm2lowerdirtyobject");
    s.arm1upperdirtyobject = parts.pet.layer("arm1upperdirtyobject");
    s.arm1lowerdirtyobject = parts.pet.layer("arm1lowerdirtyobject");
    s.leg2upperdirtyobject = parts.pet.layer("leg2upperdirtyobject");
    s.leg2lowerdirtyobject = parts.pet.layer("leg2lowerdirtyobject");
    s.leg1upperdirtyobject = parts.pet.layer("leg1upperdirtyobject");
    s.leg1lowerdirtyobject = parts.pet.layer("leg1lowerdirtyobject");
    s.homeobject = &parts.home->gameObject();

    GameObject& bubbles = scene.create("bubbles", &soap);
    s.bubbles = &bubbles.add<ParticleSystem>(ParticleDef{.sprite = sprite(scene, "particle_bubble"),
                                                         .sortingOrder = kHeldOrder + 5,
                                                         .loop = false,
                                                         .burst = 14,
                                                         .lifetime = 1.6f,
                                                         .speedMin = {-0.8f, 0.2f},
                                                         .speedMax = {0.8f, 1.2f},
                                                         .spawnArea = {0.9f, 0.5f},
                                                         .sizeStart = 0.22f,
                                                         .sizeEnd = 0.5f,
                                                         .wobble = 0.4f});
    parts.rooms->soap = &soap;
    parts.home->soap = &soap;
}

void authorFridge(Scene& scene, HomeParts& parts) {
    const Tuning& tuning = *scene.engine().services().tuning;
    GameObject& o = scene.create("foodshowroom");
    auto& room = o.add<home::foodshowroom>();
    room.database = parts.database;
    room.roomobject = parts.background;
    room.minX = tuning.number("foodshowroom", "minX", -1.5f);
    room.maxX = tuning.number("foodshowroom", "maxX", 1.5f);
    room.minY = tuning.number("foodshowroom", "minY", -1.0f);
    room.maxY = tuning.number("foodshowroom", "maxY", 0.0f);
    for (int i = 0; i < 9; ++i) room.draggables[i] = draggableFood(i);

    // The carousel, low on the screen between the pet's feet and the navigation bar. It is drawn at
    // kCarouselScale of its picture's own size; every place on it is given in the picture's pixels.
    GameObject& carousel = canvas(scene, "foodCanvas", 4);
    room.foodCanvas = &carousel;
    const float k = kCarouselScale;
    auto onStrip = [&](const std::string& name, GameObject& parent, Vec2 anchor, Vec2 at, Vec2 size) -> GameObject& {
        return uiAt(scene, name, parent, anchor, at * k, size * k);
    };
    GameObject& strip = uiAt(scene, "carouselpanel", carousel, {0.5f, 0}, {0, kCarouselBottom + 150 * k}, Vec2{1000, 300} * k);
    image(strip, "carouselpanel");
    for (int i = 0; i < 9; ++i) {
        GameObject& entry = onStrip(kFoodButtonNames[i], strip, {0.5f, 0.5f}, {0, 14}, {170, 170});
        image(entry, "food" + std::to_string(i)).preserveAspect = true;
        PIMBO_BUTTON(entry, home::foodshowroom, room, OnClickFood, i);
        entry.setActive(false);
        room.foodButtons[i] = &entry;
    }
    GameObject& plus = onStrip("foodPlus", strip, {0.5f, 0.5f}, {0, 10}, {170, 170});
    image(plus, "plusbutton");
    PIMBO_BUTTON(plus, home::foodshowroom, room, OpenShop);
    plus.setActive(false);
    room.foodPlus = &plus;
    GameObject& left = onStrip("foodshowroom.Lbut", strip, {0.5f, 0.5f}, {-390, 9}, {140, 140});
    image(left, "arrowleft");
    withTick(PIMBO_BUTTON(left, home::foodshowroom, room, OnClickLeftButton));
    GameObject& right = onStrip("foodshowroom.Rbut", strip, {0.5f, 0.5f}, {390, 9}, {140, 140});
    image(right, "arrowright");
    withTick(PIMBO_BUTTON(right, home::foodshowroom, room, OnClickRightButton));
    room.Lbut = &left;
    room.Rbut = &right;
    // The count sits in the well under the food (its centre 58 px above the strip's foot).
    GameObject& counter = onStrip("foodCounter", strip, {0.5f, 0}, {0, 58}, {400, 56});
    room.foodCounter = &label(counter, "", 40);
    room.foodCounter->outline = kInk.withAlpha(0.9f);

    // The food shop: nine foods with their prices, and the coins. The room arrows are hidden while
    // it is open (its close button is the way out); drawn at kShopScale of its picture, every place
    // on it given in the picture's pixels from its top left corner.
    GameObject& shop = canvas(scene, "foodShopCanvas", 6);
    room.foodShopCanvas = &shop;
    const float q = kShopScale;
    const Vec2 card{1000, 1400};
    GameObject& panel = uiAt(scene, "foodshoppanel", shop, {0.5f, 0.5f}, {0, 20}, card * q);
    image(panel, "foodshoppanel");
    auto onCard = [&](const std::string& name, GameObject& parent, Vec2 topLeft, Vec2 size) -> GameObject& {
        return uiAt(scene, name, parent, {0, 1}, Vec2{topLeft.x + size.x / 2, -(topLeft.y + size.y / 2)} * q, size * q);
    };
    // The header: the title at the left, the coins at the right, clear of the close button.
    Text& title = label(onCard("foodShopTitle", panel, {50, 40}, {500, 130}), tr("Food shop"), 54, kInk);
    title.align = TextAlign::Left;
    image(onCard("foodShopCoinIcon", panel, {590, 65}, {80, 80}), "coinicon");
    room.moneyText = &label(onCard("foodshowroom.moneyText", panel, {685, 60}, {190, 90}), "0", 40, kInk);
    room.moneyText->align = TextAlign::Left;
    for (int i = 0; i < 9; ++i) {
        const std::string n = std::to_string(i);
        // Slot (x, y) from the panel's top left corner; each slot is 280 x 330.
        Vec2 slotAt{60 + 300.0f * static_cast<float>(i % 3), 270 + 360.0f * static_cast<float>(i / 3)};
        GameObject& slot = onCard("foodShopSlot" + n, panel, slotAt, {280, 330});
        image(onCard("foodShopFood" + n, slot, {60, 15}, {160, 160}), "food" + n).preserveAspect = true;
        GameObject& buy = onCard("foodShopBuy" + n, slot, {10, 205}, {260, 110});
        image(buy, "buybutton");
        homescript* home = parts.home;
        PIMBO_BUTTON(buy, homescript, *home, BuyingFood, i);
        // The price, right of the coin on the button's upper part.
        label(onCard("foodShopPrice" + n, buy, {95, 10}, {150, 80}), formatNumber(homescript::kFoodPrices[i]), 36);
    }
    GameObject& close = uiAt(scene, "foodShopClose", panel, {1, 1}, Vec2{-20, -20} * q, Vec2{130, 130} * q);
    image(close, "closebutton");
    // The shop has no one main button (a key must never buy), so Enter closes it as Escape does.
    Button& closing = PIMBO_BUTTON(close, home::foodshowroom, room, CloseShop);
    closing.onEscape = closing.onConfirm = true;
    shop.setActive(false);
    carousel.setActive(false);
}

void authorNotices(Scene& scene, HomeParts& parts) {
    homescript& home = *parts.home;
    GameObject& layer = canvas(scene, "coinshopcanvas", 7);
    home.coinshopcanvas = &layer;
    image(uiFill(scene, "coinshopDimmer", layer), "dimmer", Color{0, 0, 0, 0.45f});

    CoinsNotice coins = authorCoinsNotice(scene, layer, PIMBO_ACTION(homescript, home, closeCoinShop2));
    home.coinshoppanel2 = coins.panel;
    home.coinshoppanel2youneedtext = coins.youneedtext;

    // Opened over the same dimmed layer as the coins notice.
    EnergyNotice energy = authorEnergyNotice(scene, layer, tr("Low on energy? Give your pimbo an energy drink or put it to bed."),
                                             tr("Not enough energy to play! Your pimbo needs at least 5."),
                                             PIMBO_ACTION(homescript, home, closeEnergyDrinkShop), false, true);
    home.energydrinkshoppanel = energy.panel;
    home.energytext = energy.energytext;
    home.noenergytext = energy.noenergytext;
    layer.setActive(false);
}

}  // namespace

void authorHomeScene(Scene& scene) {
    const auto& sprites = *scene.engine().services().sprites;
    const Tuning& tuning = *scene.engine().services().tuning;
    scene.camera.background = Color::rgb8(255, 236, 214);
    HomeParts parts;

    auto& keeper = data::addKeeper(scene);
    parts.database = &keeper.gameObject();

    addMusic(scene, "homeMusic");

    // The rooms on their sliding strip.
    GameObject& background = scene.create("background");
    parts.background = &background;
    buildRooms(scene, background);
    parts.rooms = &background.add<home::changerooms>();
    parts.rooms->background = &background;

    GameObject& homeObject = scene.create("homeobject");
    parts.home = &homeObject.add<homescript>();
    homescript& home = *parts.home;
    home.database = parts.database;
    home.soundeffectSRC = &homeObject.add<AudioSource>();
    home.howMinutesPer1Hunger = tuning.integer("homescript", "howMinutesPer1Hunger", 12);
    home.howMinutesPer1Energy = tuning.integer("homescript", "howMinutesPer1Energy", 1);

    authorPet(scene, parts);
    pet::wireLook(parts.database->add<shop::customization>(), parts.pet, scene);
    home.pimboHead = parts.pet.sprite("head");
    home.pimboMouth = parts.pet.sprite("mouth");
    home.pimbotears = parts.pet.sprite("pimbotears");
    home.foodSprite = parts.pet.sprite("foodSprite");
    home.pimboHeadHappy = sprites.get("pimboHeadHappy");
    home.pimboMouthHappy = sprites.get("pimboMouthHappy");
    home.pimboHeadSad = sprites.get("pimboHeadSad");
    home.pimboMouthSad = sprites.get("pimboMouthSad");
    home.pimbotearsSad = sprites.get("pimbotearsSad");
    home.pimboHeadSleepy = sprites.get("pimboHeadSleepy");
    home.pimboMouthSleepy = sprites.get("pimboMouthSleepy");
    home.anim = &parts.pet.root->add<pet::petmotion>(parts.pet, sprites);
    GameObject* bed = scene.find("bed");
    home.anim->sleepPlace = bed;
    home.anim->sleepSpot = kSleepSpotOnBed;

    // The sleeping pet's "z"s rise from the pillow.
    GameObject& zzz = scene.create("zzz", bed ? bed : parts.pet.root);
    zzz.transform.position = bed ? Vec3{-0.3f, 0.76f, 0} : Vec3{0.9f, 2.9f, 0};
    home.zzz = &zzz.add<ParticleSystem>(ParticleDef{.sprite = sprite(scene, "particle_z"),
                                                    .sortingOrder = kHeldOrder + 10,
                                                    .rate = 1.1f,
                                                    .lifetime = 2.6f,
                                                    .speedMin = {0.15f, 0.35f},
                                                    .speedMax = {0.35f, 0.6f},
                                                    .spawnArea = {0.1f, 0.1f},
                                                    .sizeStart = 0.25f,
                                                    .sizeEnd = 0.6f,
                                                    .wobble = 0.25f,
                                                    .colorStart = Color::rgb8(201, 179, 255),
                                                    .colorEnd = Color::rgb8(255, 255, 255, 0)});

    authorSoap(scene, parts);
    authorBubble(scene, parts);
    authorFridge(scene, parts);

    // The night, over the world and under the controls: the room darkens, and the moon in the window
    // and the bedside lamp, which is on while the pet sleeps, shine over the dark.
    GameObject& night = canvas(scene, "nightCanvas", 1);
    GameObject& nightImage = uiFill(scene, "nightImage", night);
    home.nightImage = &image(nightImage, "night", Color{1, 1, 1, 0.62f});
    home.nightImage->raycastTarget = false;
    GameObject* nightSky = scene.find("bedroomwindownight");
    nightLight(scene, nightImage, "moonlight", {200, 200}, nightSky, kMoonInWindow);
    home.lampGlow = &nightLight(scene, nightImage, "lamplight", {640, 640}, scene.find("lampbody"), kShadeOnLamp);
    nightImage.setActive(false);
    auto& bedroom = homeObject.add<bedroomnight>();
    bedroom.home = &home;
    bedroom.pet = home.anim;
    bedroom.day = scene.find("bedroomwindow");
    bedroom.night = nightSky;
    if (bed) {
        bedroom.bed = bed->get<SpriteRenderer>();
        bedroom.cover = spriteObject(scene, "bedcover", "transparent", {0, 0, 0}, kFrontOrder, bed).get<SpriteRenderer>();
        bedroom.cover->enabled = false;
    }

    // Room arrows.
    GameObject& controls = canvas(scene, "homeCanvas", 2);
    home.homeCanvas = &controls;
    GameObject& left = uiAt(scene, "changerooms.Lbut", controls, {0, 0.5f}, {95, 40}, {150, 150});
    image(left, "arrowleft");
    withTick(PIMBO_BUTTON(left, home::changerooms, *parts.rooms, OnClickLeftButton));
    GameObject& right = uiAt(scene, "changerooms.Rbut", controls, {1, 0.5f}, {-95, 40}, {150, 150});
    image(right, "arrowright");
    withTick(PIMBO_BUTTON(right, home::changerooms, *parts.rooms, OnClickRightButton));
    parts.rooms->Lbut = &left;
    parts.rooms->Rbut = &right;
    parts.rooms->fridge = scene.find("foodshowroom")->get<home::foodshowroom>();

    // The sleep button stays reachable while the pet sleeps.
    GameObject& sleepLayer = canvas(scene, "sleepCanvas", 3);
    home.sleepCanvas = &sleepLayer;
    GameObject& sleepButton = uiAt(scene, "sleepButton", sleepLayer, {1, 0}, {-150, 360}, {210, 210});
    auto& face = sleepButton.add<sleepbuttonface>();
    face.face = &image(sleepButton, "sleepbutton");
    face.home = &home;
    face.moon = sprites.get("sleepbutton");
    face.sun = sprites.get("wakebutton");
    PIMBO_BUTTON(sleepButton, homescript, home, sleepButton);
    parts.rooms->sleepButton = &sleepButton;

    authorStatusPanel(scene, keeper, PIMBO_ACTION(homescript, home, openEnergyDrinkShop, 1));
    authorNotices(scene, parts);
    authorNavigation(scene);

    GameObject& notifier = scene.create("notificationobject");
    notifier.add<services::notifications>();
    home.notificationobject = &notifier;
    scene.create("admanager").add<services::admanager>().database = parts.database;
    chests::authorChestRoom(scene);
    auto* chestsOnObject = scene.find("chestobject")->get<chests::chests>();
    parts.rooms->chestsTouchable = [chestsOnObject] { return chestsOnObject->stTouchable && chestsOnObject->leTouchable; };
    // Authored last: its rings find the pet's head and the soap by name.
    home::authorFirstRunHint(scene, *parts.rooms);
    authorInternetCheck(scene);
    services::addNotificationBanner(scene);
}

}  // namespace pimbo::scenes
