#pragma once
// The pet as a rig of layered sprites, built from assets/rig/pimbo.json: every layer is drawn on one
// shared 400x400 canvas, placed at the point it turns about, under the layer it moves with.
#include <map>
#include <string>

#include "engine/math.h"

namespace pimbo::engine {
class GameObject;
class Scene;
class SpriteRenderer;
}  // namespace pimbo::engine

namespace pimbo::pet {

struct PetRig {
    engine::GameObject* root = nullptr;  // "pimborig": the pet's body object, tagged "Player"
    std::map<std::string, engine::GameObject*> layers;

    engine::GameObject* layer(const std::string& name) const;
    engine::SpriteRenderer* sprite(const std::string& name) const;
};

// Builds the pet with its feet at `feet` (world units) and the given scale, clean (dirt marks hidden)
// and holding no food. Layer sorting orders start at `orderBase`.
PetRig buildPet(engine::Scene& scene, engine::Vec2 feet, float scale, int orderBase = 100,
                engine::GameObject* parent = nullptr);

// The eleven dirt marks, in the order washing uses them (the head mark first).
inline constexpr const char* kDirtMarks[] = {
    "headdirtyobject",     "bodyupperdirtyobject", "bodylowerdirtyobject", "arm2upperdirtyobject",
    "arm2lowerdirtyobject", "arm1upperdirtyobject", "arm1lowerdirtyobject", "leg2upperdirtyobject",
    "leg2lowerdirtyobject", "leg1upperdirtyobject", "leg1lowerdirtyobject"};

}  // namespace pimbo::pet
