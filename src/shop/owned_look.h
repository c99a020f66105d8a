#pragma once
// What of a look may be written: the items the player owns. A slot that shows an item not bought
// (a preview) keeps the saved file's item and colours; index 0 (nothing worn, a room's default
// decoration) is everyone's.
#include <functional>

#include "shop/customizations.h"

namespace pimbo::shop {

// `bought(row, index)`: whether item `index` (1 …) of matrix row `row` is bought.
customizations ownedLook(const customizations& shown, const customizations& saved,
                         const std::function<bool(int row, int index)>& bought);

}  // namespace pimbo::shop
