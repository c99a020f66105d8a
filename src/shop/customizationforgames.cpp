#include "shop/customizationforgames.h"

#include "engine/engine.h"
#include "platform/log.h"
#include "platform/save_folder.h"

namespace pimbo::shop {

void customizationforgames::start() {
    buildPetCatalogues();
    loadCustomizationFromJson();
}

void customizationforgames::loadCustomizationFromJson() {
    platform::SaveFolder* folder = engine().services().saveFolder;
    std::optional<std::string> text = folder ? folder->readText(kLookFile) : std::nullopt;
    customizationsforgames fresh;
    static_cast<customizations&>(fresh) = defaultLook();  // keys missing from the file keep the default's values
    std::string why;
    if (!text)
        why = folder && folder->exists(kLookFile) ? "the file cannot be opened" : "the file is missing";
    else
        fromJson(*text, fresh, &why);
    if (!why.empty()) {
        platform::log(std::string(kLookFile.substr(1)) + " could not be read (" + why +
                      "); the pet keeps its own look");
        return;
    }
    customizationlist = std::move(fresh);
    applyPetColors(customizationlist);
    applyPetSprites(customizationlist);
    mouthOuterFollows();
    platform::log("customizations loaded");
}

}  // namespace pimbo::shop
