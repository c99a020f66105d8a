#pragma once
// The pet's climbing pose in game 5: it hangs by both hands, and at each of the four jump triggers
// ("lefttoleft", "righttoleft", "lefttoright", "righttoright") it swings its legs and leans into the
// jump. It poses the arms and legs over whatever the pet's own motion did this frame.
#include <map>
#include <string>

#include "engine/component.h"
#include "pet/pet_rig.h"

namespace pimbo::engine {
class Animator;
}

namespace pimbo::games {

class game5climbpose : public engine::Component {
public:
    game5climbpose(const pet::PetRig& rig, engine::Animator& anim) : rig_(rig), anim_(&anim) {}

    float armsUp = 125.0f;   // degrees from the arms' rest
    float swingTime = 0.5f;  // a jump's swing

    void start() override;
    void update() override;

private:
    void turn(const std::string& layer, float degrees);
    pet::PetRig rig_;
    engine::Animator* anim_;
    std::map<std::string, float> rest_;
    float swingLeft_ = 0;
    float direction_ = 0;  // -1 to the left, 1 to the right
};

}  // namespace pimbo::games
