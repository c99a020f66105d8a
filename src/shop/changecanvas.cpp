#include "shop/changecanvas.h"

#include "platform/save_folder.h"

#include <string>

#include "data/datas.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/calm_motion.h"
#include "engine/tweening.h"
#include "engine/ui.h"
#include "shop/customization.h"
#include "shop/shopbutton.h"
#include "platform/texts.h"

namespace pimbo::shop {

using namespace engine;

namespace {
// Scene references may be null; such an object is skipped, so callers pass their fields unchecked.
void show(GameObject* o, bool on) {
    if (o) o->setActive(on);
}
Vec2 anchored(GameObject* o) { return o && o->rect ? o->rect->anchoredPosition : Vec2{}; }
void place(GameObject* o, Vec2 at) {
    if (o && o->rect) o->rect->anchoredPosition = at;
}
}  // namespace

data::datas* changecanvas::keeper() const { return database ? database->get<data::datas>() : nullptr; }
customization* changecanvas::look() const { return database ? database->get<customization>() : nullptr; }

void changecanvas::start() {
    currentColorPanel = upperclothbodycolors;
    currentIcColorPanel = upperclothbodyiccolors;
    colorPanel = clothcolorPanel;
    iccolorPanel = clothiccolorPanel;
    for (GameObject* p : {clothcolorPanel, clothiccolorPanel, decocolorPanel, decoiccolorPanel}) place(p, colorPanelAway);
    home_ = {anchored(göstergepaneli), anchored(shoppanel), anchored(bottompanel), anchored(clothcustomizations),
             pet ? pet->transform.scale.x : 1.0f};
    place(clothcustomizations, home_.tray + trayClosed);

    // The item buttons, and the level unlocks, written to the matrix file once.
    buttons_.clear();
    for (const auto& o : scene().objects())
        if (auto* b = o->get<shopbutton>(); b && !o->destroyed()) buttons_.push_back(b);
    bool unlocked = false;
    for (shopbutton* b : buttons_) unlocked = b->refresh(false) || unlocked;
    if (unlocked)
        if (auto* k = keeper()) k->saveBuyedItemsToJson();
}

TweenId changecanvas::slide(GameObject* o, Vec2 target, float seconds) {
    if (!o || !o->rect) return 0;
    // A new move replaces the one the object has (the runtime's rule), so two never pull it apart.
    return anchoredMoveTo(*o, target, transitionSeconds(engine(), seconds));
}

void changecanvas::dropOffer() {
    for (GameObject* b : {clothesbuynowButton, clothesunlocknowButton, decobuynowButton, decounlocknowButton})
        show(b, false);
    // With no current button, buy returns before it reads a price.
    currentButton = nullptr;
}

void changecanvas::loadSavedLook() {
    if (auto* l = look()) l->loadCustomizationFromJson();
}

void changecanvas::openCustomizationCanvases(const std::string& whichcanvas) {
    if (!touchable) return;
    const bool clothes = whichcanvas == "clothes";
    if (!clothes && whichcanvas != "decorations") return;
    touchable = false;
    dropOffer();
    cancelColorLeave();
    closeColorPanel();
    closeColorIcPanel();
    if (clothes) {
        show(clothescanvas, true);
        colorPanel = clothcolorPanel;
        iccolorPanel = clothiccolorPanel;
        // Always the first tab, and only that one, with its colours as a press on the tab shows them.
        openCustomizationPanels(clothcustomizationspanel);
        for (GameObject* p : {colorPanel, iccolorPanel}) place(p, colorPanelAway);
        if (upperclothbodycolors) openColorsPanel(upperclothbodycolors);
        if (upperclothbodyiccolors) openColorsIcPanel(upperclothbodyiccolors);
    } else {
        show(decorationscanvas, true);
        colorPanel = decocolorPanel;
        iccolorPanel = decoiccolorPanel;
        roomnum = 0;
        openCustomizationPanels(bedroompanel);
        show(background, true);
        if (background) moveXTo(*background, 0, transitionSeconds(engine(), kQuick));
        if (roomView) {
            moveTo(*roomView, {roomViewAt.x, roomViewAt.y, 0}, transitionSeconds(engine(), kQuick));
            scaleTo(*roomView, {roomViewScale, roomViewScale, 1}, transitionSeconds(engine(), kQuick));
        }
    }
    if (!clothes)
        for (GameObject* p : {colorPanel, iccolorPanel}) place(p, colorPanelAway);
    slide(göstergepaneli, home_.gosterge + gostergeAway, transitionSeconds(engine(), kQuick));
    slide(shoppanel, home_.shoppanel + shoppanelAway, transitionSeconds(engine(), kQuick));
    slide(bottompanel, home_.bottompanel + bottompanelAway, transitionSeconds(engine(), kQuick));
    if (!clothes && roomView) {
        movePetTo(petSpot(0), home_.petScale * roomViewScale * petInRoomScale);
    } else if (GameObject* marker = clothes ? petClothesTransform : petDecorationsTransform; pet && marker) {
        Vec3 to = marker->worldPosition();
        moveTo(*pet, {to.x, to.y, 0}, transitionSeconds(engine(), kPetMove));
    }
    if (clothes) {
        slide(clothcustomizations, home_.tray, transitionSeconds(engine(), kPetMove));
    } else {
        show(Lbut, false);
        show(Rbut, true);
    }
    if (canvasWait_) stopSequence(canvasWait_);
    canvasWait_ = startSequence(afterCanvasMove(nullptr));
}

void changecanvas::closeCustomizationCanvases(const std::string& whichcanvas) {
    if (!touchable) return;
    const bool clothes = whichcanvas == "clothes";
    if (!clothes && whichcanvas != "decorations") return;
    touchable = false;
    dropOffer();
    cancelColorLeave();
    closeColorPanel();
    closeColorIcPanel();
    if (pet && petShopTransform) movePetTo(petShopTransform->worldPosition(), home_.petScale);
    if (!clothes && roomView) {
        moveTo(*roomView, {0, 0, 0}, transitionSeconds(engine(), kQuick));
        scaleTo(*roomView, {1, 1, 1}, transitionSeconds(engine(), kQuick));
    }
    if (clothes) slide(clothcustomizations, home_.tray + trayClosed, transitionSeconds(engine(), kPetMove));
    if (canvasWait_) stopSequence(canvasWait_);
    canvasWait_ = startSequence(afterCanvasMove(clothes ? clothescanvas : decorationscanvas));
    show(shopcanvas, true);
    slide(göstergepaneli, home_.gosterge, transitionSeconds(engine(), kPetMove));
    slide(shoppanel, home_.shoppanel, transitionSeconds(engine(), kPetMove));
    slide(bottompanel, home_.bottompanel, transitionSeconds(engine(), kPetMove));
    if (!clothes) {
        // The rooms stay: the main screen stands in the bedroom.
        roomnum = 0;
        openCustomizationPanels(bedroompanel);
        if (background) moveXTo(*background, 0, transitionSeconds(engine(), kQuick));
    }
    loadSavedLook();
}

Sequence changecanvas::afterCanvasMove(GameObject* closed) {
    co_await wait(transitionSeconds(engine(), kQuick));
    if (closed) {
        show(closed, false);
        show(shopcanvas, true);
    } else {
        show(shopcanvas, false);
    }
    touchable = true;
    canvasWait_ = 0;
}

// Switches panels without touching the look or the colour panels, unlike closeCustomizationPanels.
void changecanvas::openCustomizationPanels(GameObject* whichpanel) {
    dropOffer();
    if (currentPanel && currentPanel != whichpanel) show(currentPanel, false);
    show(whichpanel, true);
    currentPanel = whichpanel;
}

// Despite its name it shows whichpanel, after hiding the panel being left. The earlier exit is
// cancelled before the new one starts, so at most one delayed hide is pending.
void changecanvas::closeCustomizationPanels(GameObject* whichpanel) {
    if (currentPanel && currentPanel != whichpanel) show(currentPanel, false);
    show(whichpanel, true);
    currentPanel = whichpanel;
    dropOffer();
    cancelColorLeave();
    // slide gives 0 when there is nothing to move, and such an id is not kept for killing.
    for (GameObject* p : {colorPanel, iccolorPanel})
        if (TweenId id = slide(p, colorPanelAway, kColorLeave)) colorLeaveTweens_.push_back(id);
    loadSavedLook();
    // The two panels are passed along as arguments, so the hide reaches these even if colorPanel
    // and iccolorPanel change during the second.
    colorHide_ = startSequence(hideColorPanelsLater(colorPanel, iccolorPanel));
}

Sequence changecanvas::hideColorPanelsLater(GameObject* a, GameObject* b) {
    co_await wait(kColorLeave);
    show(a, false);
    show(b, false);
    colorLeaveTweens_.clear();
    colorHide_ = 0;
}

// Without this, a panel opened again within the second would still be hidden when the old wait ran
// out.
void changecanvas::cancelColorLeave() {
    for (TweenId id : colorLeaveTweens_) engine().tweens().kill(id);
    colorLeaveTweens_.clear();
    if (colorHide_) stopSequence(colorHide_);
    colorHide_ = 0;
}

void changecanvas::openColorsPanel(GameObject* whichcolorpanel) {
    cancelColorLeave();
    show(currentColorPanel, false);
    show(colorPanel, true);
    slide(colorPanel, {0, 0}, transitionSeconds(engine(), kQuick));
    currentColorPanel = whichcolorpanel;
    show(currentColorPanel, true);
}

void changecanvas::openColorsIcPanel(GameObject* whichiccolorpanel) {
    cancelColorLeave();
    show(currentIcColorPanel, false);
    show(iccolorPanel, true);
    slide(iccolorPanel, {0, 0}, transitionSeconds(engine(), kQuick));
    currentIcColorPanel = whichiccolorpanel;
    show(currentIcColorPanel, true);
}

void changecanvas::closeColorPanel() {
    show(currentColorPanel, false);
    show(colorPanel, false);
}

void changecanvas::closeColorIcPanel() {
    show(currentIcColorPanel, false);
    show(iccolorPanel, false);
}

void changecanvas::closeDecoUnlockBuyButtons() {
    show(decounlocknowButton, false);
    show(decobuynowButton, false);
}

Vec3 changecanvas::petSpot(int room) const {
    const float feet = petShopTransform ? petShopTransform->worldPosition().y : 0.0f;
    return {roomViewAt.x + petRoomX[room] * roomViewScale, roomViewAt.y + feet * roomViewScale, 0};
}

void changecanvas::movePetTo(Vec3 at, float scale) {
    if (!pet) return;
    moveTo(*pet, {at.x, at.y, 0}, transitionSeconds(engine(), kPetMove));
    scaleTo(*pet, {scale, scale, 1}, transitionSeconds(engine(), kPetMove));
}

void changecanvas::showRoom(int room) {
    static GameObject* changecanvas::*const panels[] = {&changecanvas::bedroompanel, &changecanvas::bathroompanel,
                                                        &changecanvas::kitchenpanel, &changecanvas::chestroompanel};
    roomnum = room;
    if (background) moveXTo(*background, -kRoomSpacing * static_cast<float>(room), transitionSeconds(engine(), kQuick));
    if (roomView && pet) moveTo(*pet, petSpot(room), transitionSeconds(engine(), kQuick));
    closeCustomizationPanels(this->*panels[room]);
}

void changecanvas::OnClickRightButton() {
    // Not while the canvas is opening or closing: the room and its panel must agree.
    if (!touchable) return;
    closeColorPanel();
    closeColorIcPanel();
    // From room 2 this goes to 3, and the right arrow then hides; in room 3 nothing moves and the
    // arrows are merely set again.
    if (roomnum >= 0 && roomnum <= 2) showRoom(roomnum + 1);
    show(Rbut, roomnum != 3);
    show(Lbut, roomnum != 0);
}

void changecanvas::OnClickLeftButton() {
    if (!touchable) return;
    closeColorPanel();
    closeColorIcPanel();
    if (roomnum >= 1 && roomnum <= 3) showRoom(roomnum - 1);
    show(Rbut, roomnum != 3);
    show(Lbut, roomnum != 0);
}

void changecanvas::setCurrentButton(GameObject* currentBut) { currentButton = currentBut; }

void changecanvas::openCoinShop2() {
    show(coinshopcanvas, true);
    show(coinshoppanel2, true);
}

void changecanvas::updateCoinShop2Text(int price) {
    // One refresher at a time: a new price replaces the old one.
    if (coinRefresh_) stopSequence(coinRefresh_);
    coinRefresh_ = startSequence(coinShopRefresh(price));
}

Sequence changecanvas::coinShopRefresh(int price) {
    for (;;) {
        co_await nextFrame();
        if (!updatingcoinshop2) break;
        auto* k = keeper();
        int missing = price - (k ? k->infos.moneyinfo : 0);
        if (coinshoppanel2youneedtext) coinshoppanel2youneedtext->text = missing < 0 ? "0" : formatNumber(missing);
    }
    coinRefresh_ = 0;
}

void changecanvas::closeCoinShop2() {
    show(coinshopcanvas, false);
    show(coinshoppanel2, false);
    updatingcoinshop2 = false;
}

void changecanvas::playSound(const std::string& clip) {
    if (soundeffectSRC) soundeffectSRC->playClip(clip);
}

bool changecanvas::IsMoneyEnough(int price) const {
    auto* k = keeper();
    return k && k->infos.moneyinfo >= price;
}

void changecanvas::unlockButtonMission() { buy(true); }
void changecanvas::buyButtonMission() { buy(false); }

void changecanvas::buy(bool unlock) {
    shopbutton* item = currentButton ? currentButton->get<shopbutton>() : nullptr;
    auto* k = keeper();
    if (!item || !k) return;
    // Unlock acts only on a locked item and buy only on an unlocked one: an unavailable item is
    // never paid for, and a cell is never written over.
    if (item->buttonphase != (unlock ? shopbutton::kLocked : shopbutton::kUnlocked)) return;
    if (!unlock && engine().time().unscaledTime < buyGuardUntil_) return;
    int* cell = item->cell();
    if (!cell) return;
    const int price = unlock ? item->unlockprice : item->buyprice;
    if (!IsMoneyEnough(price)) {
        openCoinShop2();
        updatingcoinshop2 = true;
        updateCoinShop2Text(price);
        return;
    }
    // The coins, the item's cell and the look with it land together, or not at all.
    platform::SaveBatch together(*engine().services().saveFolder);
    k->decreaseMoney(price);
    *cell = unlock ? shopbutton::kUnlocked : shopbutton::kBought;
    k->saveBuyedItemsToJson();
    playSound(unlock ? unlockSound : buySound);
    item->refresh();
    if (unlock) buyGuardUntil_ = engine().time().unscaledTime + kFreshOffer;
    // The item goes back on before the look is saved with it: the pet shows what was paid for.
    if (!unlock && item->applyItem) item->applyItem();
    item->Click();
}

void changecanvas::keepFreeItem() {
    dropOffer();
    if (auto* l = look()) l->saveCustomizationToJson();
}

}  // namespace pimbo::shop
