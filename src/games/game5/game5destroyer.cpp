/*
 * Sorts trigger contacts by tag: a branch is destroyed and scored, while the player ends the run
 * through the controller's gameison.
 */
#include "games/game5/game5destroyer.h"

#include "engine/game_object.h"
#include "engine/scene.h"
#include "games/game5/game5branchcontroller.h"
#include "platform/log.h"

namespace pimbo::games {

void game5destroyer::onTriggerEnter(const engine::Contact& c) {
    engine::GameObject& other = *c.other;
    if (other.tag == "branch") {
        // A branch already being removed must not score a second time.
        if (other.destroyed()) return;
        scene().destroy(other);
        score += 5;
    } else if (other.tag == "Player") {
        platform::log("destoyedby destroer");
        if (branchcontroller)
            if (auto* g = branchcontroller->get<game5branchcontroller>()) g->gameison = false;
    }
}

}  // namespace pimbo::games
