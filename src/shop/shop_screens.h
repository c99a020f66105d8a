#pragma once
// The shop's screens: the side panel with the clothes and decorations buttons, and the two
// customization canvases with their tabs, item buttons (from the catalogue) and colour sets. The
// scene adds what the shop shares with other scenes (status panel, navigation bar, missing-coins
// notice) and hands those pieces to the `changecanvas` this returns.
#include "shop/shop_catalogue.h"

namespace pimbo::engine {
class GameObject;
class Scene;
}  // namespace pimbo::engine

namespace pimbo::shop {

class changecanvas;

// `database` carries `datas` and `customization`; `pet` is the pet's root object and `rooms` the
// strip of the four rooms. The pet's marker points are placed from where the pet stands now.
changecanvas& authorShopScreens(engine::Scene& scene, engine::GameObject& database, engine::GameObject& pet,
                                engine::GameObject& rooms, const ShopCatalogue& catalogue);

}  // namespace pimbo::shop
