#include "scenes/shop_scene.h"

#include "data/datas.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "engine/ui_builder.h"
#include "home/rooms.h"
#include "pet/look_wiring.h"
#include "pet/pet_rig.h"
#include "pet/petmotion.h"
#include "scenes/common_ui.h"
#include "services/notification_banner.h"
#include "shop/changecanvas.h"
#include "shop/customization.h"
#include "shop/shop_catalogue.h"
#include "shop/shop_screens.h"

namespace pimbo::scenes {

using namespace engine;

void authorShopScene(Scene& scene) {
    const auto& sprites = *scene.engine().services().sprites;
    scene.camera.background = Color::rgb8(255, 236, 214);
    auto& keeper = data::addKeeper(scene);
    addMusic(scene, "homeMusic");
    // The rooms' strip sits in a view that the decorations canvas scales down, above its tray.
    GameObject& view = scene.create("roomview");
    GameObject& strip = scene.create("background");
    strip.setParent(&view);
    home::buildRooms(scene, strip);
    pet::PetRig pet = pet::buildPet(scene, {0, -2.65f}, 0.9f, home::kPetOrder);
    pet::wireLook(keeper.gameObject().add<shop::customization>(), pet, scene);
    pet.root->add<pet::petmotion>(pet, sprites);
    authorStatusPanel(scene, keeper);

    const auto catalogue =
        shop::loadShopCatalogue(std::filesystem::path(scene.engine().services().assetDir) / "shopitems.json");
    shop::changecanvas& cc = shop::authorShopScreens(scene, keeper.gameObject(), *pet.root, strip, catalogue);
    cc.göstergepaneli = scene.find("gosterge");
    cc.roomView = &view;

    // The navigation bar sits in the bottom panel, and slides away with it.
    GameObject& bar = authorNavigation(scene);
    GameObject& bottom = uiAt(scene, "bottompanel", bar, {0.5f, 0}, {0, 100}, {1080, 200});
    if (GameObject* navbar = scene.find("navbar")) {
        navbar->setParent(&bottom);
        navbar->rect->anchorMin = navbar->rect->anchorMax = {0.5f, 0.5f};
        navbar->rect->anchoredPosition = {0, 0};
    }
    cc.bottompanel = &bottom;

    GameObject& layer = canvas(scene, "coinshopcanvas", 7);
    image(uiFill(scene, "coinshopDimmer", layer), "dimmer", Color{0, 0, 0, 0.45f});
    // Named after the operation; the button's sound comes with it.
    CoinsNotice coins = authorCoinsNotice(scene, layer, {"changecanvas.closeCoinShop2", [&cc] {
                                                             cc.playSound(cc.buttonSound);
                                                             cc.closeCoinShop2();
                                                         }});
    cc.coinshopcanvas = &layer;
    cc.coinshoppanel2 = coins.panel;
    cc.coinshoppanel2youneedtext = coins.youneedtext;
    layer.setActive(false);
    authorInternetCheck(scene);
    services::addNotificationBanner(scene);
}

}  // namespace pimbo::scenes
