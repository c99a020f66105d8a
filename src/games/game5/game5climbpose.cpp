#include "games/game5/game5climbpose.h"

#include <algorithm>
#include <cmath>

#include "engine/animator.h"
#include "engine/calm_motion.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace pimbo::games {

using namespace engine;

void game5climbpose::start() {
    for (const char* name : {"arm1", "arm2", "leg1", "leg2", "body"})
        if (GameObject* o = rig_.layer(name)) rest_[name] = o->transform.rotation.z;
}

void game5climbpose::turn(const std::string& layer, float degrees) {
    if (GameObject* o = rig_.layer(layer)) o->transform.rotation.z = rest_[layer] + degrees;
}

void game5climbpose::update() {
    static const struct {
        const char* trigger;
        float direction;
    } kJumps[] = {{"lefttoleft", -1}, {"righttoleft", -1}, {"lefttoright", 1}, {"righttoright", 1}};
    for (const auto& j : kJumps)
        if (anim_->triggerSet(j.trigger)) {
            anim_->resetTrigger(j.trigger);
            direction_ = j.direction;
            swingLeft_ = swingTime;
        }
    swingLeft_ = std::max(0.0f, swingLeft_ - engine().time().deltaTime);
    // 0 at rest, rising to 1 halfway through a swing and back.
    float k = swingTime > 0 ? std::sin((1.0f - swingLeft_ / swingTime) * 3.14159265f) : 0.0f;
    if (swingLeft_ <= 0) k = 0;
    // The swing is for show: with calm motion the pet hangs still while it jumps.
    if (calmMotion(engine())) k = 0;
    turn("arm2", -armsUp + 10.0f * k * direction_);
    turn("arm1", armsUp + 10.0f * k * direction_);
    turn("leg1", 35.0f * k * direction_ - 8.0f);
    turn("leg2", 35.0f * k * direction_ + 8.0f);
    turn("body", 12.0f * k * direction_);
}

}  // namespace pimbo::games
