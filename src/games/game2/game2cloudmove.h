#pragma once
// A cloud behind game 2's play: it drifts left at a speed drawn when it is made and goes when it
// reaches the remover tagged "cloudkiller".
#include "engine/component.h"

namespace pimbo::games {

class game2cloudmove : public engine::Component {
public:
    float cloudspeed = 0;  // world units per second, to the left
    float minSpeed = 0.1f, maxSpeed = 1.0f;

    void start() override;
    void update() override;
    void onTriggerEnter(const engine::Contact& c) override;
};

}  // namespace pimbo::games
