/*
 * Turns taps into upward speed and the first collision into the end of the run. Both go through
 * the obstacle controller found on obscontroller, which holds the run's state and plays the sound.
 */
#include "games/game2/game2charactercontroller.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "games/game2/game2obstaclecontroller.h"

namespace pimbo::games {

using namespace engine;

game2obstaclecontroller* game2charactercontroller::controller() const {
    return obscontroller ? obscontroller->get<game2obstaclecontroller>() : nullptr;
}

void game2charactercontroller::update() {
    game2obstaclecontroller* c = controller();
    if (!c || !pimbobirdrb) return;
    const Input& input = engine().input();
    const bool pressed =
        input.primaryPressed() || (input.touchCount() > 0 && input.touch(0).phase == TouchPhase::Began);
    if (pressed && c->gameison && !c->paused) {
        // Replaces the current velocity rather than adding to it, so a tap lifts a falling pet as
        // strongly as a rising one.
        pimbobirdrb->setVelocity({0, velocity});
        c->playSound(2, c->jumpSound);
    }
}

void game2charactercontroller::onCollisionEnter(const Contact&) { knockOut(); }

void game2charactercontroller::knockOut() {
    // Further contacts are ignored until the controller's restoreAfterKeepPlay clears dead.
    if (dead) return;
    dead = true;
    if (game2obstaclecontroller* c = controller()) c->knockedOut();
}

}  // namespace pimbo::games
