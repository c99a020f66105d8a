#pragma once
// Keeps an object level with the pet while the climb is on or starting again (the sky behind the
// tree), at an offset.
#include "engine/component.h"

namespace pimbo::games {

class game5camera : public engine::Component {
public:
    engine::GameObject* pimbo = nullptr;
    engine::Vec3 offset{0, 0, 0};
    engine::GameObject* branchcontroller = nullptr;

    void update() override;
};

}  // namespace pimbo::games
