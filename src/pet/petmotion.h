#pragma once
// The pet's animation state machine: it breathes and blinks when idle, chews while "eat" is set,
// wiggles under the shower ("shower"), hops into its bed and lies down to sleep ("sleep",
// "sleepbool"), climbs out and stretches when it wakes ("unsleep"); in the mini-games it runs
// ("running") and chomps ("eating"). Every pose is worked out from the time spent in its state, and
// only the layers move: the pet's own object stays where its game puts it.
// With calm motion (engine/calm_motion.h) the pet does all that without swaying, nodding,
// hopping or squashing.
#include <map>
#include <string>

#include "engine/animator.h"
#include "engine/math.h"
#include "pet/pet_rig.h"

namespace pimbo::engine {
class SpriteRegistry;
struct Sprite;
}

namespace pimbo::pet {

class petmotion : public engine::Animator {
public:
    // Blinks with the sleepy head over the happy one, both from the sprite registry.
    petmotion(const PetRig& rig, const engine::SpriteRegistry& sprites);

    void start() override;
    void update() override;

    // The blink shows the closed-eyed head for a moment, over the happy face only (a crying face
    // does not blink: its tears would stay on closed eyes).
    const engine::Sprite* blinkHead = nullptr;
    const engine::Sprite* openHeadHappy = nullptr;

    // Where the pet sleeps: the body's pivot goes to `sleepSpot` (world units from the centre of
    // `sleepPlace`, its bed) and the pet lies on its side there, head to the left. Without a place
    // it lies down where it stands.
    engine::GameObject* sleepPlace = nullptr;
    engine::Vec2 sleepSpot;
    static constexpr float kLyingScale = 0.8f;  // lying, the pet curls up a little

private:
    struct Rest {
        engine::Vec3 position, scale, rotation;
    };
    void restore();
    void turn(const std::string& layer, float degrees);
    void shift(const std::string& layer, engine::Vec2 by);
    void stretch(const std::string& layer, engine::Vec2 factor);
    void poseIdle(float t);
    void poseEat(float t);
    void poseShower(float t);
    void poseSleep(float t, float depth);
    void lieDown(float depth, float breath);
    engine::Vec2 bedPoint() const;  // where the body's pivot lies, in the pet's own units
    void poseWake(float t);
    void poseRun(float t);
    void poseChomp(float t);

    PetRig rig_;
    std::map<std::string, Rest> rest_;
    float blinkIn_ = 2.5f, blinkLeft_ = 0;
    // 1, or 0 with calm motion: how much of the decorative sway, nod, hop and squash is played.
    // What shows what the pet does (breathing, chewing, steps, the arms up) stays.
    float sway_ = 1;
};

}  // namespace pimbo::pet
