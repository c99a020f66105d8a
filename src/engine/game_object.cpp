/*
 * Keeps the links between parents and children in step on both sides and works out world placement
 * by walking up the parent chain. Nothing is cached, so a changed transform anywhere above shows
 * in the next call. Depth stays out of the 2D matrices and is summed on its own.
 */
#include "engine/game_object.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/scene.h"

namespace pimbo::engine {

GameObject::GameObject(Scene& scene, ObjectId id, std::string name) : scene_(&scene), id_(id), name_(std::move(name)) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

void GameObject::setParent(GameObject* parent, bool keepWorldPosition) {
    if (parent == parent_) return;
    // Read before the links change, since it depends on the old parent. Only the position can be
    // kept: local rotation and scale then count under the new parent.
    Vec3 world = worldPosition();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorldPosition) setWorldPosition(world);
}

GameObject* GameObject::findChild(std::string_view name) const {
    for (auto* c : children_) {
        if (c->name_ == name) return c;
        if (auto* found = c->findChild(name)) return found;
    }
    return nullptr;
}

Affine GameObject::worldMatrix() const {
    Affine local = Affine::of(transform);
    return parent_ ? parent_->worldMatrix() * local : local;
}

Vec3 GameObject::worldPosition() const {
    if (!parent_) return transform.position;
    Vec2 p = parent_->worldMatrix().apply(transform.position.xy());
    // Depths add up: a parent at z 2 and a local z of 0.5 give 2.5.
    return {p.x, p.y, parent_->worldPosition().z + transform.position.z};
}

void GameObject::setWorldPosition(Vec3 p) {
    if (!parent_) {
        transform.position = p;
        return;
    }
    Vec2 local = parent_->worldMatrix().inverse().apply(p.xy());
    transform.position = {local.x, local.y, p.z - parent_->worldPosition().z};
}

Vec2 GameObject::worldScale() const { return worldMatrix().scale(); }

bool GameObject::receivesPointer() const {
    return std::any_of(components_.begin(), components_.end(),
                       [](const auto& c) { return c->enabled && c->takesPointer(); });
}

void GameObject::attach(std::unique_ptr<Component> c) {
    // The owner is set before the scene hears of the component, and the raw pointer is taken
    // before the move empties c.
    c->object_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    scene_->registerComponent(*raw);
}

}  // namespace pimbo::engine
