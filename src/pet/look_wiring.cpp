/*
 * Fills a look component's pointers by name: tables pair a field's own spelling with a pointer to
 * that member, and short loops look the name up and store the result. Pet layers come from the
 * rig, room objects from the scene and pictures from the sprite registry. wirePet does the part
 * both looks share, through their common PetLook base, and the customization overload of wireLook
 * then adds the rooms. Nothing is created here, so the rig and the room objects must exist before
 * wireLook is called, and it must be called again if they are rebuilt.
 */
#include "pet/look_wiring.h"

#include <string_view>
#include <utility>

#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "engine/sprites.h"
#include "shop/customization.h"
#include "shop/customizationforgames.h"

namespace pimbo::pet {

using engine::Sprite;
using shop::customization;
using shop::customizationforgames;
using shop::PetLook;
using engine::SpriteRenderer;

namespace {

// Each field is named after the layer, object or sprite it holds.
#define PIMBO_NAMED(owner, name) \
    std::pair<std::string_view, decltype(&owner::name)> { #name, &owner::name }

// The macro makes both halves of a pair from one token, so the field's name is also the rig's
// layer key. Renaming a field therefore changes the key that is looked up, and a layer renamed
// only in the rig file no longer matches, which leaves its field null with no message. The
// spelling must agree to the byte, including the dotless letter in mouthDıs.
const std::pair<std::string_view, SpriteRenderer* PetLook::*> kPetLayers[] = {
    PIMBO_NAMED(PetLook, mouth),
    PIMBO_NAMED(PetLook, mouthDıs),
    PIMBO_NAMED(PetLook, head),
    PIMBO_NAMED(PetLook, eyes),
    PIMBO_NAMED(PetLook, body),
    PIMBO_NAMED(PetLook, arm2),
    PIMBO_NAMED(PetLook, arm1),
    PIMBO_NAMED(PetLook, hand2),
    PIMBO_NAMED(PetLook, hand1),
    PIMBO_NAMED(PetLook, armpit2),
    PIMBO_NAMED(PetLook, armpit1),
    PIMBO_NAMED(PetLook, leg2),
    PIMBO_NAMED(PetLook, leg1),
    PIMBO_NAMED(PetLook, feet2),
    PIMBO_NAMED(PetLook, feet1),
    PIMBO_NAMED(PetLook, facialhair),
    PIMBO_NAMED(PetLook, makeup),
    PIMBO_NAMED(PetLook, glasses),
    PIMBO_NAMED(PetLook, hat),
    PIMBO_NAMED(PetLook, hatic),
    PIMBO_NAMED(PetLook, upperclothesbody),
    PIMBO_NAMED(PetLook, upperclothesbodyic),
    PIMBO_NAMED(PetLook, upperclothesarm2),
    PIMBO_NAMED(PetLook, upperclothesarm1),
    PIMBO_NAMED(PetLook, upperclothesarmpit2),
    PIMBO_NAMED(PetLook, upperclothesarmpit1),
    PIMBO_NAMED(PetLook, bottomclothesbody),
    PIMBO_NAMED(PetLook, bottomclothesleg2),
    PIMBO_NAMED(PetLook, bottomclothesleg1),
};

// Here the string is the sprite's key in the registry. The numbers have gaps: upperarm2cloth goes
// from 2 to 4 and from 6 to 8, and hatic has only 4 and 5, so a plain count could not stand in for
// the list. A new picture needs a field in PetLook and a row here; without the row, wiring does
// not set the field.
const std::pair<std::string_view, const Sprite* PetLook::*> kPetSprites[] = {
    PIMBO_NAMED(PetLook, transparent),
    PIMBO_NAMED(PetLook, facialhair1),
    PIMBO_NAMED(PetLook, facialhair2),
    PIMBO_NAMED(PetLook, facialhair3),
    PIMBO_NAMED(PetLook, facialhair4),
    PIMBO_NAMED(PetLook, facialhair5),
    PIMBO_NAMED(PetLook, facialhair6),
    PIMBO_NAMED(PetLook, facialhair7),
    PIMBO_NAMED(PetLook, facialhair8),
    PIMBO_NAMED(PetLook, facialhair9),
    PIMBO_NAMED(PetLook, facialhair10),
    PIMBO_NAMED(PetLook, makeup1),
    PIMBO_NAMED(PetLook, makeup2),
    PIMBO_NAMED(PetLook, makeup3),
    PIMBO_NAMED(PetLook, makeup4),
    PIMBO_NAMED(PetLook, makeup5),
    PIMBO_NAMED(PetLook, makeup6),
    PIMBO_NAMED(PetLook, makeup7),
    PIMBO_NAMED(PetLook, makeup8),
    PIMBO_NAMED(PetLook, glasses1),
    PIMBO_NAMED(PetLook, glasses2),
    PIMBO_NAMED(PetLook, glasses3),
    PIMBO_NAMED(PetLook, glasses4),
    PIMBO_NAMED(PetLook, glasses5),
    PIMBO_NAMED(PetLook, glasses6),
    PIMBO_NAMED(PetLook, glasses7),
    PIMBO_NAMED(PetLook, glasses8),
    PIMBO_NAMED(PetLook, glasses9),
    PIMBO_NAMED(PetLook, glasses10),
    PIMBO_NAMED(PetLook, hat1),
    PIMBO_NAMED(PetLook, hat2),
    PIMBO_NAMED(PetLook, hat3),
    PIMBO_NAMED(PetLook, hat4),
    PIMBO_NAMED(PetLook, hat5),
    PIMBO_NAMED(PetLook, hat6),
    PIMBO_NAMED(PetLook, hatic4),
    PIMBO_NAMED(PetLook, hatic5),
    PIMBO_NAMED(PetLook, upperclothbody1),
    PIMBO_NAMED(PetLook, upperclothbody2),
    PIMBO_NAMED(PetLook, upperclothbody3),
    PIMBO_NAMED(PetLook, upperclothbody4),
    PIMBO_NAMED(PetLook, upperclothbody5),
    PIMBO_NAMED(PetLook, upperclothbody6),
    PIMBO_NAMED(PetLook, upperclothbody7),
    PIMBO_NAMED(PetLook, upperclothbody8),
    PIMBO_NAMED(PetLook, upperclothbody9),
    PIMBO_NAMED(PetLook, upperclothbodyic8),
    PIMBO_NAMED(PetLook, upperarm2cloth1),
    PIMBO_NAMED(PetLook, upperarm2cloth2),
    PIMBO_NAMED(PetLook, upperarm2cloth4),
    PIMBO_NAMED(PetLook, upperarm2cloth5),
    PIMBO_NAMED(PetLook, upperarm2cloth6),
    PIMBO_NAMED(PetLook, upperarm2cloth8),
    PIMBO_NAMED(PetLook, upperarm2cloth9),
    PIMBO_NAMED(PetLook, upperarm1cloth1),
    PIMBO_NAMED(PetLook, upperarm1cloth2),
    PIMBO_NAMED(PetLook, upperarm1cloth4),
    PIMBO_NAMED(PetLook, upperarm1cloth5),
    PIMBO_NAMED(PetLook, upperarm1cloth6),
    PIMBO_NAMED(PetLook, upperarm1cloth8),
    PIMBO_NAMED(PetLook, upperarm1cloth9),
    PIMBO_NAMED(PetLook, upperarmpit2cloth),
    PIMBO_NAMED(PetLook, upperarmpit1cloth),
    PIMBO_NAMED(PetLook, bottomclothbody1),
    PIMBO_NAMED(PetLook, bottomclothbody2),
    PIMBO_NAMED(PetLook, bottomclothbody3),
    PIMBO_NAMED(PetLook, bottomclothbody4),
    PIMBO_NAMED(PetLook, bottomleg2cloth1),
    PIMBO_NAMED(PetLook, bottomleg2cloth2),
    PIMBO_NAMED(PetLook, bottomleg2cloth4),
    PIMBO_NAMED(PetLook, bottomleg1cloth1),
    PIMBO_NAMED(PetLook, bottomleg1cloth2),
    PIMBO_NAMED(PetLook, bottomleg1cloth4),
};

// These names are searched for in the scene, not in the rig. buildRooms takes its object names
// from the "object" values in rooms.json, so a value there has to match the field's spelling for
// that wall, floor or piece of furniture to be found.
const std::pair<std::string_view, SpriteRenderer* customization::*> kRoomObjects[] = {
    PIMBO_NAMED(customization, bedroomwall),  PIMBO_NAMED(customization, bathroomwall),
    PIMBO_NAMED(customization, kitchenwall),  PIMBO_NAMED(customization, playroomwall),
    PIMBO_NAMED(customization, bedroomfloor), PIMBO_NAMED(customization, bathroomfloor),
    PIMBO_NAMED(customization, kitchenfloor), PIMBO_NAMED(customization, playroomfloor),
    PIMBO_NAMED(customization, bed),          PIMBO_NAMED(customization, lampbody),
    PIMBO_NAMED(customization, lampfoot),     PIMBO_NAMED(customization, soap),
    PIMBO_NAMED(customization, fridge),
};

// Registry keys again, but numbered from 0, where the pet's hats and glasses start at 1.
const std::pair<std::string_view, const Sprite* customization::*> kRoomSprites[] = {
    PIMBO_NAMED(customization, wall0),     PIMBO_NAMED(customization, wall1),     PIMBO_NAMED(customization, wall2),
    PIMBO_NAMED(customization, wall3),     PIMBO_NAMED(customization, wall4),     PIMBO_NAMED(customization, wall5),
    PIMBO_NAMED(customization, wall6),     PIMBO_NAMED(customization, wall7),     PIMBO_NAMED(customization, floor0),
    PIMBO_NAMED(customization, floor1),    PIMBO_NAMED(customization, floor2),    PIMBO_NAMED(customization, floor3),
    PIMBO_NAMED(customization, floor4),    PIMBO_NAMED(customization, floor5),    PIMBO_NAMED(customization, floor6),
    PIMBO_NAMED(customization, bed0),      PIMBO_NAMED(customization, bed1),      PIMBO_NAMED(customization, bed2),
    PIMBO_NAMED(customization, bed3),      PIMBO_NAMED(customization, lampbody0), PIMBO_NAMED(customization, lampbody1),
    PIMBO_NAMED(customization, lampbody2), PIMBO_NAMED(customization, lampbody3), PIMBO_NAMED(customization, lampfoot0),
    PIMBO_NAMED(customization, lampfoot1), PIMBO_NAMED(customization, lampfoot2), PIMBO_NAMED(customization, lampfoot3),
    PIMBO_NAMED(customization, lampfoot4), PIMBO_NAMED(customization, soap0),     PIMBO_NAMED(customization, soap1),
    PIMBO_NAMED(customization, soap2),     PIMBO_NAMED(customization, soap3),     PIMBO_NAMED(customization, fridge0),
    PIMBO_NAMED(customization, fridge1),   PIMBO_NAMED(customization, fridge2),   PIMBO_NAMED(customization, fridge3),
};

#undef PIMBO_NAMED

// Asks the given rig directly instead of searching the scene, so with two pets in one scene a look
// gets the layers of its own pet. A missing layer comes back as null and is stored, replacing
// whatever the field held before.
void wirePet(PetLook& look, const PetRig& pet, const engine::SpriteRegistry& sprites) {
    for (const auto& [name, field] : kPetLayers) look.*field = pet.sprite(std::string(name));
    for (const auto& [name, field] : kPetSprites) look.*field = sprites.get(name);
}

}  // namespace

void wireLook(customization& look, const PetRig& pet, engine::Scene& scene) {
    // The registry pointer is dereferenced at once, so the engine's services must already hold
    // one.
    const engine::SpriteRegistry& sprites = *scene.engine().services().sprites;
    wirePet(look, pet, sprites);
    for (const auto& [name, field] : kRoomObjects) {
        // The search happens once and only the renderer is kept, so a room object added to the
        // scene later is not picked up. An absent object sets the field to null.
        engine::GameObject* object = scene.find(name);
        look.*field = object ? object->get<SpriteRenderer>() : nullptr;
    }
    for (const auto& [name, field] : kRoomSprites) look.*field = sprites.get(name);
}

// The scene serves only to reach the sprite registry here; no object is searched for in it, so the
// rooms need not be built.
void wireLook(customizationforgames& look, const PetRig& pet, engine::Scene& scene) {
    wirePet(look, pet, *scene.engine().services().sprites);
}

}  // namespace pimbo::pet
