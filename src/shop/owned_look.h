#pragma once
// What of a look may be written: the items the player owns. A slot that shows an item not bought
// (a preview) keeps the saved file's item and colours; index 0 (nothing worn, a room's default
// decoration) is everyone's.
#include <functional>
#include <string>
#include <vector>

#include "shop/customizations.h"

namespace pimbo::shop {

// `bought(row, index)`: whether item `index` (1 …) of matrix row `row` is bought.
customizations ownedLook(const customizations& shown, const customizations& saved,
                         const std::function<bool(int row, int index)>& bought);

// The colour fields of the slot whose item index is `index` (hatSprite: hatColor and haticColor),
// and its matrix row; row -1 and no fields for a field that is no slot's index.
struct SlotColours {
    int row = -1;
    std::vector<std::string customizations::*> colours;
};
SlotColours slotColours(int customizations::*index);

}  // namespace pimbo::shop
