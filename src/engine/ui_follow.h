#pragma once
// Keeps a screen-UI element over a world object (a label under a chest that slides with its room).
// The element should be anchored at its canvas's lower-left corner.
#include "engine/component.h"
#include "engine/math.h"

namespace pimbo::engine {

class GameObject;

class UiFollow : public Component {
public:
    UiFollow() = default;
    UiFollow(GameObject* t, Vec2 worldOffset) : target(t), offset(worldOffset) {}
    GameObject* target = nullptr;
    Vec2 offset;  // world units from the target's position

    void start() override { follow(); }
    void update() override { follow(); }

private:
    void follow();
};

}  // namespace pimbo::engine
