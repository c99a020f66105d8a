/*
 * Keeps a head's cell, fade and fall in step with the manager's headArray. In a pop, checkDown has
 * to run on all heads while the array still shows the holes; only then may setNewPlace write the
 * moves into it.
 */
#include "games/game6/game6head.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/tweening.h"
#include "games/game6/game6manager.h"

namespace pimbo::games {

using namespace engine;

game6manager* game6head::owner() const { return manager ? manager->get<game6manager>() : nullptr; }

void game6head::setPlace(int r, int c, float x, float y) {
    row = r;
    column = c;
    posX = x;
    posY = y;
    gameObject().setName(nameFor(r, c));
}

void game6head::update() {
    const float y = gameObject().worldPosition().y;
    // At y = 2.6 this gives (2.9 - 2.6) / 0.6 = 0.5. hiddenAbove has to stay above shownBelow.
    const float alpha = std::clamp((hiddenAbove - y) / (hiddenAbove - shownBelow), 0.0f, 1.0f);
    if (auto* sr = gameObject().get<SpriteRenderer>()) sr->color.a = alpha;
    if (GameObject* mark = gameObject().findChild("headmark"))
        if (auto* sr = mark->get<SpriteRenderer>()) sr->color.a = alpha;
}

void game6head::onPress(const PointerEvent&) {
    game6manager* m = owner();
    // popList may destroy this head, so nothing may follow the call.
    if (m && m->touchable) m->popList(*this);
}

void game6head::checkDown() {
    game6manager* m = owner();
    if (!m) return;
    // Rows count downward: a head in row 3 with holes in rows 5 and 7 falls 2.
    for (int r = row + 1; r < game6manager::kRows; ++r)
        if (!m->headArray[static_cast<size_t>(r)][static_cast<size_t>(column)]) ++downspace;
    Vec3 at = gameObject().transform.position;
    moveTo(gameObject(), {at.x, at.y - game6manager::kRowStep * static_cast<float>(downspace), 0}, m->fallTime,
           Ease::InQuad);
}

void game6head::setNewPlace() {
    game6manager* m = owner();
    if (!m || downspace == 0) return;
    // Emptied before the new cell is taken; the manager goes from the bottom row up, so a lower
    // head has already left its cell.
    m->headArray[static_cast<size_t>(row)][static_cast<size_t>(column)] = nullptr;
    m->headArray[static_cast<size_t>(row + downspace)][static_cast<size_t>(column)] = this;
    setPlace(row + downspace, column, posX, posY - game6manager::kRowStep * static_cast<float>(downspace));
    downspace = 0;
}

}  // namespace pimbo::games
