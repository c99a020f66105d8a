#pragma once
// A scene object: name, tag, active flag, transform, parent and children, and components.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/transform.h"

namespace pimbo::engine {

class Component;
class Scene;

using ObjectId = uint64_t;  // never reused within a run, so a stale id finds nothing

class GameObject {
public:
    GameObject(Scene& scene, ObjectId id, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    ObjectId id() const { return id_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    std::string tag;

    bool activeSelf() const { return active_; }
    void setActive(bool active) { active_ = active; }
    // Active itself and through all its parents.
    bool activeInHierarchy() const;

    Transform transform;  // local
    std::optional<RectTransform> rect;  // set for screen-UI elements
    bool isUI() const { return rect.has_value(); }

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    void setParent(GameObject* parent, bool keepWorldPosition = false);
    GameObject* findChild(std::string_view name) const;  // depth first, any depth

    // World placement of world objects (UI elements use their rectangle instead).
    Affine worldMatrix() const;
    Vec3 worldPosition() const;
    void setWorldPosition(Vec3 p);
    Vec2 worldScale() const;

    template <class T, class... Args>
    T& add(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }
    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* getInChildren() const {
        if (auto* t = get<T>()) return t;
        for (auto* child : children_)
            if (auto* t = child->getInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    Scene& scene() const { return *scene_; }
    bool destroyed() const { return destroyed_; }
    // Whether a component of this object takes presses and drags from the world.
    bool receivesPointer() const;

private:
    friend class Scene;
    void attach(std::unique_ptr<Component> c);

    Scene* scene_;
    ObjectId id_;
    std::string name_;
    bool active_ = true;
    bool destroyed_ = false;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace pimbo::engine
