#pragma once
// Authoring helpers for the scenes that carry a look: they point a look component at the pet's
// layers (and, at home and in the shop, at the rooms' objects) and at the catalogue sprites.
//
//   pet::PetRig pet = pet::buildPet(scene, {0, -3}, 1.0f);
//   ... the room objects, each with a SpriteRenderer, named as in assets/rig/rooms.json ...
//   pet::wireLook(database.add<shop::customization>(), pet, scene);
//
// A layer or room object the scene does not have stays unset, and the look leaves it alone.
#include "pet/pet_rig.h"

namespace pimbo::engine {
class Scene;
}
namespace pimbo::shop {
class customization;
class customizationforgames;
}  // namespace pimbo::shop

namespace pimbo::pet {

// Every pet layer from the rig, every room object by name from the scene, and every catalogue
// sprite from the sprite registry.
void wireLook(shop::customization& look, const PetRig& pet, engine::Scene& scene);
// The pet layers and the pet catalogue sprites only.
void wireLook(shop::customizationforgames& look, const PetRig& pet, engine::Scene& scene);

}  // namespace pimbo::pet
