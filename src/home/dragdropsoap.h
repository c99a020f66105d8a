#pragma once
// The soap in the bathroom: dragged onto the dirty pet it makes bubbles and fades the eleven dirt
// marks; released, it glides back to its resting place. It also owns the dirt marks. Only a soap
// the player has taken acts on the pet: the room strip carrying it past the pet does nothing.
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/math.h"

namespace pimbo::engine {
class GameObject;
class ParticleSystem;
}  // namespace pimbo::engine

namespace pimbo::home {

class dragdropsoap : public engine::Component {
public:
    engine::Vec3 soapBed;  // the resting place, in the soap's parent's space (it rides on the room strip)
    float timeGoingBed = 0.6f;
    float lerpTime = 1.0f;
    engine::Color transparentColor{1, 1, 1, 0};
    bool pressing = false;
    float timePassed = 0;
    float t = 0;
    engine::Vec3 soapPos;

    engine::GameObject* headdirtyobject = nullptr;
    engine::GameObject* bodyupperdirtyobject = nullptr;
    engine::GameObject* bodylowerdirtyobject = nullptr;
    engine::GameObject* arm2upperdirtyobject = nullptr;
    engine::GameObject* arm2lowerdirtyobject = nullptr;
    engine::GameObject* arm1upperdirtyobject = nullptr;
    engine::GameObject* arm1lowerdirtyobject = nullptr;
    engine::GameObject* leg2upperdirtyobject = nullptr;
    engine::GameObject* leg2lowerdirtyobject = nullptr;
    engine::GameObject* leg1upperdirtyobject = nullptr;
    engine::GameObject* leg1lowerdirtyobject = nullptr;
    std::vector<engine::GameObject*> dirtyobjects;
    engine::ParticleSystem* bubbles = nullptr;
    engine::GameObject* homeobject = nullptr;

    void activateDirtyObjects();
    void coloredDirtyObjects();

    void start() override;
    void update() override;
    bool takesPointer() const override { return true; }
    void onPress(const engine::PointerEvent& e) override;
    void onDrag(const engine::PointerEvent& e) override;
    void onRelease(const engine::PointerEvent& e) override;
    void onCollisionEnter(const engine::Contact& c) override;
    void onCollisionStay(const engine::Contact& c) override;
    void onCollisionExit(const engine::Contact& c) override;

    // A contact with the pet that the player's soap began: bubbles, the sound, washing.
    bool scrubbing() const { return scrubbing_; }

private:
    void startScrubbing();
    void wash();
    bool scrubbing_ = false;
};

}  // namespace pimbo::home
