/*
 * Hit-tests a sprite by taking the world point back into the object's local space, where the
 * picture is an upright rectangle around its pivot.
 */
#include "engine/sprite_renderer.h"

#include "engine/game_object.h"

namespace pimbo::engine {

bool SpriteRenderer::containsWorldPoint(Vec2 world) const {
    Vec2 s = drawSize();
    if (s.x <= 0 || s.y <= 0) return false;
    Vec2 local = gameObject().worldMatrix().inverse().apply(world);
    return local.x >= -pivot.x * s.x && local.x <= (1 - pivot.x) * s.x && local.y >= -pivot.y * s.y &&
           local.y <= (1 - pivot.y) * s.y;
}

}  // namespace pimbo::engine
