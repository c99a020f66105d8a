#include "scenes/shop_scene.h"

#include "data/datas.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "home/rooms.h"
#include "pet/look_wiring.h"
#include "pet/pet_rig.h"
#include "pet/petmotion.h"
#include "scenes/common_ui.h"
#include "services/notification_banner.h"
#include "shop/customization.h"

namespace pimbo::scenes {

using namespace engine;

void authorShopScene(Scene& scene) {
    const auto& sprites = *scene.engine().services().sprites;
    scene.camera.background = Color::rgb8(255, 236, 214);
    auto& keeper = data::addKeeper(scene);
    addMusic(scene, "homeMusic");
    GameObject& strip = scene.create("background");
    home::buildRooms(scene, strip);
    pet::PetRig pet = pet::buildPet(scene, {0, -2.65f}, 0.9f, home::kPetOrder);
    pet::wireLook(keeper.gameObject().add<shop::customization>(), pet, scene);
    pet.root->add<pet::petmotion>(pet, sprites);
    authorStatusPanel(scene, keeper);
    authorNavigation(scene);
    services::addNotificationBanner(scene);
}

}  // namespace pimbo::scenes
