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
    const customizations fallback = defaultLook();
    customizationsforgames fresh;
    static_cast<customizations&>(fresh) = fallback;  // keys missing from the file keep the default's values
    std::string why;
    data::ReadResult read;
    if (text)
        read = fromJson(*text, fresh, &why);
    else if (auto what = folder ? folder->notAFile(kLookFile) : std::nullopt)
        why = "it is " + *what + ", not a file";
    else
        why = folder && folder->exists(kLookFile) ? "the file cannot be opened" : "the file is missing";
    if (!read.object) {
        static_cast<customizations&>(fresh) = fallback;
        platform::log(std::string(kLookFile.substr(1)) + " could not be read (" + why +
                      "); the pet wears the default look");
    } else if (!read) {
        platform::log(std::string(kLookFile.substr(1)) + " could not be read in full (" + why +
                      "); the other values are kept");
    }
    customizationlist = std::move(fresh);
    applyPetColors(customizationlist, fallback);
    applyPetSprites(customizationlist, fallback);
    mouthOuterFollows();
    platform::log("customizations loaded");
}

}  // namespace pimbo::shop
