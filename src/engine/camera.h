#pragma once
// The orthographic main camera: 10 world units tall, portrait 9:16, looking down the z axis.
#include "engine/color.h"
#include "engine/math.h"

namespace pimbo::engine {

inline constexpr float kScreenWidth = 540.0f;    // the logical screen, in pixels
inline constexpr float kScreenHeight = 960.0f;
inline constexpr float kReferenceWidth = 1080.0f;  // the screen-UI reference space
inline constexpr float kReferenceHeight = 1920.0f;

struct Camera {
    Vec3 position{0, 0, -10};
    float orthographicSize = 5.0f;  // half the height in world units
    Color background = Color::rgb8(250, 240, 230);

    float pixelsPerUnit() const { return kScreenHeight / (2 * orthographicSize); }

    // A screen point (pixels, y down) to the world, `distance` units in front of the camera.
    Vec3 screenToWorld(Vec2 screen, float distance = 10.0f) const {
        float ppu = pixelsPerUnit();
        return {position.x + (screen.x - kScreenWidth / 2) / ppu, position.y - (screen.y - kScreenHeight / 2) / ppu,
                position.z + distance};
    }
    Vec2 worldToScreen(Vec3 world) const {
        float ppu = pixelsPerUnit();
        return {kScreenWidth / 2 + (world.x - position.x) * ppu, kScreenHeight / 2 - (world.y - position.y) * ppu};
    }
};

// Screen-UI reference space (y up) to screen pixels (y down), and back.
inline Vec2 referenceToScreen(Vec2 r) {
    return {r.x * kScreenWidth / kReferenceWidth, (kReferenceHeight - r.y) * kScreenHeight / kReferenceHeight};
}
inline Vec2 screenToReference(Vec2 s) {
    return {s.x * kReferenceWidth / kScreenWidth, kReferenceHeight - s.y * kReferenceHeight / kScreenHeight};
}

}  // namespace pimbo::engine
