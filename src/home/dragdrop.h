#pragma once
// A food taken out of the fridge: the player drags it onto the pet to feed it. It goes back to the
// stock when the player leaves the kitchen, takes another food, lets it go off the room (outside
// the screen, or where the screen UI hides most of it) or closes the game, and when the pet refuses it: then
// it flies back into the fridge first, so it never stays on the pet's face.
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
    engine::GameObject* fridgeobject = nullptr;  // "fridge", where a refused food flies back to

    static constexpr float kBackSeconds = 0.5f;  // the flight of a refused food into the fridge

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
    // The pet refused it: it leaves the finger, flies into the fridge (or falls away when there is
    // none) and is given back when it gets there.
    void sendBack();
    bool goingBack() const { return goingBack_; }

private:
    // A screen point where a food can be seen and taken again: on the screen, with no screen UI on it.
    bool inReach(engine::Vec2 screen) const;
    // Whether most of the food lies in reach where it is now.
    bool wellInView() const;
    bool gone_ = false;
    bool goingBack_ = false;
};

}  // namespace pimbo::home
