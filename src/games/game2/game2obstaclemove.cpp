/*
 * Slides an obstacle left by speed times frame time and counts the pet's entry into its trigger as
 * one point on the controller, which it looks up at each use. Removal has two routes: the timed
 * sequence begun by dieSet, or the next update once the run has stopped.
 */
#include "games/game2/game2obstaclemove.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "games/game2/game2obstaclecontroller.h"

namespace pimbo::games {

using namespace engine;

game2obstaclecontroller* game2obstaclemove::controller() const {
    return obscontroller ? obscontroller->get<game2obstaclecontroller>() : nullptr;
}

void game2obstaclemove::update() {
    game2obstaclecontroller* c = controller();
    // While killable is false the obstacle keeps sliding, even with gameison off.
    if (c && !c->gameison && killable) {
        scene().destroy(gameObject());
        return;
    }
    gameObject().transform.position.x -= obsSpeed * engine().time().deltaTime;
}

void game2obstaclemove::onTriggerEnter(const Contact& contact) {
    if (!contact.other || contact.other->tag != "Player") return;
    game2obstaclecontroller* c = controller();
    // A knocked-out pet falling through a gap, or an obstacle sliding by while play stands, scores nothing.
    if (!c || !c->runIsLive()) return;
    ++c->score;
    c->playSound(1, c->scoreSound);
}

void game2obstaclemove::dieSet(float lifetime) {
    killable = true;
    startSequence(dieObs(lifetime));
}

Sequence game2obstaclemove::dieObs(float lifetime) {
    co_await wait(lifetime);
    scene().destroy(gameObject());
}

}  // namespace pimbo::games
