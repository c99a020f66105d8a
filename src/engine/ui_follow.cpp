/*
 * Maps the target's world position plus the offset through the scene camera into reference pixels;
 * without a target or rect the element stays put.
 */
#include "engine/ui_follow.h"

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace pimbo::engine {

void UiFollow::follow() {
    if (!target || !gameObject().rect) return;
    Vec3 w = target->worldPosition();
    Vec2 screen = gameObject().scene().camera.worldToScreen({w.x + offset.x, w.y + offset.y, w.z});
    gameObject().rect->anchoredPosition = screenToReference(screen);
}

}  // namespace pimbo::engine
