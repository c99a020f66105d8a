#include "scenes/minigame_ui.h"

#include <cmath>

#include "data/datas.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/sprites.h"
#include "engine/ui_builder.h"
#include "games/minigame.h"
#include "pet/look_wiring.h"
#include "scenes/common_ui.h"
#include "services/admanager.h"
#include "shop/customizationforgames.h"
#include "scenes/settings_panel.h"
#include "platform/texts.h"

namespace pimbo::scenes {

using namespace engine;
using games::GameKind;
using games::minigame;

namespace {
const Color kInk = Color::rgb8(59, 43, 63);

// A panel over a dimmed screen: the dimming layer (named `name`, what the frame shows and hides)
// with a card on it and the card's title.
struct Modal {
    GameObject* panel;
    GameObject* card;
};
// The card is a child of the panel, so hiding the panel hides both. A shifted title loses twice
// its shift in width to stay inside the card: on the 800 wide pause card a shift of 52 gives 800 -
// 80 - 104 = 616, which leaves 40 at the right edge and 144 for the mark at the left.
Modal modal(Scene& scene, const std::string& name, int order, Color dim, const std::string& cardSprite, Vec2 cardAt,
            Vec2 cardSize, const std::string& title, float titleSize, float titleFromTop, float titleShift = 0) {
    GameObject& layer = canvas(scene, name + "Canvas", order);
    GameObject& panel = uiFill(scene, name, layer);
    image(panel, "dimmer", dim);
    GameObject& card = uiAt(scene, name + "Card", panel, {0.5f, 0.5f}, cardAt, cardSize);
    image(card, cardSprite);
    label(uiAt(scene, name + "Title", card, {0.5f, 1}, {titleShift, -titleFromTop},
               {cardSize.x - 80 - 2 * std::abs(titleShift), 120}),
          title, titleSize, kInk);
    return {&panel, &card};
}

// Lets presses through an element and everything in it.
void passPressesThrough(GameObject& o) {
    // Reaches only the children that exist at the call, so it has to run after the last child is
    // added.
    if (auto* im = o.get<Image>()) im->raycastTarget = false;
    if (auto* tx = o.get<Text>()) tx->raycastTarget = false;
    for (GameObject* child : o.children()) passPressesThrough(*child);
}

// Writes both flags, so passing false also clears a key set earlier. The object must already have
// its Button, as whatever pillButton returns does.
Button& keys(GameObject& b, bool escape, bool confirm) {
    Button& k = *b.get<Button>();
    k.onEscape = escape;
    k.onConfirm = confirm;
    return k;
}

// An empty text adds no label, for pictures that carry their own marks or need a label placed
// differently. The label gets the button's size less 60 by 40, so 520 by 170 leaves 460 by 130 for
// the words.
GameObject& pillButton(Scene& scene, const std::string& name, GameObject& parent, Vec2 at, const std::string& sprite,
                       Color tint, const std::string& text, const std::string& action, std::function<void()> onClick,
                       Vec2 size = {520, 170}) {
    GameObject& b = uiAt(scene, name, parent, {0.5f, 0.5f}, at, size);
    image(b, sprite, tint);
    button(b, action, std::move(onClick));
    if (!text.empty()) {
        auto& t = label(uiAt(scene, name + "Text", b, {0.5f, 0.5f}, {0, 8}, {size.x - 60, size.y - 40}), text, 50);
        t.outline = kInk.withAlpha(0.6f);
    }
    return b;
}
}  // namespace

void authorMiniGameUi(Scene& scene, minigame& c, const FrameUiNames& names, const FrameUiTexts& texts) {
    const auto& sprites = *scene.engine().services().sprites;
    const std::string who = c.rules().controller + ".";
    const bool timed = c.rules().kind == GameKind::Timed;
    minigame* g = &c;

    // Playing: score, clock, pause.
    GameObject& hud = canvas(scene, "hudCanvas", 5);
    auto& score = label(uiAt(scene, names.score, hud, {0.5f, 1}, {0, -120}, {600, 150}), "0", 110);
    score.outline = kInk.withAlpha(0.85f);
    c.scoreLabel = &score;
    GameObject* inGame = &hud;
    if (!names.inGamePanel.empty()) {
        inGame = &uiFill(scene, names.inGamePanel, hud);
        c.inGamePanel = inGame;
    }
    if (timed) {
        GameObject& back = uiAt(scene, "timerbarback", *inGame, {0.5f, 1}, {-85, -235}, {740, 54});
        image(back, "clockbar_back");
        c.timerbar = &authorBarFill(scene, "timerbar", back, "clockbar_fill", Color::white());
        passPressesThrough(back);  // a finger that starts on the clock still plays
    }
    GameObject& pause = uiAt(scene, "pausebutton", hud, {1, 1}, {-95, -235}, {130, 130});
    c.pausebuttonimage = &image(pause, "pausesprite");
    withTick(button(pause, who + "pauseGame", [g] { g->pauseGame(); }), "buttonSound").onEscape = true;
    c.pausebutton = &pause;
    c.pausesprite = sprites.get("pausesprite");
    c.continuesprite = sprites.get("continuesprite");

    // Waiting for the first touch: the title in the header, the finger picture, how to play under it
    // and "Tap to start" in the well at the card's foot (y 620 … 700 of its 760).
    Modal start = modal(scene, names.startPanel, 10, Color{0.23f, 0.17f, 0.25f, 0.35f}, "startpanel", {0, 80},
                        {900, 760}, tr(texts.title), 66, 90);
    label(uiAt(scene, names.startPanel + "Help", *start.card, {0.5f, 0}, {0, 230}, {780, 120}), tr(texts.howToPlay), 38,
          kInk);
    label(uiAt(scene, names.startPanel + "Tap", *start.card, {0.5f, 0}, {0, 100}, {480, 80}), tr("Tap to start"), 46,
          Color::rgb8(184, 28, 98));
    c.startPanel = start.panel;
    // The touch that starts the game is already play: the pet jumps to it.
    passPressesThrough(*start.panel);
    // Changed one's mind: back to the hub before the first touch, which costs nothing. Where the
    // pause button will be, on the other side.
    GameObject& back = uiAt(scene, "startbackbutton", *start.panel, {0, 1}, {95, -235}, {130, 130});
    image(back, "arrowleft");
    button(back, who + "mainMenu", [g] { g->mainMenu(); }).onEscape = true;

    // Paused: the title right of the pause mark in the header.
    Modal paused = modal(scene, "pausepanel", 11, Color{0, 0, 0, 0.45f}, "pausepanel", {0, 0}, {800, 900}, tr("Paused"),
                         70, 100, 52);
    keys(pillButton(scene, "continueButton", *paused.card, {0, 130}, "button_pill", Color::rgb8(92, 201, 123),
                    tr("Continue"), who + "pauseGame", [g] { g->pauseGame(); }),
         true, true);
    pillButton(scene, "pauseAgainButton", *paused.card, {0, -60}, "button_pill", Color::rgb8(79, 168, 238),
               tr("Play again"), who + "LoadGame" + std::to_string(c.rules().number), [g] { g->playAgain(); });
    pillButton(scene, "pauseMenuButton", *paused.card, {0, -250}, "button_pill", Color::rgb8(255, 159, 90), tr("Games"),
               who + "mainMenu", [g] { g->mainMenu(); });
    authorSettingsButton(scene, "settingsButton", *paused.card, {1, 1}, {-95, -100}, authorSettingsPanel(scene));
    c.pausepanel = paused.panel;

    // The second chance.
    Modal chance = modal(scene, "secondchancepanel", 12, Color{0, 0, 0, 0.45f}, "secondchancepanel", {0, 0},
                         {900, 1000}, tr("Keep playing?"), 68, 110);
    GameObject& chanceCard = *chance.card;
    label(uiAt(scene, "secondchanceHelp", chanceCard, {0.5f, 0.5f}, {0, -70}, {760, 90}),
          tr("Watch a short ad for a second chance"), 38, kInk);
    GameObject& barBack = uiAt(scene, "secondchancebar", chanceCard, {0.5f, 0.5f}, {0, -150}, {700, 56});
    image(barBack, "secondchancebar_back");
    c.secondchancetimerbar = &authorBarFill(scene, "secondchancetimerbar", barBack, "secondchancebar_fill", Color::white());
    c.keepplaybutton = &pillButton(scene, "keepplaybutton", chanceCard, {0, -280}, "keepplaybutton", Color::white(),
                                   "", who + "showAdKeepPlay", [g] { g->showAdKeepPlay(); });
    keys(*c.keepplaybutton, false, true);
    withTick(*c.keepplaybutton->get<Button>(), "buttonSound");
    // Between the play-again arrow and the ad mark (x 150 … 370 of the button's 520).
    label(uiAt(scene, "keepplaybuttonText", *c.keepplaybutton, {0.5f, 0.5f}, {0, 8}, {220, 100}), tr("Continue"), 38)
        .outline = kInk.withAlpha(0.6f);
    GameObject& skip = uiAt(scene, "skipbutton", chanceCard, {0.5f, 0.5f}, {0, -420}, {420, 100});
    button(skip, who + "skipToEndgame", [g] { g->skipToEndgame(); }).onEscape = true;
    label(uiFill(scene, "skipbuttonText", skip), tr("No thanks"), 44, kInk.withAlpha(0.8f));
    c.secondchancepanel = chance.panel;
    chance.panel->parent()->get<Canvas>()->prepareHidden = true;  // it comes up in the middle of a round

    if (!timed) {
        // Under the pause panel: a countdown the window's losing focus paused waits behind it.
        GameObject& againLayer = canvas(scene, "startingagainCanvas", 9);
        GameObject& again = uiFill(scene, "startingagainpanel", againLayer);
        auto& count = label(uiAt(scene, "startingagaintext", again, {0.5f, 0.5f}, {0, 120}, {600, 400}), "3", 300);
        count.outline = kInk.withAlpha(0.8f);
        c.startingagainpanel = &again;
        c.startingagaintext = &count;
    }

    // The end.
    GameObject& endLayer = canvas(scene, "endCanvas", 13);
    endLayer.get<Canvas>()->prepareHidden = true;
    GameObject& end = uiFill(scene, names.endPanel, endLayer);
    c.endPanelImage = &image(end, "dimmer", Color{0, 0, 0, 0});
    GameObject& endCard = uiAt(scene, names.endPanel + "Card", end, {0.5f, 0.5f}, {0, -90}, {900, 1300});
    image(endCard, "endpanel");
    GameObject& trophy = uiAt(scene, "endgameImage", endCard, {0.5f, 1}, {0, 150}, {420, 420});
    c.endgamePicture = &image(trophy, "endgameImage");
    trophy.setActive(false);
    c.endgameImage = &trophy;
    c.recordSprite = sprites.get("endgameImage");
    c.scoredSprite = sprites.get("endgameMedal");
    c.noScoreSprite = sprites.get("endgameZero");
    // Three stars in the card's header, the middle one higher and larger.
    for (int n = 0; n < 3; ++n) {
        const float side = static_cast<float>(n - 1);
        const float size = n == 1 ? 118 : 96;
        GameObject& star = uiAt(scene, "endstar" + std::to_string(n + 1), endCard, {0.5f, 1},
                                {side * 125, n == 1 ? -92.0f : -106.0f}, {size, size});
        c.endstars[static_cast<size_t>(n)] = &image(star, "ratingstar");
    }
    c.endgameTitle = &label(uiAt(scene, "endgameTitle", endCard, {0.5f, 1}, {0, -252}, {760, 80}), "", 50, kInk);
    c.lastscoreLabel = &label(uiAt(scene, names.lastScore, endCard, {0.5f, 1}, {0, -345}, {760, 100}), fill(tr("score: {n}"), "n", "0"), 56, kInk);
    c.highscoreLabel = &label(uiAt(scene, names.highScore, endCard, {0.5f, 1}, {0, -465}, {760, 100}), fill(tr("highscore: {n}"), "n", "0"), 50, kInk);
    c.coinLabel = &label(uiAt(scene, names.coins, endCard, {0.5f, 1}, {40, -585}, {300, 100}), "+0", 64, kInk);
    c.watchad2xbutton = &pillButton(scene, "watchad2xbutton", endCard, {0, -150}, "doublemoneybutton", Color::white(), "",
                                    who + "showAdDoubleMoney", [g] { g->showAdDoubleMoney(); });
    withTick(*c.watchad2xbutton->get<Button>(), "buttonSound");
    GameObject& x2text = uiAt(scene, "watchad2xtext", endCard, {0.5f, 0.5f}, {0, -260}, {700, 70});
    label(x2text, tr("Watch an ad to double your coins"), 36, kInk);
    c.watchad2xtext = &x2text;
    keys(pillButton(scene, "playagainbutton", endCard, {-200, -430}, "button_pill", Color::rgb8(92, 201, 123), tr("Again"),
                    who + "LoadGame" + std::to_string(c.rules().number), [g] { g->playAgain(); }, {380, 150}),
         false, true);
    keys(pillButton(scene, "mainmenubutton", endCard, {200, -430}, "button_pill", Color::rgb8(79, 168, 238), tr("Games"),
                    who + "mainMenu", [g] { g->mainMenu(); }, {380, 150}),
         true, false);
    c.endPanel = &end;

    EnergyNotice notice = authorEnergyNotice(
        scene, canvas(scene, "energyCanvas", 14), tr("Low on energy? Give your pimbo an energy drink or put it to bed."),
        tr("Not enough energy to play again! Your pimbo needs a rest."),
        ButtonAction{who + "closeEnergyDrinkShop", [g] { g->closeEnergyDrinkShop(); }}, true, false);
    c.energydrinkshoppanel = notice.panel;
    c.energytext = notice.energytext;
    c.noenergytext = notice.noenergytext;
}

// The look component sits on an object of its own, not on the pet. The pet is built first because
// wireLook is handed the finished rig.
pet::PetRig authorMiniGamePet(Scene& scene, Vec2 feet, float scale, int orderBase, GameObject* parent) {
    pet::PetRig pet = pet::buildPet(scene, feet, scale, orderBase, parent);
    pet::wireLook(scene.create("customizationforgames").add<shop::customizationforgames>(), pet, scene);
    return pet;
}

void authorSoundSources(Scene& scene, minigame& c, int count, const std::string& musicClip, float musicVolume) {
    for (int n = 1; n <= count; ++n) {
        GameObject& source = scene.create("soundeffectSRC" + std::to_string(n));
        c.soundeffectSRC[static_cast<size_t>(n)] = &source.add<AudioSource>();
    }
    if (AudioSource* music = c.soundeffectSRC[static_cast<size_t>(c.rules().musicSource)]) {
        music->clip = musicClip;
        music->loop = true;
        music->volume = musicVolume;
    }
    // A quiet loop of the game's own under its start and end panels.
    c.panelmusic = &scene.create("panelmusic")
                        .add<AudioSource>("game" + std::to_string(c.rules().number) + "PanelMusic", 0.3f, true);
}

// The two sides keep plain pointers to each other, so neither may be used once the other is gone.
void wirePlacement(minigame& c, services::minigameadmanager& ads) {
    minigame* g = &c;
    ads.database = c.database;
    ads.gamemanager = &c.gameObject();
    ads.onKeepPlay = [g] { g->keepPlay(); };
    ads.onDoubleMoney = [g] { g->doubleMoney(); };
    // The purpose comes back with the failure, so the controller can tell which of its requests
    // got no reward.
    ads.onNoReward = [g](const std::string& purpose) { g->noReward(purpose); };
    c.admanager = &ads.gameObject();
    c.showRewardedAd = [a = &ads](const std::string& purpose) { a->showRewardedAd(purpose); };
}

// Order and scale are copied into the template, because it runs later, whenever an explosion is
// made, when the arguments no longer exist.
Template bombExplosionTemplate(int order, float scale) {
    return [order, scale](Scene& scene) -> GameObject& {
        GameObject& o = spriteObject(scene, "bombexplosion", "explosion", {}, order);
        o.transform.scale = {scale, scale, 1};
        // Made as a child of the burst, so the sparks go wherever the explosion is placed.
        GameObject& sparks = scene.create("bombexplosionSparks", &o);
        // A single burst of 18 sparks that shrink and fade to nothing within 0.6 seconds. Speeds
        // lean upward, from -1.5 to 3.5: the fastest loses 4 * 0.6 = 2.4 to gravity and is still
        // rising at 1.1 when it ends.
        sparks.add<ParticleSystem>(ParticleDef{.sprite = sprite(scene, "particle_spark"),
                                               .sortingOrder = order + 1,
                                               .loop = false,
                                               .burst = 18,
                                               .lifetime = 0.6f,
                                               .speedMin = {-3.5f, -1.5f},
                                               .speedMax = {3.5f, 3.5f},
                                               .gravity = {0, -4},
                                               .sizeStart = 0.35f,
                                               .sizeEnd = 0.1f,
                                               .spinMin = -200,
                                               .spinMax = 200,
                                               .colorStart = Color::rgb8(255, 210, 63),
                                               .colorEnd = Color::rgb8(255, 90, 95, 0)});
        return o;
    };
}

}  // namespace pimbo::scenes
