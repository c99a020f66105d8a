/*
 * Builds scene objects from short calls: each element helper fills in a RectTransform or position,
 * creates the object through the scene, adds its component and returns a reference for further
 * setup. Sprites are looked up by name in the engine's sprite service, reached through the scene.
 * Button actions get their automation names from actionName, which works on the spelling of the
 * type.
 */
#include "engine/ui_builder.h"

#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "engine/sprites.h"

namespace pimbo::engine {


GameObject& canvas(Scene& scene, const std::string& name, int order) {
    RectTransform rt;
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.sizeDelta = {0, 0};
    GameObject& o = scene.createUI(name, nullptr, rt);
    o.add<Canvas>(order);
    return o;
}

GameObject& uiAt(Scene& scene, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 offset, Vec2 size) {
    RectTransform rt;
    // Both anchors sit on one point, so nothing stretches with the parent and sizeDelta is the
    // element's whole size.
    rt.anchorMin = rt.anchorMax = anchor;
    rt.anchoredPosition = offset;
    rt.sizeDelta = size;
    return scene.createUI(name, &parent, rt);
}

GameObject& uiFill(Scene& scene, const std::string& name, GameObject& parent) {
    RectTransform rt;
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.sizeDelta = {0, 0};
    return scene.createUI(name, &parent, rt);
}

const Sprite* sprite(Scene& scene, const std::string& name) { return scene.engine().services().sprites->get(name); }

Image& image(GameObject& o, const std::string& name, Color c) { return o.add<Image>(sprite(o.scene(), name), c); }

Text& label(GameObject& o, const std::string& text, float size, Color c) {
    auto& t = o.add<Text>(text, size, c);
    return t;
}

Button& button(GameObject& o, const std::string& action, std::function<void()> onClick) {
    // An Image already on the object stays as the hit area; otherwise a clear one is added, whose
    // raycastTarget default of true lets it take presses.
    if (!o.get<Image>()) {
        auto& im = o.add<Image>();
        im.color = Color::clear();  // an invisible hit area
    }
    return o.add<Button>(action, std::move(onClick));
}

Button& button(GameObject& o, ButtonAction action) { return button(o, action.name, std::move(action.call)); }

std::string actionName(std::string_view type, std::string_view operation) {
    // Cuts after the last "::", so "home::foodshowroom" with "OnClickFood" gives
    // "foodshowroom.OnClickFood"; an unqualified type passes whole.
    if (auto last = type.rfind("::"); last != std::string_view::npos) type.remove_prefix(last + 2);
    while (!type.empty() && type.front() == ' ') type.remove_prefix(1);
    std::string name(type);
    name += '.';
    name += operation;
    return name;
}

GameObject& spriteObject(Scene& scene, const std::string& name, const std::string& spriteName, Vec3 position, int order,
                         GameObject* parent) {
    GameObject& o = scene.create(name, parent);
    o.transform.position = position;
    o.add<SpriteRenderer>(sprite(scene, spriteName), order);
    return o;
}

}  // namespace pimbo::engine
