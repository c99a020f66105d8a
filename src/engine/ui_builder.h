#pragma once
// Small helpers the scene files use to author screen UI and sprites in a line each.
#include <functional>
#include <string>

#include "engine/color.h"
#include "engine/scene.h"
#include "engine/ui.h"

namespace pimbo::engine {

// A full-screen canvas.
GameObject& canvas(Scene& scene, const std::string& name, int order = 0);
// An element anchored at a point of its parent (0..1 each way), at an offset in reference pixels.
GameObject& uiAt(Scene& scene, const std::string& name, GameObject& parent, Vec2 anchor,
                         Vec2 offset, Vec2 size);
// An element stretched over its whole parent.
GameObject& uiFill(Scene& scene, const std::string& name, GameObject& parent);
Image& image(GameObject& o, const std::string& sprite, Color c = Color::white());
Text& label(GameObject& o, const std::string& text, float size, Color c = Color::white());
Button& button(GameObject& o, const std::string& action, std::function<void()> onClick);
// A world object with a sprite.
GameObject& spriteObject(Scene& scene, const std::string& name, const std::string& sprite,
                                 Vec3 position, int order = 0, GameObject* parent = nullptr);
const Sprite* sprite(Scene& scene, const std::string& name);

}  // namespace pimbo::engine
