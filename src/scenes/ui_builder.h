#pragma once
// Small helpers the scene files use to author screen UI and sprites in a line each.
#include <functional>
#include <string>

#include "engine/color.h"
#include "engine/scene.h"
#include "engine/ui.h"

namespace pimbo::scenes {

// A full-screen canvas.
engine::GameObject& canvas(engine::Scene& scene, const std::string& name, int order = 0);
// An element anchored at a point of its parent (0..1 each way), at an offset in reference pixels.
engine::GameObject& uiAt(engine::Scene& scene, const std::string& name, engine::GameObject& parent, engine::Vec2 anchor,
                         engine::Vec2 offset, engine::Vec2 size);
// An element stretched over its whole parent.
engine::GameObject& uiFill(engine::Scene& scene, const std::string& name, engine::GameObject& parent);
engine::Image& image(engine::GameObject& o, const std::string& sprite, engine::Color c = engine::Color::white());
engine::Text& label(engine::GameObject& o, const std::string& text, float size, engine::Color c = engine::Color::white());
engine::Button& button(engine::GameObject& o, const std::string& action, std::function<void()> onClick);
// A world object with a sprite.
engine::GameObject& spriteObject(engine::Scene& scene, const std::string& name, const std::string& sprite,
                                 engine::Vec3 position, int order = 0, engine::GameObject* parent = nullptr);
const engine::Sprite* sprite(engine::Scene& scene, const std::string& name);

}  // namespace pimbo::scenes
