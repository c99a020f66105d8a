#include "games/game5/game5camera.h"

#include "engine/game_object.h"
#include "games/game5/game5branchcontroller.h"

namespace pimbo::games {

void game5camera::update() {
    auto* g = branchcontroller ? branchcontroller->get<game5branchcontroller>() : nullptr;
    // While the climb is on, and while the pet waits on its ledge to start again (the view has gone
    // back down with it: a sky left up where it fell would leave the view bare).
    if (!g || !(g->gameison || g->startingAgain()) || !pimbo) return;
    gameObject().transform.position = {offset.x, pimbo->transform.position.y + offset.y, offset.z};
}

}  // namespace pimbo::games
