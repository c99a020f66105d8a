#include "shop/customization.h"

#include "data/datas.h"
#include "engine/color.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/ui.h"
#include "platform/log.h"
#include "platform/save_folder.h"
#include "shop/owned_look.h"

namespace pimbo::shop {

using engine::Color;
using engine::GameObject;
using engine::SpriteRenderer;

namespace {

// Colour texts in the record carry no leading "#"; applyColor adds it for parsing.
const std::string kWhiteText = "FFFFFFFF";

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A save file's name without its leading "/", as the log lines write it.
std::string bare(std::string_view file) { return std::string(file.starts_with('/') ? file.substr(1) : file); }

}  // namespace

// ---- The pet's part -------------------------------------------------------------------------

void PetLook::buildPetCatalogues() {
    // Stands for "nothing here": at index 0 of the pet's lists it means nothing is worn, and
    // further on it marks an item that lacks that piece.
    const engine::Sprite* t = transparent;
    // These eight layers share one colour, bodypartsColor; the next four share handsfeetColor.
    bodyparts = {head, arm2, arm1, body, armpit2, armpit1, leg2, leg1};
    handsfeet = {hand2, hand1, feet2, feet1};

    // Positions are the item indexes stored in the save file, so reordering a list would change
    // what saved looks show. Item i also belongs to column i - 1 of its row in the ownership
    // matrix, as isBought reads it.
    facialhairList = {t,           facialhair1, facialhair2, facialhair3, facialhair4, facialhair5,
                      facialhair6, facialhair7, facialhair8, facialhair9, facialhair10};
    makeupList = {t, makeup1, makeup2, makeup3, makeup4, makeup5, makeup6, makeup7, makeup8};
    glassesList = {t,        glasses1, glasses2, glasses3, glasses4, glasses5,
                   glasses6, glasses7, glasses8, glasses9, glasses10};
    hatList = {t, hat1, hat2, hat3, hat4, hat5, hat6};
    // Kept as long as hatList, seven entries, because changeHat uses one index for both. Only hats
    // 4 and 5 have an inner piece.
    haticList = {t, t, t, t, hatic4, hatic5, t};

    upperclothbodyList = {t,
                          upperclothbody1,
                          upperclothbody2,
                          upperclothbody3,
                          upperclothbody4,
                          upperclothbody5,
                          upperclothbody6,
                          upperclothbody7,
                          upperclothbody8,
                          upperclothbody9};
    // Ten entries like the other upper cloth lists, with an inner piece for cloth 8 alone.
    upperclothbodyicList = {t, t, t, t, t, t, t, t, upperclothbodyic8, t};
    // Upper cloths 3 and 7 have no sleeves or armpit pieces.
    upperclotharm2List = {t, upperarm2cloth1, upperarm2cloth2, t, upperarm2cloth4, upperarm2cloth5, upperarm2cloth6,
                          t, upperarm2cloth8, upperarm2cloth9};
    upperclotharm1List = {t, upperarm1cloth1, upperarm1cloth2, t, upperarm1cloth4, upperarm1cloth5, upperarm1cloth6,
                          t, upperarm1cloth8, upperarm1cloth9};
    // One pair of armpit sprites serves the cloths that have armpits, so the two lists below
    // repeat it.
    const engine::Sprite* p2 = upperarmpit2cloth;
    const engine::Sprite* p1 = upperarmpit1cloth;
    upperclotharmpit2List = {t, p2, p2, t, p2, p2, p2, t, p2, p2};
    upperclotharmpit1List = {t, p1, p1, t, p1, p1, p1, t, p1, p1};

    // Bottom cloth 3 has no leg pieces.
    bottomclothbodyList = {t, bottomclothbody1, bottomclothbody2, bottomclothbody3, bottomclothbody4};
    // The three bottom cloth lists have five entries each and are read with the same index.
    bottomclothleg2List = {t, bottomleg2cloth1, bottomleg2cloth2, t, bottomleg2cloth4};
    bottomclothleg1List = {t, bottomleg1cloth1, bottomleg1cloth2, t, bottomleg1cloth4};
}

// Shows a colour text on its layers and repairs the text in place. An unreadable text such as "zz"
// is logged and replaced by the fallback, in the record as well as on the layers, so the next save
// no longer carries it.
void PetLook::applyColor(std::string& text, const std::string& fallback, std::string_view key,
                         const std::vector<SpriteRenderer*>& layers) {
    std::optional<Color> color = engine::parseHtmlColor("#" + text);
    if (!color) {
        platform::log(bare(kLookFile) + ": " + std::string(key) + " " + inQuotes(text) +
                      " is not a colour; its layers take the default colour");
        color = engine::parseHtmlColor("#" + fallback);
        if (!color) {
            // Only a broken build carries a default that is no colour: keep what the layers show.
            SpriteRenderer* first = nullptr;
            // Null layers are allowed, so the first one present supplies the colour; with none,
            // white is recorded.
            for (auto* l : layers)
                if (l && !first) first = l;
            text = first ? engine::toHexText(first->color) : kWhiteText;
            return;
        }
        text = fallback;
    }
    for (auto* l : layers)
        if (l) l->color = *color;
}

// Shows one item on its layers and repairs the index in place. The index has to fit each list
// given, so an item made of several pieces is changed as a whole or replaced as a whole. For
// example, hat 9 against a list of seven is logged and gives way to the default hat.
void PetLook::applySprite(int& index, int fallback, std::string_view key, std::initializer_list<LayerFromList> layers) {
    // The negative test comes before the cast, since -1 as size_t would be a huge number.
    auto fits = [&](int i) {
        for (const auto& l : layers)
            if (i < 0 || static_cast<size_t>(i) >= l.list->size()) return false;
        return true;
    };
    if (!fits(index)) {
        // Finds the first list the index misses, to give its length in the log line.
        size_t size = 0;
        for (const auto& l : layers)
            if (index < 0 || static_cast<size_t>(index) >= l.list->size()) {
                size = l.list->size();
                break;
            }
        platform::log(bare(kLookFile) + ": " + std::string(key) + " " + std::to_string(index) +
                      " is outside its list of " + std::to_string(size) + "; its layers take the default item");
        // The default is tested too, and 0 is the last resort. If even 0 does not fit, a list is
        // empty: the index stays 0 and the layers keep their sprites.
        index = fits(fallback) ? fallback : 0;
        if (!fits(index)) return;
    }
    for (const auto& l : layers)
        if (l.layer) l.layer->sprite = (*l.list)[static_cast<size_t>(index)];
}

// r is the record being shown and is corrected as it goes; d supplies the defaults. The quoted
// keys are used for the log lines.
void PetLook::applyPetColors(customizations& r, const customizations& d) {
    applyColor(r.bodypartsColor, d.bodypartsColor, "bodypartsColor", bodyparts);
    applyColor(r.eyesColor, d.eyesColor, "eyesColor", {eyes});
    applyColor(r.mouthColor, d.mouthColor, "mouthColor", {mouth});
    applyColor(r.handsfeetColor, d.handsfeetColor, "handsfeetColor", handsfeet);
    applyColor(r.facialhairColor, d.facialhairColor, "facialhairColor", {facialhair});
    applyColor(r.makeupColor, d.makeupColor, "makeupColor", {makeup});
    applyColor(r.glassesColor, d.glassesColor, "glassesColor", {glasses});
    applyColor(r.hatColor, d.hatColor, "hatColor", {hat});
    applyColor(r.haticColor, d.haticColor, "haticColor", {hatic});
    // The five outer pieces of the upper cloth share a colour, while the inner piece has its own.
    applyColor(r.upperclothColor, d.upperclothColor, "upperclothColor",
               {upperclothesbody, upperclothesarm2, upperclothesarm1, upperclothesarmpit2, upperclothesarmpit1});
    applyColor(r.upperclothicColor, d.upperclothicColor, "upperclothicColor", {upperclothesbodyic});
    applyColor(r.bottomclothColor, d.bottomclothColor, "bottomclothColor",
               {bottomclothesbody, bottomclothesleg2, bottomclothesleg1});
}

void PetLook::applyPetSprites(customizations& r, const customizations& d) {
    applySprite(r.facialhairSprite, d.facialhairSprite, "facialhairSprite", {{facialhair, &facialhairList}});
    applySprite(r.makeupSprite, d.makeupSprite, "makeupSprite", {{makeup, &makeupList}});
    applySprite(r.glassesSprite, d.glassesSprite, "glassesSprite", {{glasses, &glassesList}});
    applySprite(r.hatSprite, d.hatSprite, "hatSprite", {{hat, &hatList}});
    // The inner hat has its own index in the file and is checked apart from the hat, although
    // changeHat sets both together.
    applySprite(r.haticSprite, d.haticSprite, "haticSprite", {{hatic, &haticList}});
    // One index drives five layers here, so it has to fit all five lists before any of them
    // changes.
    applySprite(r.upperclothSprite, d.upperclothSprite, "upperclothSprite",
                {{upperclothesbody, &upperclothbodyList},
                 {upperclothesarm2, &upperclotharm2List},
                 {upperclothesarm1, &upperclotharm1List},
                 {upperclothesarmpit2, &upperclotharmpit2List},
                 {upperclothesarmpit1, &upperclotharmpit1List}});
    applySprite(r.upperclothicSprite, d.upperclothicSprite, "upperclothicSprite",
                {{upperclothesbodyic, &upperclothbodyicList}});
    applySprite(r.bottomclothSprite, d.bottomclothSprite, "bottomclothSprite",
                {{bottomclothesbody, &bottomclothbodyList},
                 {bottomclothesleg2, &bottomclothleg2List},
                 {bottomclothesleg1, &bottomclothleg1List}});
}

// Copies the colour the mouth layer has now, so it has to run after the mouth has been coloured;
// the load calls it once the colours are applied.
void PetLook::mouthOuterFollows() {
    if (mouth && mouthDıs) mouthDıs->color = mouth->color;
}

// ---- Scene start, load and save -------------------------------------------------------------

void customization::buildCatalogues() {
    // Fills the pet's lists first; the rest of this method adds the colour groups and the rooms'
    // lists.
    buildPetCatalogues();
    uppercloth = {upperclothesbody, upperclothesarm2, upperclothesarm1, upperclothesarmpit2, upperclothesarmpit1};
    bottomcloth = {bottomclothesbody, bottomclothesleg2, bottomclothesleg1};
    // Unlike the pet's lists, the room lists begin with a real sprite: index 0 is the default
    // decoration, not an empty place.
    wallList = {wall0, wall1, wall2, wall3, wall4, wall5, wall6, wall7};
    floorList = {floor0, floor1, floor2, floor3, floor4, floor5, floor6};
    bedList = {bed0, bed1, bed2, bed3};
    // Lamp 4 has a foot and no body.
    lampbodyList = {lampbody0, lampbody1, lampbody2, lampbody3, transparent};
    // Body and foot lists both have five entries, because changeLamp uses one index for the two.
    lampfootList = {lampfoot0, lampfoot1, lampfoot2, lampfoot3, lampfoot4};
    soapList = {soap0, soap1, soap2, soap3};
    fridgeList = {fridge0, fridge1, fridge2, fridge3};
}

void customization::start() {
    buildCatalogues();
    platform::SaveFolder* folder = engine().services().saveFolder;
    // Something else in the file's place (a folder) is no first run: the load says what it is.
    if (folder && (folder->exists(kLookFile) || folder->notAFile(kLookFile))) {
        loadCustomizationFromJson();
        return;
    }
    customizationlist = defaultLook();
    saveCustomizationToJson();
    loadCustomizationFromJson();
    platform::log("il kez yüklendi custo");
}

// Writes the owned part of the look. The record itself is not changed by the filter, so a preview
// stays on the pet after a save.
void customization::saveCustomizationToJson() {
    platform::SaveFolder* folder = engine().services().saveFolder;
    // Only what the player owns is written; a slot showing a preview keeps what the file holds.
    const customizations owned =
        ownedLook(customizationlist, onFile_, [this](int row, int index) { return isBought(row, index); });
    if (folder && folder->writeText(kLookFile, toJson(owned))) {
        // Updated after a successful write only. After a failed one, onFile_ still tells what was
        // last loaded or written, which the next save falls back to for unpaid slots.
        onFile_ = owned;
        platform::log("customization saved");
    } else {
        platform::log(bare(kLookFile) + " could not be written; the change is kept in memory only");
    }
}

bool customization::keepBadFileAside(const std::string& why, bool partly) {
    platform::SaveFolder* folder = engine().services().saveFolder;
    std::string line =
        bare(kLookFile) + (partly ? " could not be read in full (" : " could not be read (") + why + "); ";
    bool mayWrite = true;
    if (auto aside = folder ? folder->keepAside(kLookFile, "corrupt") : std::nullopt) {
        line += "kept as " + bare(*aside) + "; ";
    } else if (folder && (folder->exists(kLookFile) || folder->notAFile(kLookFile))) {
        // It could not be moved: leave it where it is rather than write over it.
        line += "it could not be kept aside, so it is left as it is; ";
        mayWrite = false;
    }
    platform::log(line + (partly ? "the other values are kept" : "starting the look from the defaults"));
    return mayWrite;
}

void customization::loadCustomizationFromJson() {
    platform::SaveFolder* folder = engine().services().saveFolder;
    const customizations fallback = defaultLook();
    customizations fresh = fallback;  // keys missing from the file, or of the wrong type, keep the default's values
    std::string why;
    data::ReadResult read;
    std::optional<std::string> text = folder ? folder->readText(kLookFile) : std::nullopt;
    if (text)
        read = fromJson(*text, fresh, &why);
    else if (auto what = folder ? folder->notAFile(kLookFile) : std::nullopt)
        why = "it is " + *what + ", not a file";
    else
        why = folder && folder->exists(kLookFile) ? "the file cannot be opened" : "the file is missing";
    bool write = false;
    if (!read) {
        write = keepBadFileAside(why, read.object);
        if (!read.object) fresh = fallback;
    }

    customizationlist = std::move(fresh);
    beforePreview_.clear();
    customizations& r = customizationlist;
    const customizations& d = fallback;
    applyColors(d);
    applyPetSprites(r, d);
    applyRooms(d);
    mouthOuterFollows();
    onFile_ = customizationlist;
    // The bad file is aside: what is shown takes its place.
    if (write) saveCustomizationToJson();
    platform::log("customizations loaded");
}

void customization::applyColors(const customizations& d) {
    customizations& r = customizationlist;
    applyPetColors(r, d);
    applyColor(r.bedroomwallColor, d.bedroomwallColor, "bedroomwallColor", {bedroomwall});
    applyColor(r.bathroomwallColor, d.bathroomwallColor, "bathroomwallColor", {bathroomwall});
    applyColor(r.kitchenwallColor, d.kitchenwallColor, "kitchenwallColor", {kitchenwall});
    applyColor(r.chestroomwallColor, d.chestroomwallColor, "chestroomwallColor", {playroomwall});
    applyColor(r.bedroomfloorColor, d.bedroomfloorColor, "bedroomfloorColor", {bedroomfloor});
    applyColor(r.bathroomfloorColor, d.bathroomfloorColor, "bathroomfloorColor", {bathroomfloor});
    applyColor(r.kitchenfloorColor, d.kitchenfloorColor, "kitchenfloorColor", {kitchenfloor});
    applyColor(r.chestroomfloorColor, d.chestroomfloorColor, "chestroomfloorColor", {playroomfloor});
    applyColor(r.bedColor, d.bedColor, "bedColor", {bed});
    applyColor(r.lampbodyColor, d.lampbodyColor, "lampbodyColor", {lampbody});
    applyColor(r.lampfootColor, d.lampfootColor, "lampfootColor", {lampfoot});
    applyColor(r.soapColor, d.soapColor, "soapColor", {soap});
    applyColor(r.fridgeColor, d.fridgeColor, "fridgeColor", {fridge});
}

// Shows the rooms' items, with their indexes checked like the pet's. The four walls share one list
// of eight and the four floors one of seven, so a wall index of 7 fits while a floor index of 7 is
// replaced by the default.
void customization::applyRooms(const customizations& d) {
    customizations& r = customizationlist;
    applySprite(r.bedroomwallSprite, d.bedroomwallSprite, "bedroomwallSprite", {{bedroomwall, &wallList}});
    applySprite(r.bathroomwallSprite, d.bathroomwallSprite, "bathroomwallSprite", {{bathroomwall, &wallList}});
    applySprite(r.kitchenwallSprite, d.kitchenwallSprite, "kitchenwallSprite", {{kitchenwall, &wallList}});
    applySprite(r.chestroomwallSprite, d.chestroomwallSprite, "chestroomwallSprite", {{playroomwall, &wallList}});
    applySprite(r.bedroomfloorSprite, d.bedroomfloorSprite, "bedroomfloorSprite", {{bedroomfloor, &floorList}});
    applySprite(r.bathroomfloorSprite, d.bathroomfloorSprite, "bathroomfloorSprite", {{bathroomfloor, &floorList}});
    applySprite(r.kitchenfloorSprite, d.kitchenfloorSprite, "kitchenfloorSprite", {{kitchenfloor, &floorList}});
    applySprite(r.chestroomfloorSprite, d.chestroomfloorSprite, "chestroomfloorSprite",
                {{playroomfloor, &floorList}});
    applySprite(r.bedSprite, d.bedSprite, "bedSprite", {{bed, &bedList}});
    // Body and foot are stored as two indexes and checked one by one, so a bad value in one leaves
    // the other as it was.
    applySprite(r.lampbodySprite, d.lampbodySprite, "lampbodySprite", {{lampbody, &lampbodyList}});
    applySprite(r.lampfootSprite, d.lampfootSprite, "lampfootSprite", {{lampfoot, &lampfootList}});
    applySprite(r.soapSprite, d.soapSprite, "soapSprite", {{soap, &soapList}});
    applySprite(r.fridgeSprite, d.fridgeSprite, "fridgeSprite", {{fridge, &fridgeList}});
}

// ---- Ownership --------------------------------------------------------------------------------

bool customization::isBought(int row, int index) const {
    // Refuses negative values and 0 before the casts below, where index - 1 would otherwise wrap
    // to a huge number.
    if (index < 1 || row < 0) return false;
    // The matrix is looked up on this component's own game object, so the two components have to
    // sit together.
    const data::datas* keeper = gameObject().get<data::datas>();
    if (!keeper) return false;
    const auto& matrix = keeper->buyeditemslist;
    if (static_cast<size_t>(row) >= matrix.size()) return false;
    const auto& cells = matrix[static_cast<size_t>(row)];
    if (static_cast<size_t>(index - 1) >= cells.size()) return false;
    return cells[static_cast<size_t>(index - 1)] == 2;
}

// ---- Colour changes ---------------------------------------------------------------------------

void customization::changeColor(std::string_view operation, GameObject& clickedbutton,
                                std::string customizations::*field, const std::vector<SpriteRenderer*>& layers,
                                SaveRule rule) {
    // A colour button shows the colour it offers: its own image is asked first, then one among its
    // children. With neither, layers and record stay as they are.
    const engine::Image* image = clickedbutton.get<engine::Image>();
    if (!image) image = clickedbutton.getInChildren<engine::Image>();
    if (!image) {
        platform::log(std::string(operation) + ": the button " + inQuotes(clickedbutton.name()) +
                      " has no image to take a colour from; nothing changed");
        return;
    }
    const Color color = image->color;
    for (auto* l : layers)
        if (l) l->color = color;
    // Recorded whether or not it will be saved, so the record matches what the layers show.
    customizationlist.*field = engine::toHexText(color);

    // Hats 4 and 5 stay white; their colour goes on the inner layer.
    if (field == &customizations::hatColor && (customizationlist.hatSprite == 4 || customizationlist.hatSprite == 5)) {
        // The loop above has already painted the hat with the button's colour, so white is put
        // back on both the layer and the record.
        if (hat) hat->color = Color::white();
        customizationlist.hatColor = kWhiteText;
    }

    // The rule decides about writing the file alone. The colour of an unpaid item stays a preview,
    // which the next load takes away.
    bool save = false;
    switch (rule.kind) {
        case SaveRule::Always: save = true; break;
        // rule.index names a field of the record, read now, so it is the item currently shown that
        // counts. Glasses 4, for example, are looked up as isBought(2, 4), cell [2][3].
        case SaveRule::WhenBought: save = isBought(rule.row, customizationlist.*rule.index); break;
        case SaveRule::WhenDefaultOrBought: {
            // Index 0 is accepted by itself because isBought would refuse it.
            int index = customizationlist.*rule.index;
            save = index == 0 || isBought(rule.row, index);
            break;
        }
    }
    if (save) saveCustomizationToJson();
}

// The colour operations: layers, record field, and when the file is written.
void customization::changeBodyPartsColor(GameObject& b) {
    // The body, eyes, mouth, hands and feet are not items to be bought, so their colours are
    // written without an ownership test.
    changeColor("changeBodyPartsColor", b, &customizations::bodypartsColor, bodyparts, always());
}
void customization::changeEyesColor(GameObject& b) {
    changeColor("changeEyesColor", b, &customizations::eyesColor, {eyes}, always());
}
void customization::changeMouthColor(GameObject& b) {
    changeColor("changeMouthColor", b, &customizations::mouthColor, {mouth}, always());
}
void customization::changeHandsFeetColor(GameObject& b) {
    changeColor("changeHandsFeetColor", b, &customizations::handsfeetColor, handsfeet, always());
}
void customization::changeFacialHairColor(GameObject& b) {
    // The first number is the item's row in the ownership matrix and must match the row its items
    // are sold under. With nothing worn the index is 0, which is not bought, so the colour is not
    // written.
    changeColor("changeFacialHairColor", b, &customizations::facialhairColor, {facialhair},
                whenBought(0, &customizations::facialhairSprite));
}
void customization::changeMakeupColor(GameObject& b) {
    changeColor("changeMakeupColor", b, &customizations::makeupColor, {makeup},
                whenBought(1, &customizations::makeupSprite));
}
void customization::changeGlassesColor(GameObject& b) {
    changeColor("changeGlassesColor", b, &customizations::glassesColor, {glasses},
                whenBought(2, &customizations::glassesSprite));
}
void customization::changeHatColor(GameObject& b) {
    changeColor("changeHatColor", b, &customizations::hatColor, {hat}, whenBought(3, &customizations::hatSprite));
}
void customization::changeHaticColor(GameObject& b) {
    // The inner hat belongs to the hat, so it shares row 3; changeHat gives both the same index.
    changeColor("changeHaticColor", b, &customizations::haticColor, {hatic},
                whenBought(3, &customizations::haticSprite));
}
void customization::changeUpperClothColor(GameObject& b) {
    changeColor("changeUpperClothColor", b, &customizations::upperclothColor, uppercloth,
                whenBought(4, &customizations::upperclothSprite));
}
void customization::changeUpperClothIcColor(GameObject& b) {
    // Ownership is asked of the upper cloth itself, since the inner piece is not bought on its
    // own.
    changeColor("changeUpperClothIcColor", b, &customizations::upperclothicColor, {upperclothesbodyic},
                whenBought(4, &customizations::upperclothSprite));
}
void customization::changeBottomClothColor(GameObject& b) {
    changeColor("changeBottomClothColor", b, &customizations::bottomclothColor, bottomcloth,
                whenBought(5, &customizations::bottomclothSprite));
}
void customization::changeBedRoomWallColor(GameObject& b) {
    // Rows 6 to 9 are the four walls and 10 to 13 the four floors. Index 0 is the decoration a
    // room starts with, so its colour may be saved without a purchase.
    changeColor("changeBedRoomWallColor", b, &customizations::bedroomwallColor, {bedroomwall},
                whenDefaultOrBought(6, &customizations::bedroomwallSprite));
}
void customization::changeBathRoomWallColor(GameObject& b) {
    changeColor("changeBathRoomWallColor", b, &customizations::bathroomwallColor, {bathroomwall},
                whenDefaultOrBought(7, &customizations::bathroomwallSprite));
}
void customization::changeKitchenWallColor(GameObject& b) {
    changeColor("changeKitchenWallColor", b, &customizations::kitchenwallColor, {kitchenwall},
                whenDefaultOrBought(8, &customizations::kitchenwallSprite));
}
void customization::changePlayroomWallColor(GameObject& b) {
    // The playroom's wall is recorded under chestroomwall, the fields that the load also reads for
    // this layer.
    changeColor("changePlayroomWallColor", b, &customizations::chestroomwallColor, {playroomwall},
                whenDefaultOrBought(9, &customizations::chestroomwallSprite));
}
void customization::changeBedRoomFloorColor(GameObject& b) {
    changeColor("changeBedRoomFloorColor", b, &customizations::bedroomfloorColor, {bedroomfloor},
                whenDefaultOrBought(10, &customizations::bedroomfloorSprite));
}
void customization::changeBathRoomFloorColor(GameObject& b) {
    changeColor("changeBathRoomFloorColor", b, &customizations::bathroomfloorColor, {bathroomfloor},
                whenDefaultOrBought(11, &customizations::bathroomfloorSprite));
}
void customization::changeKitchenFloorColor(GameObject& b) {
    changeColor("changeKitchenFloorColor", b, &customizations::kitchenfloorColor, {kitchenfloor},
                whenDefaultOrBought(12, &customizations::kitchenfloorSprite));
}
void customization::changePlayRoomFloorColor(GameObject& b) {
    changeColor("changePlayRoomFloorColor", b, &customizations::chestroomfloorColor, {playroomfloor},
                whenDefaultOrBought(13, &customizations::chestroomfloorSprite));
}
void customization::changeBedColor(GameObject& b) {
    changeColor("changeBedColor", b, &customizations::bedColor, {bed},
                whenDefaultOrBought(14, &customizations::bedSprite));
}
void customization::changeLampbodyColor(GameObject& b) {
    changeColor("changeLampbodyColor", b, &customizations::lampbodyColor, {lampbody},
                whenDefaultOrBought(15, &customizations::lampbodySprite));
}
void customization::changeLampfootColor(GameObject& b) {
    // Lamp body and foot are one item in row 15, though each has its own colour and index.
    changeColor("changeLampfootColor", b, &customizations::lampfootColor, {lampfoot},
                whenDefaultOrBought(15, &customizations::lampfootSprite));
}
void customization::changeSoapColor(GameObject& b) {
    changeColor("changeSoapColor", b, &customizations::soapColor, {soap},
                whenDefaultOrBought(16, &customizations::soapSprite));
}
void customization::changeFridgeColor(GameObject& b) {
    // Row 17 is the highest used here; a matrix with fewer rows makes isBought answer false, and
    // then only the default fridge's colour is written.
    changeColor("changeFridgeColor", b, &customizations::fridgeColor, {fridge},
                whenDefaultOrBought(17, &customizations::fridgeSprite));
}

// ---- Item changes -----------------------------------------------------------------------------

void customization::changeItem(std::string_view operation, int index, std::initializer_list<LayerFromList> layers,
                               std::initializer_list<int customizations::*> fields) {
    const size_t size = layers.begin()->list->size();
    if (index < 0 || static_cast<size_t>(index) >= size) {
        platform::log(std::string(operation) + "(" + std::to_string(index) + "): outside its list of " +
                      std::to_string(size) + "; nothing changed");
        return;
    }
    const SlotColours slot = slotColours(*fields.begin());
    const int before = customizationlist.**fields.begin();
    for (const auto& l : layers)
        if (l.layer) l.layer->sprite = (*l.list)[static_cast<size_t>(index)];
    for (auto field : fields) customizationlist.*field = index;
    if (slot.row < 0) return;

    const bool preview = index != 0 && !isBought(slot.row, index);
    auto kept = beforePreview_.find(slot.row);
    if (preview) {
        // The first item not bought remembers the colours; trying on more keeps that memory.
        if (kept == beforePreview_.end()) {
            std::vector<std::string> colours;
            for (auto c : slot.colours) colours.push_back(customizationlist.*c);
            beforePreview_.emplace(slot.row, std::move(colours));
        }
        return;
    }
    if (kept == beforePreview_.end()) return;
    // Back on an owned item or on nothing: its colours come back. The same item again (just
    // bought) keeps the colours it was bought in.
    if (index != before)
        for (size_t i = 0; i < slot.colours.size(); ++i) customizationlist.*slot.colours[i] = kept->second[i];
    beforePreview_.erase(kept);
    if (index != before) {
        applyColors(defaultLook());
        mouthOuterFollows();
    }
}

void customization::changeFacialHair(int i) {
    changeItem("changeFacialHair", i, {{facialhair, &facialhairList}}, {&customizations::facialhairSprite});
}
void customization::changeMakeup(int i) {
    changeItem("changeMakeup", i, {{makeup, &makeupList}}, {&customizations::makeupSprite});
}
void customization::changeGlasses(int i) {
    changeItem("changeGlasses", i, {{glasses, &glassesList}}, {&customizations::glassesSprite});
}
void customization::changeHat(int i) {
    // Index 4 puts hat4 on the outer layer and hatic4 on the inner one; index 2 gives hat2 and a
    // transparent inner layer.
    changeItem("changeHat", i, {{hat, &hatList}, {hatic, &haticList}},
               {&customizations::hatSprite, &customizations::haticSprite});
    // The comparison confirms that changeItem accepted the index. Other hats keep the colour the
    // layer already had.
    if (customizationlist.hatSprite == i && (i == 4 || i == 5)) {
        if (hat) hat->color = Color::white();
        customizationlist.hatColor = kWhiteText;
    }
}
void customization::changeUpperCloth(int i) {
    // One index sets six layers and two fields. Cloth 3 gets a body, while its inner, arm and
    // armpit layers turn transparent, which also clears the pieces of the cloth worn before.
    changeItem("changeUpperCloth", i,
               {{upperclothesbody, &upperclothbodyList},
                {upperclothesbodyic, &upperclothbodyicList},
                {upperclothesarm2, &upperclotharm2List},
                {upperclothesarm1, &upperclotharm1List},
                {upperclothesarmpit2, &upperclotharmpit2List},
                {upperclothesarmpit1, &upperclotharmpit1List}},
               {&customizations::upperclothSprite, &customizations::upperclothicSprite});
}
void customization::changeBottomCloth(int i) {
    // Bottom cloth 3 turns both leg layers transparent, so no legs remain from the previous cloth.
    changeItem("changeBottomCloth", i,
               {{bottomclothesbody, &bottomclothbodyList},
                {bottomclothesleg2, &bottomclothleg2List},
                {bottomclothesleg1, &bottomclothleg1List}},
               {&customizations::bottomclothSprite});
}
void customization::changeBedroomWall(int i) {
    // The four walls draw on the same list but have separate fields, so each room keeps its own
    // choice.
    changeItem("changeBedroomWall", i, {{bedroomwall, &wallList}}, {&customizations::bedroomwallSprite});
}
void customization::changeBathroomWall(int i) {
    changeItem("changeBathroomWall", i, {{bathroomwall, &wallList}}, {&customizations::bathroomwallSprite});
}
void customization::changeKitchenWall(int i) {
    changeItem("changeKitchenWall", i, {{kitchenwall, &wallList}}, {&customizations::kitchenwallSprite});
}
void customization::changePlayroomWall(int i) {
    // Writes the chestroom field, matching changePlayroomWallColor, which reads that index to
    // decide about saving.
    changeItem("changePlayroomWall", i, {{playroomwall, &wallList}}, {&customizations::chestroomwallSprite});
}
void customization::changeBedroomFloor(int i) {
    changeItem("changeBedroomFloor", i, {{bedroomfloor, &floorList}}, {&customizations::bedroomfloorSprite});
}
void customization::changeBathroomFloor(int i) {
    changeItem("changeBathroomFloor", i, {{bathroomfloor, &floorList}}, {&customizations::bathroomfloorSprite});
}
void customization::changeKitchenFloor(int i) {
    changeItem("changeKitchenFloor", i, {{kitchenfloor, &floorList}}, {&customizations::kitchenfloorSprite});
}
void customization::changePlayroomFloor(int i) {
    // As with the wall, the playroom's floor is stored in the chestroom field.
    changeItem("changePlayroomFloor", i, {{playroomfloor, &floorList}}, {&customizations::chestroomfloorSprite});
}
void customization::changeBed(int i) { changeItem("changeBed", i, {{bed, &bedList}}, {&customizations::bedSprite}); }
void customization::changeLamp(int i) {
    // Sets both indexes to the same lamp. Lamp 4 makes the body transparent and shows lampfoot4;
    // the body's index is still 4, so its ownership is looked up correctly.
    changeItem("changeLamp", i, {{lampbody, &lampbodyList}, {lampfoot, &lampfootList}},
               {&customizations::lampbodySprite, &customizations::lampfootSprite});
}
void customization::changeSoap(int i) {
    changeItem("changeSoap", i, {{soap, &soapList}}, {&customizations::soapSprite});
}
void customization::changeFridge(int i) {
    // Valid indexes are 0 to 3, the length of fridgeList; a 4 is logged and the present fridge
    // stays.
    changeItem("changeFridge", i, {{fridge, &fridgeList}}, {&customizations::fridgeSprite});
}

}  // namespace pimbo::shop
