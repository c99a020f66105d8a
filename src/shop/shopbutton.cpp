#include "shop/shopbutton.h"

#include <string>

#include "data/datas.h"
#include "engine/color.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "platform/log.h"
#include "shop/changecanvas.h"
#include "shop/customization.h"
#include "platform/texts.h"

namespace pimbo::shop {

using namespace engine;

namespace {
const Color kGrey = *parseHtmlColor("#8A8A8AFF");

void show(GameObject* o, bool on) {
    if (o) o->setActive(on);
}
void setText(Text* t, const std::string& s) {
    if (t) t->text = s;
}
// The price label inside one of the canvas' unlock-now and buy-now buttons.
void setInnerText(GameObject* o, int price) {
    if (!o) return;
    if (Text* t = o->getInChildren<Text>()) t->text = formatNumber(price);
}
}  // namespace

// The result points into the keeper's own row, so writing through it changes the matrix. It is
// looked up afresh on each call and must not be kept, since resizing a row would leave it
// dangling.
int* shopbutton::cell() const {
    auto* keeper = database ? database->get<data::datas>() : nullptr;
    if (!keeper || itemsatir < 0 || itemsatir >= static_cast<int>(keeper->buyeditemslist.size())) return nullptr;
    auto& row = keeper->buyeditemslist[static_cast<size_t>(itemsatir)];
    if (itemsutun < 0 || itemsutun >= static_cast<int>(row.size())) return nullptr;
    return &row[static_cast<size_t>(itemsutun)];
}

bool shopbutton::refresh(bool writeNow) {
    setText(leveltext, formatNumber(buttonlevel));
    setText(unlocktext, formatNumber(unlockprice) + "$");
    setText(buytext, formatNumber(buyprice) + "$");
    int* c = cell();
    if (!c) return false;
    buttonphase = *c;
    // The price tags belong to the step the item is at.
    show(unlocktext ? &unlocktext->gameObject() : nullptr, buttonphase == kLocked);
    show(buytext ? &buytext->gameObject() : nullptr, buttonphase == kUnlocked);
    // No level ever unlocks an unavailable item, so it shows no badge that would promise one.
    show(unavailableimage, buttonphase == kUnavailable);
    if (buttonphase == kUnavailable) show(levelimage, false);
    if (buttonphase == kBought) {
        if (buttonimage) buttonimage->color = Color::white();
        show(levelimage, false);
    } else if (buttonphase == kUnlocked) {
        if (buttonimage) buttonimage->color = kGrey;
        show(levelimage, false);
    } else if (buttonphase == kLocked) {
        if (buttonimage) buttonimage->color = kGrey;
        show(levelimage, true);
        auto* keeper = database->get<data::datas>();
        if (keeper->infos.levelinfo >= buttonlevel) {
            platform::log("0.5 çalıştı");
            *c = kUnlocked;
            if (writeNow) keeper->saveBuyedItemsToJson();
            refresh(writeNow);
            return true;
        }
    }
    return false;
}

void shopbutton::Click() {
    auto* manager = canvasmanager ? canvasmanager->get<changecanvas>() : nullptr;
    if (manager) manager->setCurrentButton(&gameObject());
    setInnerText(unlockbutton, unlockprice);
    setInnerText(buybutton, buyprice);
    switch (buttonphase) {
    case kBought:
        show(unlockbutton, false);
        show(buybutton, false);
        // A bought item has nothing left to pay, so the look being worn is kept at once.
        if (auto* look = database ? database->get<customization>() : nullptr) look->saveCustomizationToJson();
        break;
    case kUnlocked:
        show(unlockbutton, false);
        show(buybutton, true);
        break;
    case kLocked:
        show(buybutton, false);
        show(unlockbutton, true);
        break;
    default:
        // Unavailable (or a value the game never writes): nothing to pay for.
        show(unlockbutton, false);
        show(buybutton, false);
        break;
    }
}

}  // namespace pimbo::shop
