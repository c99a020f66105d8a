/*
 * Draws one speed at start and keeps it for the cloud's life; scaling each step by the frame time
 * makes the drift independent of the frame rate.
 */
#include "games/game2/game2cloudmove.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "platform/random.h"

namespace pimbo::games {

using namespace engine;

void game2cloudmove::start() { cloudspeed = engine().services().random->range(minSpeed, maxSpeed); }

void game2cloudmove::update() { gameObject().transform.position.x -= cloudspeed * engine().time().deltaTime; }

void game2cloudmove::onTriggerEnter(const Contact& contact) {
    if (contact.other && contact.other->tag == "cloudkiller") scene().destroy(gameObject());
}

}  // namespace pimbo::games
