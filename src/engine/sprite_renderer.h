#pragma once
// Draws a sprite at its object's place in the world.
#include "engine/color.h"
#include "engine/component.h"
#include "engine/sprites.h"

namespace pimbo::engine {

class SpriteRenderer : public Component {
public:
    SpriteRenderer() = default;
    explicit SpriteRenderer(const Sprite* s, int order = 0) : sprite(s), sortingOrder(order) {}

    const Sprite* sprite = nullptr;
    Color color = Color::white();  // tint by colour modulation, and opacity
    int sortingOrder = 0;          // drawn by sorting order, then far to near (larger z first)
    Vec2 pivot{0.5f, 0.5f};        // the picture's point at the object's position; (0, 0) is its lower left
    Vec2 size;                     // world size; (0, 0) means the sprite's own size

    Vec2 drawSize() const { return (size.x > 0 && size.y > 0) || !sprite ? size : sprite->worldSize(); }
    // Whether a world point falls on the picture's rectangle.
    bool containsWorldPoint(Vec2 world) const;
};

}  // namespace pimbo::engine
