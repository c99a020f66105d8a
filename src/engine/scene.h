#pragma once
// A scene owns its objects and their components, and its camera.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/camera.h"
#include "engine/game_object.h"

namespace pimbo::engine {

class Component;
class Engine;

// A template: a small factory that builds a fresh copy of an object in a scene.
using Template = std::function<GameObject&(Scene&)>;

class Scene {
public:
    Scene(Engine& engine, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    Engine& engine() const { return *engine_; }
    Camera camera;

    GameObject& create(std::string name, GameObject* parent = nullptr);
    // A screen-UI element; its parent is a canvas or another UI element.
    GameObject& createUI(std::string name, GameObject* parent, const RectTransform& rect);
    // A copy of a template, placed at a world position.
    GameObject& instantiate(const Template& t, Vec3 worldPosition, GameObject* parent = nullptr);

    // First object of that name, shown or hidden; nullptr when there is none.
    GameObject* find(std::string_view name) const;
    GameObject* findById(ObjectId id) const;
    std::vector<GameObject*> findAll(std::string_view name) const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // Removal at the end of this frame, or after a delay in scaled seconds.
    void destroy(GameObject& object, float delaySeconds = 0);
    // Removal now: the object stops, hides and gets onDestroy at once; its memory goes at the frame's end.
    void destroyNow(GameObject& object);

    // Frame steps, called by the engine.
    void startPending();
    void updateComponents();
    void endOfFrame(double scaledTime);
    void notifyApplicationQuit();
    void destroyAll();

    // Moves an object and its children into another scene (objects kept across scene loads).
    void transferTo(GameObject& object, Scene& other);

    void registerComponent(Component& c);
    template <class F>
    void forEachComponent(F&& f) const {
        for (Component* c : components_) f(*c);
    }

private:
    void markDestroyed(GameObject& object);
    void freeDestroyed();

    Engine* engine_;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::unordered_map<ObjectId, GameObject*> byId_;
    std::vector<Component*> components_;   // creation order
    std::vector<Component*> pendingStart_;
    struct DelayedRemoval {
        ObjectId id;
        double at;
    };
    std::vector<DelayedRemoval> delayed_;
    std::vector<ObjectId> removeAtEnd_;
    bool anyDestroyed_ = false;
    uint64_t componentCounter_ = 0;
};

}  // namespace pimbo::engine
