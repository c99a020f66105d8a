#pragma once
// One branch of the tree: what it does when the pet's hand takes hold of it. A solid branch holds
// and bends, a fragile one breaks a moment after the grab, a bomb throws the pet off, and the empty
// side has nothing to hold.
#include <string>

#include "engine/component.h"
#include "engine/scene.h"

namespace pimbo::engine {
class AudioSource;
class ParticleSystem;
}  // namespace pimbo::engine

namespace pimbo::games {

enum class branchs { branchsolid = 0, branchfragile = 1, branchbomb = 2, nobranch = 3 };

class game5branch : public engine::Component {
public:
    explicit game5branch(branchs kind) : branchKind(kind) {}

    branchs branchKind;
    int solidcount = 0, fragilecount = 0, bombcount = 0;
    int whichwave = 1;
    engine::Template bombexplosion;
    float explosionLasts = 0.8f;   // the explosion is removed when its effect is over
    float breakDelay = 0.4f;       // a fragile branch breaks this long after the grab
    float bombDelay = 0.1f;
    engine::ParticleSystem* breakbranch = nullptr;
    engine::AudioSource* audio = nullptr;  // solid branches: their bending
    engine::GameObject* manager = nullptr;
    std::string bendingSound = "bendingSound", breakSound = "breakSound", bombSound = "bombSound";

    void setManager(engine::GameObject* gamemanager);
    void update() override;
    void onTriggerEnter(const engine::Contact& c) override;

private:
    engine::Sequence breakAfterGrab();
    engine::Sequence explode(engine::Vec3 handAt, engine::ObjectId hand);
};

}  // namespace pimbo::games
