/*
 * Fills fixed arrays with sprites looked up by numbered name, then copies them into a table of
 * rows that is read by row and column. The order of calls matters: useItemSprites must run before
 * start, because start copies the pointers and arrays filled later would not reach the table.
 */
#include "chests/skinreward.h"

#include <string>

#include "engine/sprites.h"

namespace pimbo::chests {

namespace {

template <size_t N>
PictureList listOf(const std::array<Picture, N>& pictures, size_t first = 0) {
    // Elements before `first` are dropped, so column 0 of a wall list, built with first = 1, is
    // wall1.
    return PictureList(pictures.begin() + static_cast<std::ptrdiff_t>(first), pictures.end());
}

template <size_t N>
void fill(std::array<Picture, N>& pictures, const engine::SpriteRegistry& sprites, const std::string& name,
          int firstNumber = 1) {
    // Names count up from firstNumber: the six hats become hat1 to hat6, the eight walls wall0 to
    // wall7.
    for (size_t i = 0; i < N; ++i) pictures[i] = sprites.get(name + std::to_string(firstNumber + static_cast<int>(i)));
}

}  // namespace

void skinreward::start() {
    facialhairList = listOf(facialhair);
    makeupList = listOf(makeup);
    glassesList = listOf(glasses);
    hatList = listOf(hat);
    upperclothList = listOf(uppercloth);
    bottomclothList = listOf(bottomcloth);
    // Four rooms share the wall and floor pictures; the row alone tells which room an item is for.
    bedroomwallList = bathroomwallList = kitchenwallList = chestroomwallList = listOf(wall, 1);
    bedroomfloorList = bathroomfloorList = kitchenfloorList = chestroomfloorList = listOf(floor, 1);
    bedList = listOf(bed);
    lampList = listOf(lamp);
    soapList = listOf(soap);
    fridgeList = listOf(fridge);

    // The position here is the row number, so reordering entries would pair items with wrong
    // pictures. The lists are copied, so later changes to them do not show here.
    purchaseableitems = {facialhairList,    makeupList,         glassesList,       hatList,
                         upperclothList,    bottomclothList,    bedroomwallList,   bathroomwallList,
                         kitchenwallList,   chestroomwallList,  bedroomfloorList,  bathroomfloorList,
                         kitchenfloorList,  chestroomfloorList, bedList,           lampList,
                         soapList,          fridgeList};
}

Picture skinreward::picture(int row, int column) const {
    // Before start the table is empty, so every lookup ends here.
    if (row < 0 || row >= static_cast<int>(purchaseableitems.size())) return nullptr;
    const PictureList& list = purchaseableitems[static_cast<size_t>(row)];
    if (column < 0 || column >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(column)];
}

void useItemSprites(skinreward& items, const engine::SpriteRegistry& sprites) {
    fill(items.facialhair, sprites, "facialhair");
    fill(items.makeup, sprites, "makeup");
    fill(items.glasses, sprites, "glasses");
    fill(items.hat, sprites, "hat");
    fill(items.uppercloth, sprites, "upperclothbody");
    fill(items.bottomcloth, sprites, "bottomclothbody");
    fill(items.wall, sprites, "wall", 0);
    fill(items.floor, sprites, "floor", 0);
    fill(items.bed, sprites, "bed");
    fill(items.lamp, sprites, "lamp");
    fill(items.soap, sprites, "soap");
    fill(items.fridge, sprites, "fridge");
}

}  // namespace pimbo::chests
