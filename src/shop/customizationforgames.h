#pragma once
// The saved look on the pet of a mini-game scene: read once when the scene starts, never changed or
// written. The rooms and ownership are not its business.
//
//   auto& look = scene.create("pimbolook").add<shop::customizationforgames>();
//   pet::wireLook(look, pet, scene);
//
// The file is never written here. A look file that is missing or cannot be read or parsed dresses
// the pet in the built-in default look and logs one line; a value of the wrong type, a colour text
// that does not parse or an index outside its catalogue gives that layer the default's colour or
// item and logs one line, and the rest of the file is shown.
#include "engine/component.h"
#include "shop/customization.h"
#include "shop/customizations.h"

namespace pimbo::shop {

class customizationforgames : public engine::Component, public PetLook {
public:
    // The look as read from the file; its room fields are read and ignored.
    customizationsforgames customizationlist;

    // Dressed before the game's own components start.
    int startOrder() const override { return engine::start_order::kLookKeeper; }
    void start() override;

    void loadCustomizationFromJson();
};

}  // namespace pimbo::shop
