#pragma once
// The destroyer rising under the pet: it eats the rows the pet has left, 5 points a branch, and
// stops the climb when the falling pet reaches it.
#include "engine/component.h"

namespace pimbo::games {

class game5destroyer : public engine::Component {
public:
    int score = 0;
    engine::GameObject* branchcontroller = nullptr;

    void onTriggerEnter(const engine::Contact& c) override;
};

}  // namespace pimbo::games
