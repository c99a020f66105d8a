#include "home/foodshowroom.h"

#include <algorithm>

#include "data/datas.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "home/changerooms.h"
#include "home/dragdrop.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/texts.h"

namespace pimbo::home {

using namespace engine;

namespace {
// A kind without a counter reads as none in stock.
int countOf(const data::foodcount& f, int kind) {
    const int32_t* n = f.count(kind);
    return n ? *n : 0;
}
}  // namespace

void foodshowroom::start() {
    presentFood = 0;
    shopOpen = false;
    draggablefoods.assign(std::begin(draggables), std::end(draggables));
    for (int kind = 0; kind < 9; ++kind)
        if (Button* b = foodButtons[kind] ? foodButtons[kind]->get<Button>() : nullptr)
            b->onDrag = [this, kind](const PointerEvent& e) { pullOut(kind, e); };
}

GameObject* foodshowroom::liveFood() const { return livefood ? scene().findById(livefood) : nullptr; }

void foodshowroom::hideShown() {
    if (presentFood >= 0 && presentFood < static_cast<int>(foodbuttons.size()))
        foodbuttons[static_cast<size_t>(presentFood)]->setActive(false);
}

void foodshowroom::update() {
    auto& keeper = *database->get<data::datas>();
    moneyText->text = formatNumber(keeper.infos.moneyinfo);
    auto has = [&](GameObject* o) { return std::find(foodbuttons.begin(), foodbuttons.end(), o) != foodbuttons.end(); };
    for (int kind = 0; kind < 9; ++kind) {
        GameObject* entry = foodButtons[kind];
        if (countOf(keeper.foodCount, kind) > 0) {
            stock[kind] = 1;
            if (!has(entry)) foodbuttons.push_back(entry);
        } else {
            stock[kind] = 0;
            if (has(entry)) {
                entry->setActive(false);
                std::erase(foodbuttons, entry);
            }
        }
    }
    if (!has(foodPlus)) foodbuttons.push_back(foodPlus);
    ownedFoodType = 1;
    for (int n : stock) ownedFoodType += n;

    if (roomobject->get<changerooms>()->roomnum == 2) {
        if (!shopOpen) foodCanvas->setActive(true);
    } else {
        foodCanvas->setActive(false);
        hideShown();
        // The shop belongs to the kitchen: leaving the room closes it.
        if (shopOpen) {
            shopOpen = false;
            foodShopCanvas->setActive(false);
        }
    }
    if (presentFood == static_cast<int>(foodbuttons.size())) --presentFood;
    bool onlyPlus = foodbuttons.size() == 1;
    if (onlyPlus) foodCounter->text = tr("no food!");
    Lbut->setActive(!onlyPlus);
    Rbut->setActive(!onlyPlus);
    if (presentFood < 0) presentFood = 0;
    GameObject* shown = foodbuttons[static_cast<size_t>(presentFood)];
    shown->setActive(true);
    if (shown == foodPlus) {
        foodCounter->text = foodbuttons.size() < 2 ? tr("no food!") : "";
    } else {
        int kind = static_cast<int>(std::find(std::begin(foodButtons), std::end(foodButtons), shown) - std::begin(foodButtons));
        foodCounter->text = formatNumber(countOf(keeper.foodCount, kind));
    }
}

void foodshowroom::OnClickLeftButton() {
    platform::log("left tıklandı");
    hideShown();
    // Wraps from the first entry to the end: with ownedFoodType 4, index 0 becomes 3. The next
    // update() shows the new entry.
    presentFood = presentFood > 0 ? presentFood - 1 : ownedFoodType - 1;
}

void foodshowroom::OnClickRightButton() {
    platform::log("right tıklandı");
    hideShown();
    presentFood = presentFood + 1 == ownedFoodType ? 0 : presentFood + 1;
}

void foodshowroom::OnClickFood(int whichfood) {
    if (whichfood < 0 || whichfood >= static_cast<int>(draggablefoods.size())) return;
    auto& rnd = *engine().services().random;
    float x = rnd.range(minX, maxX), y = rnd.range(minY, maxY);
    takeOut(whichfood, {x, y, -2});
}

GameObject& foodshowroom::takeOut(int whichfood, Vec3 at) {
    if (GameObject* out = liveFood())
        if (auto* d = out->get<dragdrop>()) d->giveBack();
    GameObject& copy = scene().instantiate(draggablefoods[static_cast<size_t>(whichfood)], at);
    database->get<data::datas>()->takeOutFood(whichfood);
    hideShown();
    livefood = copy.id();
    return copy;
}

void foodshowroom::pullOut(int whichfood, const PointerEvent& e) {
    GameObject* entry = foodButtons[whichfood];
    // Nothing comes out while the finger is still on the entry, so a plain tap is left to
    // OnClickFood(). Once takeOut() has hidden the entry, the activity test stops a second piece.
    if (!entry->activeInHierarchy() || uiContains(*entry, screenToReference(e.screen))) return;
    // At the drag's own depth, 9 units from the camera, so it does not jump when the drag goes on.
    GameObject& copy = takeOut(whichfood, scene().camera.screenToWorld(e.screen, 9.0f));
    // The copy receives the rest of the gesture, so its own onDrag() and onRelease() decide where
    // the food ends up.
    engine().handPressTo(copy);
}

void foodshowroom::OpenShop() {
    shopOpen = true;
    foodCanvas->setActive(false);
    foodShopCanvas->setActive(true);
}

void foodshowroom::CloseShop() {
    shopOpen = false;
    foodShopCanvas->setActive(false);
    foodCanvas->setActive(true);
}

}  // namespace pimbo::home
