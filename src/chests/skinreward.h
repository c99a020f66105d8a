#pragma once
// The pictures of every item a legendary chest can award, laid out exactly like the bought-items
// matrix: row r of `purchaseableitems` has one picture per cell of matrix row r, so the cell a
// chest draws names both the item to mark as bought and the picture to show.
//
//   auto& items = chestobject.add<chests::skinreward>();
//   chests::useItemSprites(items, sprites);   // the authored pictures
//   ...                                        // after start():
//   items.picture(9, 0);                       // wall1, the chest-room wall item 1
#include <array>
#include <vector>

#include "engine/component.h"

namespace pimbo::engine {
class SpriteRegistry;
struct Sprite;
}  // namespace pimbo::engine

namespace pimbo::chests {

using Picture = const engine::Sprite*;
using PictureList = std::vector<Picture>;

class skinreward : public engine::Component {
public:
    // Authored pictures; element i is item i + 1 (facialhair[0] is facialhair1), except for the
    // walls and floors, whose element i is wall i / floor i: wall0 and floor0 are the free default
    // decorations and in no list.
    std::array<Picture, 10> facialhair{};
    std::array<Picture, 8> makeup{};
    std::array<Picture, 10> glasses{};
    std::array<Picture, 6> hat{};
    std::array<Picture, 9> uppercloth{};
    std::array<Picture, 4> bottomcloth{};
    std::array<Picture, 8> wall{};   // wall0 … wall7
    std::array<Picture, 7> floor{};  // floor0 … floor6
    std::array<Picture, 3> bed{};
    std::array<Picture, 4> lamp{};
    std::array<Picture, 3> soap{};
    std::array<Picture, 3> fridge{};

    // Built when the scene starts, in matrix row order.
    PictureList facialhairList, makeupList, glassesList, hatList, upperclothList, bottomclothList;
    PictureList bedroomwallList, bathroomwallList, kitchenwallList, chestroomwallList;
    PictureList bedroomfloorList, bathroomfloorList, kitchenfloorList, chestroomfloorList;
    PictureList bedList, lampList, soapList, fridgeList;
    std::vector<PictureList> purchaseableitems;  // 18 rows

    void start() override;

    // The picture of matrix cell (row, column); nullptr outside the lists.
    Picture picture(int row, int column) const;
};

// Sets every authored picture from the sprite registry: the face and clothing items from the
// pet's pictures (the upper and bottom clothes by their body pieces, "upperclothbodyN" and
// "bottomclothbodyN"), the decorations from the rooms' ("lampN" is the whole lamp N, its shade
// over its foot, as the bedroom shows the two layers).
void useItemSprites(skinreward& items, const engine::SpriteRegistry& sprites);

}  // namespace pimbo::chests
