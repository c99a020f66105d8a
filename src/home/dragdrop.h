#pragma once
// A food taken out of the fridge: the player drags it onto the pet to feed it. It goes back to the
// stock when the player leaves the kitchen, takes another food, lets it go off the room (outside
// the screen or where the screen UI hides it) or closes the game.
#include "engine/component.h"
#include "engine/math.h"

namespace pimbo::engine {
class GameObject;
}

namespace pimbo::home {

class dragdrop : public engine::Component {
public:
    static constexpr int kHungerPoints[9] = {5, 5, 6, 7, 10, 12, 15, 20, 0};

    int food = 0;  // its foods kind, set on each template
    int hungerPoint = 0;
    int whichfood = 0;
    engine::Vec3 foodPos;
    engine::GameObject* database = nullptr;
    engine::GameObject* homeobject = nullptr;
    engine::GameObject* foodshowroomobject = nullptr;
    engine::GameObject* roomobject = nullptr;

    void start() override;
    void update() override;
    bool takesPointer() const override { return true; }
    void onPress(const engine::PointerEvent& e) override;
    void onDrag(const engine::PointerEvent& e) override;
    void onRelease(const engine::PointerEvent& e) override;
    void onTriggerEnter(const engine::Contact& c) override;
    void onApplicationQuit() override;

    // Puts this food back into the stock and removes it.
    void giveBack();

private:
    bool gone_ = false;
};

}  // namespace pimbo::home
