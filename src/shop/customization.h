#pragma once
// The look of the pet and of its four rooms, on the object "database" of the scenes that show both.
//
// When its scene starts it fills its colour groups and sprite catalogues and applies the saved look
// of "/customizationlist.json" (writing the built-in default first on the first run). The shop's
// colour buttons call a change...Color(button) operation, which shows the button's tint at once and
// writes the file only for what the player owns; the item buttons call a change...(index) operation,
// which shows the item and writes nothing (the shop saves the look for a bought item). Loading the
// file again throws every unsaved preview away.
//
//   auto& look = database.add<shop::customization>();
//   pet::wireLook(look, pet, scene);       // layers, room objects, catalogue sprites
//   ...
//   look.changeHat(4);                      // shown, the hat turns white, nothing written
//   look.changeHaticColor(redButton);       // written when hat 4 is bought
//
// Whatever cannot be applied falls back to the built-in default look for its layer, never to the
// pet's bare white. A look file that cannot be read or parsed is kept aside as
// "customizationlist.json.corrupt-<date>-<time>" and the default look is written and shown in its
// place. A file with a value of the wrong type (a text where an index belongs) is kept aside the
// same way, but only that value takes the default: the rest of the file is shown and written back.
// A file that cannot be moved aside is left where it is and not written over. A colour text that
// does not parse or an index outside its catalogue gives its layers the default's colour or item
// and keeps the rest of the file. Each fault logs one line; the record then holds the default's
// value, so that the next save mends the file.
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "shop/customizations.h"

namespace pimbo::engine {
class GameObject;
class SpriteRenderer;
struct Sprite;
}  // namespace pimbo::engine

namespace pimbo::shop {

using SpriteList = std::vector<const engine::Sprite*>;

// The pet's part of a look: its layers, the sprites its catalogues are built from, the body colour
// groups and the 14 wearable catalogues. Shared by the home and shop look and the mini-games' look.
class PetLook {
public:
    // Pet layers; the suffixes 2 and 1 name the two sides of the body.
    engine::SpriteRenderer *mouth = nullptr, *mouthDıs = nullptr;
    engine::SpriteRenderer *head = nullptr, *eyes = nullptr, *body = nullptr;
    engine::SpriteRenderer *arm2 = nullptr, *arm1 = nullptr, *hand2 = nullptr, *hand1 = nullptr;
    engine::SpriteRenderer *armpit2 = nullptr, *armpit1 = nullptr;
    engine::SpriteRenderer *leg2 = nullptr, *leg1 = nullptr, *feet2 = nullptr, *feet1 = nullptr;
    engine::SpriteRenderer *facialhair = nullptr, *makeup = nullptr, *glasses = nullptr;
    engine::SpriteRenderer *hat = nullptr, *hatic = nullptr;
    engine::SpriteRenderer *upperclothesbody = nullptr, *upperclothesbodyic = nullptr;
    engine::SpriteRenderer *upperclothesarm2 = nullptr, *upperclothesarm1 = nullptr;
    engine::SpriteRenderer *upperclothesarmpit2 = nullptr, *upperclothesarmpit1 = nullptr;
    engine::SpriteRenderer *bottomclothesbody = nullptr, *bottomclothesleg2 = nullptr, *bottomclothesleg1 = nullptr;

    // Sprites the pet catalogues are built from; `transparent` is the empty picture.
    const engine::Sprite* transparent = nullptr;
    const engine::Sprite *facialhair1 = nullptr, *facialhair2 = nullptr, *facialhair3 = nullptr, *facialhair4 = nullptr,
                         *facialhair5 = nullptr, *facialhair6 = nullptr, *facialhair7 = nullptr, *facialhair8 = nullptr,
                         *facialhair9 = nullptr, *facialhair10 = nullptr;
    const engine::Sprite *makeup1 = nullptr, *makeup2 = nullptr, *makeup3 = nullptr, *makeup4 = nullptr,
                         *makeup5 = nullptr, *makeup6 = nullptr, *makeup7 = nullptr, *makeup8 = nullptr;
    const engine::Sprite *glasses1 = nullptr, *glasses2 = nullptr, *glasses3 = nullptr, *glasses4 = nullptr,
                         *glasses5 = nullptr, *glasses6 = nullptr, *glasses7 = nullptr, *glasses8 = nullptr,
                         *glasses9 = nullptr, *glasses10 = nullptr;
    const engine::Sprite *hat1 = nullptr, *hat2 = nullptr, *hat3 = nullptr, *hat4 = nullptr, *hat5 = nullptr,
                         *hat6 = nullptr;
    const engine::Sprite *hatic4 = nullptr, *hatic5 = nullptr;
    const engine::Sprite *upperclothbody1 = nullptr, *upperclothbody2 = nullptr, *upperclothbody3 = nullptr,
                         *upperclothbody4 = nullptr, *upperclothbody5 = nullptr, *upperclothbody6 = nullptr,
                         *upperclothbody7 = nullptr, *upperclothbody8 = nullptr, *upperclothbody9 = nullptr;
    const engine::Sprite* upperclothbodyic8 = nullptr;
    const engine::Sprite *upperarm2cloth1 = nullptr, *upperarm2cloth2 = nullptr, *upperarm2cloth4 = nullptr,
                         *upperarm2cloth5 = nullptr, *upperarm2cloth6 = nullptr, *upperarm2cloth8 = nullptr,
                         *upperarm2cloth9 = nullptr;
    const engine::Sprite *upperarm1cloth1 = nullptr, *upperarm1cloth2 = nullptr, *upperarm1cloth4 = nullptr,
                         *upperarm1cloth5 = nullptr, *upperarm1cloth6 = nullptr, *upperarm1cloth8 = nullptr,
                         *upperarm1cloth9 = nullptr;
    const engine::Sprite *upperarmpit2cloth = nullptr, *upperarmpit1cloth = nullptr;
    const engine::Sprite *bottomclothbody1 = nullptr, *bottomclothbody2 = nullptr, *bottomclothbody3 = nullptr,
                         *bottomclothbody4 = nullptr;
    const engine::Sprite *bottomleg2cloth1 = nullptr, *bottomleg2cloth2 = nullptr, *bottomleg2cloth4 = nullptr;
    const engine::Sprite *bottomleg1cloth1 = nullptr, *bottomleg1cloth2 = nullptr, *bottomleg1cloth4 = nullptr;

    // Colour groups, filled when the scene starts.
    std::vector<engine::SpriteRenderer*> bodyparts, handsfeet;

    // Catalogues, filled when the scene starts; a record index points into them, 0 = nothing worn.
    SpriteList facialhairList, makeupList, glassesList, hatList, haticList;
    SpriteList upperclothbodyList, upperclothbodyicList, upperclotharm2List, upperclotharm1List, upperclotharmpit2List,
        upperclotharmpit1List;
    SpriteList bottomclothbodyList, bottomclothleg2List, bottomclothleg1List;

protected:
    // One layer and the catalogue it takes its sprite from.
    struct LayerFromList {
        engine::SpriteRenderer* layer;
        const SpriteList* list;
    };

    // Empties and fills the two body groups and the 14 pet catalogues, in their order.
    void buildPetCatalogues();
    // The pet's colours and then its sprites from the record; a bad value in it is mended from
    // `fallback`, the built-in default look.
    void applyPetColors(customizations& record, const customizations& fallback);
    void applyPetSprites(customizations& record, const customizations& fallback);
    // `mouthDıs` always shows the colour of `mouth`.
    void mouthOuterFollows();

    // Tints the layers with the colour of a record field. A text that is no colour logs one line
    // and gives way to the fallback colour text, which the field then holds.
    static void applyColor(std::string& text, const std::string& fallback, std::string_view key,
                           const std::vector<engine::SpriteRenderer*>& layers);
    // Sets each layer's sprite from its catalogue at a record index. An index outside the
    // catalogues logs one line and gives way to the fallback index, which the field then holds.
    static void applySprite(int& index, int fallback, std::string_view key,
                            std::initializer_list<LayerFromList> layers);
};

class customization : public engine::Component, public PetLook {
public:
    // Room objects; the chest room's wall and floor are `playroomwall` and `playroomfloor`.
    engine::SpriteRenderer *bedroomwall = nullptr, *bathroomwall = nullptr, *kitchenwall = nullptr,
                           *playroomwall = nullptr;
    engine::SpriteRenderer *bedroomfloor = nullptr, *bathroomfloor = nullptr, *kitchenfloor = nullptr,
                           *playroomfloor = nullptr;
    engine::SpriteRenderer *bed = nullptr, *lampbody = nullptr, *lampfoot = nullptr, *soap = nullptr, *fridge = nullptr;

    // Sprites the room catalogues are built from; index 0 is the decoration every player has.
    const engine::Sprite *wall0 = nullptr, *wall1 = nullptr, *wall2 = nullptr, *wall3 = nullptr, *wall4 = nullptr,
                         *wall5 = nullptr, *wall6 = nullptr, *wall7 = nullptr;
    const engine::Sprite *floor0 = nullptr, *floor1 = nullptr, *floor2 = nullptr, *floor3 = nullptr, *floor4 = nullptr,
                         *floor5 = nullptr, *floor6 = nullptr;
    const engine::Sprite *bed0 = nullptr, *bed1 = nullptr, *bed2 = nullptr, *bed3 = nullptr;
    const engine::Sprite *lampbody0 = nullptr, *lampbody1 = nullptr, *lampbody2 = nullptr, *lampbody3 = nullptr;
    const engine::Sprite *lampfoot0 = nullptr, *lampfoot1 = nullptr, *lampfoot2 = nullptr, *lampfoot3 = nullptr,
                         *lampfoot4 = nullptr;
    const engine::Sprite *soap0 = nullptr, *soap1 = nullptr, *soap2 = nullptr, *soap3 = nullptr;
    const engine::Sprite *fridge0 = nullptr, *fridge1 = nullptr, *fridge2 = nullptr, *fridge3 = nullptr;

    // The clothes groups (the body groups come with the pet).
    std::vector<engine::SpriteRenderer*> uppercloth, bottomcloth;
    // Room catalogues; the four walls share one, as do the four floors.
    SpriteList wallList, floorList, bedList, lampbodyList, lampfootList, soapList, fridgeList;

    // The look on screen; it runs ahead of the file while the player previews.
    customizations customizationlist;

    // Starts right after the player-data keeper, whose item matrix the save rules read.
    int startOrder() const override { return engine::start_order::kLookKeeper; }
    void start() override;

    void saveCustomizationToJson();
    void loadCustomizationFromJson();

    // Colour buttons: each tints its layers with the pressed button's image colour.
    void changeBodyPartsColor(engine::GameObject& clickedbutton);
    void changeEyesColor(engine::GameObject& clickedbutton);
    void changeMouthColor(engine::GameObject& clickedbutton);
    void changeHandsFeetColor(engine::GameObject& clickedbutton);
    void changeFacialHairColor(engine::GameObject& clickedbutton);
    void changeMakeupColor(engine::GameObject& clickedbutton);
    void changeGlassesColor(engine::GameObject& clickedbutton);
    void changeHatColor(engine::GameObject& clickedbutton);
    void changeHaticColor(engine::GameObject& clickedbutton);
    void changeUpperClothColor(engine::GameObject& clickedbutton);
    void changeUpperClothIcColor(engine::GameObject& clickedbutton);
    void changeBottomClothColor(engine::GameObject& clickedbutton);
    void changeBedRoomWallColor(engine::GameObject& clickedbutton);
    void changeBathRoomWallColor(engine::GameObject& clickedbutton);
    void changeKitchenWallColor(engine::GameObject& clickedbutton);
    void changePlayroomWallColor(engine::GameObject& clickedbutton);
    void changeBedRoomFloorColor(engine::GameObject& clickedbutton);
    void changeBathRoomFloorColor(engine::GameObject& clickedbutton);
    void changeKitchenFloorColor(engine::GameObject& clickedbutton);
    void changePlayRoomFloorColor(engine::GameObject& clickedbutton);
    void changeBedColor(engine::GameObject& clickedbutton);
    void changeLampbodyColor(engine::GameObject& clickedbutton);
    void changeLampfootColor(engine::GameObject& clickedbutton);
    void changeSoapColor(engine::GameObject& clickedbutton);
    void changeFridgeColor(engine::GameObject& clickedbutton);

    // Item buttons: each shows the item of its catalogue index; none writes the file.
    void changeFacialHair(int whichfacialhair);
    void changeMakeup(int whichmakeup);
    void changeGlasses(int whichglasses);
    void changeHat(int whichhat);
    void changeUpperCloth(int whichuppercloth);
    void changeBottomCloth(int whichbottomcloth);
    void changeBedroomWall(int whichwall);
    void changeBathroomWall(int whichwall);
    void changeKitchenWall(int whichwall);
    void changePlayroomWall(int whichwall);
    void changeBedroomFloor(int whichfloor);
    void changeBathroomFloor(int whichfloor);
    void changeKitchenFloor(int whichfloor);
    void changePlayroomFloor(int whichfloor);
    void changeBed(int whichbed);
    void changeLamp(int whichlamp);
    void changeSoap(int whichsoap);
    void changeFridge(int whichfridge);

    // Whether item `index` (1 …) of matrix row `row` is bought; false for index 0 and for any
    // cell the matrix does not have.
    bool isBought(int row, int index) const;

private:
    // What the file holds, as loaded (a bad value mended to the default) or last written: a slot
    // that shows a preview saves this instead.
    customizations onFile_ = defaultLook();
    // A slot's colours as they were when it began to show an item not bought, by matrix row; given
    // back when the slot goes back to an owned item or to index 0, so that what was picked for the
    // preview (or the white of hats 4 and 5) never reaches the save with an owned item.
    std::map<int, std::vector<std::string>> beforePreview_;
    // The record's colours, on their layers.
    void applyColors(const customizations& fallback);
    // When a colour change reaches the file.
    struct SaveRule {
        enum Kind { Always, WhenBought, WhenDefaultOrBought } kind;
        int row = 0;
        int customizations::*index = nullptr;  // the slot's item index in the record
    };
    // Always; when the worn item of the row is bought (never for index 0); when the decoration is the
    // default one (index 0) or bought.
    static SaveRule always() { return {SaveRule::Always}; }
    static SaveRule whenBought(int row, int customizations::*index) { return {SaveRule::WhenBought, row, index}; }
    static SaveRule whenDefaultOrBought(int row, int customizations::*index) {
        return {SaveRule::WhenDefaultOrBought, row, index};
    }

    void buildCatalogues();
    void applyRooms(const customizations& fallback);
    void changeColor(std::string_view operation, engine::GameObject& clickedbutton, std::string customizations::*field,
                     const std::vector<engine::SpriteRenderer*>& layers, SaveRule rule);
    void changeItem(std::string_view operation, int index, std::initializer_list<LayerFromList> layers,
                    std::initializer_list<int customizations::*> fields);
    // The look file could not be used in full: keep it aside with one line. Returns whether the
    // look may be written in its place (false when it could not be moved).
    bool keepBadFileAside(const std::string& why, bool partly);
};

}  // namespace pimbo::shop
