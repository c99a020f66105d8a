#pragma once
// The shop's catalogue, read from the data file "shopitems.json" of the asset folder: for every item
// its slot (the row of the bought-items matrix), its catalogue index, its picture, the level from which
// it unlocks by itself and its two prices; and the colour palettes of the colour sets.
//
//   ShopCatalogue c = loadShopCatalogue(assetDir / "shopitems.json");
//   for (const ShopItem& item : c.itemsOf(slotRow("hat"))) ...   // hats 1 … 6, in index order
//
// An entry with an unknown slot, an index outside its slot, a cell already taken by an earlier
// entry, a level below 1, a negative price or a number outside 0 … 2^31 − 1 is left out with one log
// line; the rest of the file is used. A file that cannot be read or parsed gives an empty catalogue
// and one log line.
#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pimbo::shop {

// One row of the bought-items matrix: the slot's name in the data file and its number of items.
struct ShopSlot {
    std::string_view name;
    int columns;
};
inline constexpr int kShopSlots = 18;
const std::array<ShopSlot, kShopSlots>& shopSlots();
// The row of a slot name; -1 for a name that is no slot.
int slotRow(std::string_view name);

struct ShopItem {
    int row = 0;        // matrix row (the slot)
    int index = 1;      // catalogue index, 1 …; the matrix column is index − 1
    std::string picture;
    int buttonlevel = 1;
    int unlockprice = 0;
    int buyprice = 0;
};

struct ShopCatalogue {
    std::vector<ShopItem> items;                                // in file order
    std::map<std::string, std::vector<std::string>> palettes;  // name → colour texts "RRGGBBAA"

    // The items of one slot in index order.
    std::vector<ShopItem> itemsOf(int row) const;
    // The item at a cell; nullptr when the catalogue has none there.
    const ShopItem* find(int row, int index) const;
};

ShopCatalogue parseShopCatalogue(std::string_view json);
ShopCatalogue loadShopCatalogue(const std::filesystem::path& file);

}  // namespace pimbo::shop
