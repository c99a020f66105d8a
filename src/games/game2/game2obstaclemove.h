#pragma once
// One of game 2's obstacles: it slides left, scores when the pet passes through its gap zone
// (only while the run is live), and goes once it is removable and its time is up, or at once when
// the run has stopped.
#include "engine/component.h"

namespace pimbo::games {

class game2obstaclecontroller;

class game2obstaclemove : public engine::Component {
public:
    engine::GameObject* obscontroller = nullptr;
    float obsSpeed = 2.5f;  // world units per second, to the left
    bool killable = false;

    void update() override;
    void onTriggerEnter(const engine::Contact& c) override;
    // Makes the obstacle removable; it is removed `lifetime` seconds later.
    void dieSet(float lifetime);

private:
    engine::Sequence dieObs(float lifetime);
    game2obstaclecontroller* controller() const;
};

}  // namespace pimbo::games
