#pragma once
// Small helpers the scene files use to author screen UI and sprites in a line each.
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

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

// A button's action: the name automation presses it by, and what it does.
struct ButtonAction {
    std::string name;
    std::function<void()> call;
};
Button& button(GameObject& o, ButtonAction action);

// A world object with a sprite.
GameObject& spriteObject(Scene& scene, const std::string& name, const std::string& sprite,
                                 Vec3 position, int order = 0, GameObject* parent = nullptr);
const Sprite* sprite(Scene& scene, const std::string& name);

// The action that calls `object.operation()` or `object.operation(argument)`, named after the call
// so the two cannot drift apart: "type.operation" or "type.operation(argument)", the type without
// its namespaces. `object` must be exactly of that type (a reference, not a pointer); the argument
// is a whole number or text, taken by value when the action is made.
//
//   PIMBO_BUTTON(close, homescript, home, closeCoinShop2);             // "homescript.closeCoinShop2"
//   PIMBO_BUTTON(entry, home::foodshowroom, *room, OnClickFood, i);    // "foodshowroom.OnClickFood(3)"
//   authorCoinsNotice(scene, layer, PIMBO_ACTION(homescript, home, closeCoinShop2));
//
// A button whose name says something else than the call it makes is written out with button().
#define PIMBO_ACTION(type, object, operation, ...)                                                   \
    ::pimbo::engine::buttonAction<type>(                                                             \
        object, #type, #operation,                                                                   \
        [](type& self_, const auto&... argument_) { self_.operation(argument_...); } __VA_OPT__(, ) \
            __VA_ARGS__)
#define PIMBO_BUTTON(o, type, object, operation, ...) \
    ::pimbo::engine::button(o, PIMBO_ACTION(type, object, operation __VA_OPT__(, ) __VA_ARGS__))

// "type.operation" from the spelling of a (possibly qualified) type and an operation.
std::string actionName(std::string_view type, std::string_view operation);

template <class Argument>
std::string actionArgument(const Argument& argument) {
    if constexpr (std::is_integral_v<Argument> && !std::is_same_v<Argument, bool>)
        return std::to_string(argument);
    else if constexpr (std::is_convertible_v<const Argument&, std::string_view>)
        return std::string(std::string_view(argument));
    else
        static_assert(sizeof(Argument) == 0, "an action's argument is a whole number or text");
}

template <class Type, class Object, class Call, class... Argument>
ButtonAction buttonAction(Object& object, std::string_view type, std::string_view operation, Call call,
                          Argument... argument) {
    static_assert(std::is_same_v<Object, Type>, "a button's action must name the type of the object it calls");
    static_assert(sizeof...(Argument) <= 1, "a button's action takes at most one argument");
    std::string name = actionName(type, operation);
    if constexpr (sizeof...(Argument) == 1) name += "(" + (actionArgument(argument), ...) + ")";
    return {std::move(name), [self = &object, call, argument...] { call(*self, argument...); }};
}

}  // namespace pimbo::engine
