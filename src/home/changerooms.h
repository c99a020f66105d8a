#pragma once
// Slides the home's four rooms under the camera with the arrows and decides what each room
// offers: the sleep button in the bedroom, the soap in the bathroom, the fridge in the kitchen, the
// chests in the chest room. It also swaps the pet's contact areas.
#include <functional>

#include "engine/component.h"

namespace pimbo::engine {
class Collider;
class GameObject;
}  // namespace pimbo::engine

namespace pimbo::home {

class foodshowroom;

class changerooms : public engine::Component {
public:
    static constexpr float kRoomSpacing = 7.0f;
    static constexpr float kSlideSeconds = 0.25f;

    int roomnum = 0;
    engine::GameObject* background = nullptr;
    engine::GameObject* Rbut = nullptr;
    engine::GameObject* Lbut = nullptr;
    engine::GameObject* soap = nullptr;
    engine::GameObject* sleepButton = nullptr;
    engine::Collider* petCapsuleCollider = nullptr;
    engine::Collider* petCircleCollider = nullptr;
    // The kitchen's fridge: while its food shop is open the room arrows are hidden, so that a tap
    // meant for the shop never slides the room away (optional).
    const foodshowroom* fridge = nullptr;
    // Whether both chests on the scene's "chestobject" are touchable (neither is being opened); the
    // scene wires it, because the chests sit a layer above the home. Unset counts as touchable.
    std::function<bool()> chestsTouchable;

    void start() override;
    void update() override;
    void OnClickRightButton();
    void OnClickLeftButton();
};

}  // namespace pimbo::home
