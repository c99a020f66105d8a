#include "scenes/common_ui.h"

#include <algorithm>

#include "data/datas.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/sprites.h"
#include "engine/ui_builder.h"
#include "flow/carrythemusic.h"
#include "flow/changescenes.h"
#include "scenes/settings_panel.h"
#include "services/internetcheck.h"
#include "platform/texts.h"

namespace pimbo::scenes {

using namespace engine;

namespace {
const Color kInk = Color::rgb8(59, 43, 63);

// Shows the horizontal scale of `source` as how much of `picture` is drawn.
class barfill : public Component {
public:
    // `follow` uses both pointers unchecked, so they must be set before `start` runs.
    const GameObject* source = nullptr;
    Image* picture = nullptr;
    void start() override { follow(); }
    void update() override { follow(); }

private:
    // The clamp keeps an overshooting driver harmless to the picture: a scale of 1.2 draws the
    // whole bar, -0.1 draws nothing.
    void follow() { picture->fillAmount = std::clamp(source->transform.scale.x, 0.0f, 1.0f); }
};
}

// Leaves the keeper holding pointers to the panel, both gauges and both number labels; the "1" and
// "0" written here are only starting texts. The settings button hangs on the canvas layer, not on
// the panel, so switching the panel off does not take it along.
void authorStatusPanel(Scene& scene, data::datas& keeper, ButtonAction onEnergyTap) {
    GameObject& layer = canvas(scene, "statusCanvas", 5);
    GameObject& panel = uiAt(scene, "gosterge", layer, {0.5f, 1}, {0, -112}, {1040, 190});
    image(panel, "statuspanel");
    keeper.gosterge = &panel;

    GameObject& badge = uiAt(scene, "levelbadge", panel, {0, 0.5f}, {105, 0}, {170, 170});
    image(badge, "levelbadge");
    keeper.levelText = &label(uiAt(scene, "levelText", badge, {0.5f, 0.5f}, {0, -6}, {90, 70}), "1", 44, kInk);

    GameObject& energy = uiAt(scene, "energyButton", panel, {0, 0.5f}, {335, 0}, {270, 140});
    keeper.energyButton = &image(energy, "energy100");
    // Without an action the gauge stays a plain picture and gets no button.
    if (onEnergyTap.call) button(energy, std::move(onEnergyTap));
    GameObject& hunger = uiAt(scene, "hungerButton", panel, {0, 0.5f}, {615, 0}, {270, 140});
    keeper.hungerButton = &image(hunger, "hunger100");

    image(uiAt(scene, "coinicon", panel, {0, 0.5f}, {815, 0}, {96, 96}), "coinicon");
    auto& money = label(uiAt(scene, "moneyText", panel, {0, 0.5f}, {935, 0}, {150, 80}), "0", 48, kInk);
    money.align = TextAlign::Left;
    keeper.moneyText = &money;
    data::useGaugeSprites(keeper, *scene.engine().services().sprites);

    // The settings, under the panel's right end.
    authorSettingsButton(scene, "settingsButton", layer, {1, 1}, {-90, -285}, authorSettingsPanel(scene));
}

GameObject& authorNavigation(Scene& scene) {
    const auto& sprites = *scene.engine().services().sprites;
    GameObject& bar = canvas(scene, "navigationCanvas", 8);
    auto& nav = bar.add<flow::changescenes>();
    nav.database = scene.find("database");
    GameObject& strip = uiAt(scene, "navbar", bar, {0.5f, 0}, {0, 100}, {1080, 200});
    image(strip, "navbar");
    struct Entry {
        const char* name;
        const char* sprite;
        ButtonAction action;
        float x;
    };
    Entry entries[] = {{"homeButton", "nav_home", PIMBO_ACTION(flow::changescenes, nav, LoadHome), 180},
                       {"gamesButton", "nav_games", PIMBO_ACTION(flow::changescenes, nav, LoadGames), 540},
                       {"shopButton", "nav_shop", PIMBO_ACTION(flow::changescenes, nav, LoadShop), 900}};
    Image* images[3];
    for (int i = 0; i < 3; ++i) {
        GameObject& b = uiAt(scene, entries[i].name, strip, {0, 0}, {entries[i].x, 110}, {170, 170});
        images[i] = &image(b, entries[i].sprite);
        withTick(button(b, std::move(entries[i].action)));
    }
    nav.homeButton = images[0];
    nav.gamesButton = images[1];
    nav.shopButton = images[2];
    nav.homeButtonSelected = sprites.get("nav_home_selected");
    nav.gamesButtonSelected = sprites.get("nav_games_selected");
    nav.shopButtonSelected = sprites.get("nav_shop_selected");

    GameObject& loading = canvas(scene, "loadingCanvas", 40);
    GameObject& panel = uiFill(scene, "loadingpanel", loading);
    image(panel, "loadingpanel");
    label(uiAt(scene, "loadingText", panel, {0.5f, 0}, {0, 1060}, {800, 90}), tr("Loading..."), 60, kInk);
    GameObject& back = uiAt(scene, "loadingbar", panel, {0.5f, 0}, {0, 900}, {800, 70});
    image(back, "loadingbar_back");
    GameObject& fill = authorBarFill(scene, "loadingtimerbar", back, "loadingbar_fill", Color::rgb8(255, 111, 168));
    fill.transform.scale = {0, 1, 1};
    nav.loadingtimerbar = &fill;
    nav.loadingpanel = &loading;
    loading.setActive(false);
    return bar;
}

EnergyNotice authorEnergyNotice(Scene& scene, GameObject& parent, const std::string& energyMessage,
                                const std::string& noEnergyMessage, ButtonAction closeAction, bool dimmed,
                                bool pointsAtGauge) {
    EnergyNotice n;
    GameObject& holder = dimmed ? uiFill(scene, "energydrinkshoppanel", parent) : parent;
    if (dimmed) image(holder, "dimmer", Color{0, 0, 0, 0.45f});
    const std::string cardName = dimmed ? "energynoticeCard" : "energydrinkshoppanel";
    // Under the status panel, its tail reaching up to the energy gauge; or a plain card low on the
    // screen, over a game's end buttons it stands for, so the score lines above stay readable.
    GameObject& card = pointsAtGauge
                           ? uiAt(scene, cardName, holder, {0.5f, 1}, {0, -kEnergyNoticeFromTop}, kEnergyNoticeSize)
                           : uiAt(scene, cardName, holder, {0.5f, 0.5f}, {0, -330}, {860, 300});
    image(card, pointsAtGauge ? "energynotice" : "notice");
    n.panel = dimmed ? &holder : &card;
    // The message fills the card's body (below the tail, left of the close button).
    const Vec2 textAt = pointsAtGauge ? Vec2{-20, -30} : Vec2{-20, 10};
    const float bodyTop = pointsAtGauge ? -kEnergyNoticeTailHeight : 0;
    GameObject& general = uiAt(scene, "energytext", card, {0.5f, 0.5f}, textAt, {700, 200});
    label(general, energyMessage, 40, kInk);
    GameObject& tooLow = uiAt(scene, "noenergytext", card, {0.5f, 0.5f}, textAt, {700, 200});
    label(tooLow, noEnergyMessage, 40, kInk);
    GameObject& close = uiAt(scene, dimmed ? "energynoticeClose" : "energydrinkshoppanelclose", card, {1, 1},
                             {-10, -10 + bodyTop}, {120, 120});
    image(close, "closebutton");
    Button& closing = button(close, std::move(closeAction));
    closing.onEscape = closing.onConfirm = true;
    general.setActive(false);
    tooLow.setActive(false);
    n.panel->setActive(false);
    n.energytext = &general;
    n.noenergytext = &tooLow;
    return n;
}

CoinsNotice authorCoinsNotice(Scene& scene, GameObject& parent, ButtonAction close) {
    CoinsNotice n;
    GameObject& coins = uiAt(scene, "coinshoppanel2", parent, {0.5f, 0.5f}, {0, 120}, {860, 300});
    image(coins, "notice");
    label(uiAt(scene, "coinshoppanel2title", coins, {0.5f, 1}, {-20, -95}, {700, 80}), tr("Not enough coins!"), 50, kInk);
    // The number is what is still missing, so the line reads "200 more (coin)", never like a price.
    // TRANSLATORS: follows the number of coins still missing, with a coin after it: "200 more".
    label(uiAt(scene, "coinshoppanel2youneed", coins, {0.5f, 0}, {85, 110}, {150, 70}), tr("more"), 42, kInk).align =
        TextAlign::Left;
    image(uiAt(scene, "coinshoppanel2coin", coins, {0.5f, 0}, {205, 110}, {70, 70}), "coinicon");
    n.youneedtext = &label(uiAt(scene, "coinshoppanel2youneedtext", coins, {0.5f, 0}, {-110, 110}, {200, 70}), "0", 48, kInk);
    n.youneedtext->align = TextAlign::Right;
    GameObject& closeCoins = uiAt(scene, "coinshoppanel2close", coins, {1, 1}, {-10, -10}, {120, 120});
    image(closeCoins, "closebutton");
    Button& closing = button(closeCoins, std::move(close));
    closing.onEscape = closing.onConfirm = true;
    coins.setActive(false);
    n.panel = &coins;
    return n;
}

void authorInternetCheck(Scene& scene) {
    GameObject& holder = scene.create("internetcheck");
    auto& check = holder.add<services::internetcheck>();
    GameObject& layer = canvas(scene, "internetcheckcanvas", 50);  // above the loading panel
    image(uiFill(scene, "internetcheckDimmer", layer), "dimmer", Color{0, 0, 0, 0.55f});
    GameObject& card = uiAt(scene, "internetcheckCard", layer, {0.5f, 0.5f}, {0, 40}, {880, 760});
    image(card, "panel");
    image(uiAt(scene, "internetcheckIcon", card, {0.5f, 1}, {0, -170}, {200, 200}), "nosignal").raycastTarget = false;
    label(uiAt(scene, "internetcheckTitle", card, {0.5f, 1}, {0, -330}, {800, 80}), tr("No connection"), 58, kInk);
    label(uiAt(scene, "internetcheckText", card, {0.5f, 1}, {0, -440}, {760, 130}),
          tr("Check your internet connection, then try again."), 40, kInk.withAlpha(0.85f));
    GameObject& retry = uiAt(scene, "internetcheckRetry", card, {0.5f, 0}, {0, 120}, {420, 120});
    image(retry, "button_pill", Color::rgb8(0xA8, 0xE6, 0xB8));
    label(uiAt(scene, "internetcheckRetryText", retry, {0.5f, 0.5f}, {0, 0}, {400, 100}), tr("Try again"), 46, kInk);
    PIMBO_BUTTON(retry, services::internetcheck, check, probeNow).onConfirm = true;
    check.internetcheckcanvas = &layer;
    layer.setActive(false);
}

// Makes two siblings with the same rectangle: `driven` has no picture and only carries the value
// in its scale, while `shown` has the picture and copies that value through `barfill`. Were the
// picture a child of `driven`, it would be squashed by the scale. On an 800-wide track a scale of
// 0.25 shows the first 200.
GameObject& authorBarFill(Scene& scene, const std::string& name, GameObject& back, const std::string& sprite,
                          Color tint) {
    RectTransform r;
    // Anchors at opposite corners with no extra size make both objects exactly as large as the
    // track.
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {0, 0};
    r.pivot = {0, 0.5f};
    GameObject& driven = scene.createUI(name, &back, r);
    GameObject& shown = scene.createUI(name + "Picture", &back, r);
    auto& f = shown.add<barfill>();
    f.source = &driven;
    f.picture = &image(shown, sprite, tint);
    f.picture->raycastTarget = false;
    return driven;
}

Button& withTick(Button& button, const std::string& clip) {
    AudioSource* tick = &button.gameObject().add<AudioSource>(clip, 1.0f, false);
    button.onClick = [tick, click = std::move(button.onClick)] {
        tick->play();
        if (click) click();
    };
    return button;
}

void addMusic(Scene& scene, const std::string& clip) {
    GameObject& o = scene.create("music");
    auto& m = o.add<flow::carrythemusic>();
    // The sound source sits on the same object as `carrythemusic`, so keeping or removing that
    // object keeps or removes the music with it.
    m.musicsource = &o.add<AudioSource>(clip, 0.55f, true);
}

}  // namespace pimbo::scenes
