/*
 * Sets its object's height to the pet's plus the offset each frame of a live run; x and z are the
 * offset's alone.
 */
#include "games/game5/game5camera.h"

#include "engine/game_object.h"
#include "games/game5/game5branchcontroller.h"

namespace pimbo::games {

void game5camera::update() {
    auto* g = branchcontroller ? branchcontroller->get<game5branchcontroller>() : nullptr;
    if (!g || !g->gameison || !pimbo) return;
    gameObject().transform.position = {offset.x, pimbo->transform.position.y + offset.y, offset.z};
}

}  // namespace pimbo::games
