#pragma once
// Game 2's pet: every tap while the run is live gives it the upward speed `velocity`; its first
// solid contact knocks it out.
#include "engine/component.h"

namespace pimbo::engine {
class Rigidbody;
}

namespace pimbo::games {

class game2obstaclecontroller;

class game2charactercontroller : public engine::Component {
public:
    engine::Rigidbody* pimbobirdrb = nullptr;
    engine::GameObject* obscontroller = nullptr;
    float velocity = 7.5f;  // world units per second
    bool dead = false;

    void update() override;
    void onCollisionEnter(const engine::Contact& c) override;
    // What a solid contact does: only the first counts until the pet is put back.
    void knockOut();

private:
    game2obstaclecontroller* controller() const;
};

}  // namespace pimbo::games
