/*
 * Keeps a scene's objects in one flat owning list, with an id map and component lists that hold
 * raw pointers into it. New components wait in a pending list until their object is shown, are
 * started in order, and from then on are updated while shown and enabled. Removal has two stages:
 * marking stops an object at once but leaves its memory in place, and the end of the frame drops
 * the raw pointers and then frees it. Code running mid-frame can therefore still read the flags of
 * an object that was just destroyed.
 */
#include "engine/scene.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/engine.h"

namespace pimbo::engine {

Scene::Scene(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

// The engine must still be alive here, since marking objects destroyed reaches its scheduler and
// tweens.
Scene::~Scene() { destroyAll(); }

GameObject& Scene::create(std::string name, GameObject* parent) {
    auto object = std::make_unique<GameObject>(*this, engine_->nextObjectId(), std::move(name));
    GameObject& ref = *object;
    // The object lives on the heap, so this pointer stays valid when objects_ grows and moves its
    // unique_ptrs.
    byId_[ref.id()] = &ref;
    objects_.push_back(std::move(object));
    if (parent) ref.setParent(parent);
    return ref;
}

GameObject& Scene::createUI(std::string name, GameObject* parent, const RectTransform& rect) {
    GameObject& o = create(std::move(name), parent);
    o.rect = rect;
    return o;
}

GameObject& Scene::instantiate(const Template& t, Vec3 worldPosition, GameObject* parent) {
    GameObject& o = t(*this);
    if (parent) o.setParent(parent);
    // Set after the parent, so the position given is the final world position, not one relative to
    // the parent.
    o.setWorldPosition(worldPosition);
    return o;
}

GameObject* Scene::find(std::string_view name) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->name() == name) return o.get();
    return nullptr;
}

GameObject* Scene::findById(ObjectId id) const {
    auto it = byId_.find(id);
    // A destroyed object stays in the map until the frame's end, so the flag has to be checked as
    // well.
    return it == byId_.end() || it->second->destroyed_ ? nullptr : it->second;
}

std::vector<GameObject*> Scene::findAll(std::string_view name) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->destroyed_ && o->name() == name) out.push_back(o.get());
    return out;
}

void Scene::registerComponent(Component& c) {
    c.order_ = componentCounter_++;
    components_.push_back(&c);
    pendingStart_.push_back(&c);
}

void Scene::destroy(GameObject& object, float delaySeconds) {
    if (object.destroyed_) return;
    // Removals are queued by id, not pointer: an object queued twice, or already gone when its
    // turn comes, is simply not found. A delay of 2 asked at scaled time 10 falls due at 12.
    if (delaySeconds <= 0)
        removeAtEnd_.push_back(object.id());
    else
        delayed_.push_back({object.id(), engine_->time().time + delaySeconds});
}

void Scene::destroyNow(GameObject& object) {
    if (object.destroyed_) return;
    markDestroyed(object);
}

void Scene::markDestroyed(GameObject& object) {
    // Children first, as their components may refer to the parent while they go.
    for (auto* child : std::vector<GameObject*>(object.children_)) markDestroyed(*child);
    object.destroyed_ = true;
    object.active_ = false;
    anyDestroyed_ = true;
    // Sequences and tweens are tied to the object by its id. A sequence may destroy its own
    // object: the scheduler only cancels it here and frees it once it has returned.
    engine_->scheduler().stopOwner(object.id());
    engine_->tweens().killOwner(object.id());
    for (auto& c : object.components_) c->onDestroy();
}

void Scene::startPending() {
    if (pendingStart_.empty()) return;
    // Most frames only hidden components wait (panels and rooms not shown): nothing to sort.
    auto waits = [](const Component* c) {
        return c->object_->destroyed_ || !c->object_->activeInHierarchy() || !c->enabled;
    };
    if (std::all_of(pendingStart_.begin(), pendingStart_.end(), waits)) {
        std::erase_if(pendingStart_, [](Component* c) { return c->object_->destroyed_; });
        return;
    }
    // Components added while starting start in this same pass, after the ones before them.
    while (!pendingStart_.empty()) {
        std::vector<Component*> batch;
        // Swapping empties the pending list, so components registered by a start() gather there
        // without disturbing the batch being walked.
        batch.swap(pendingStart_);
        // Lower start order first, then creation order: orders 1, 0, 0 created as 2nd, 5th, 3rd
        // start as 3rd, 5th, 2nd.
        std::stable_sort(batch.begin(), batch.end(), [](const Component* a, const Component* b) {
            if (a->startOrder() != b->startOrder()) return a->startOrder() < b->startOrder();
            return a->order_ < b->order_;
        });
        for (size_t i = 0; i < batch.size(); ++i) {
            Component* c = batch[i];
            // An earlier start() in this batch may have destroyed the object.
            if (c->object_->destroyed_) continue;
            // Like an update, a start waits until its object is shown.
            if (!c->object_->activeInHierarchy() || !c->enabled) {
                pendingStart_.push_back(c);
                continue;
            }
            c->started_ = true;
            c->start();
        }
        // Hidden components stay pending; stop once only they are left.
        if (std::all_of(pendingStart_.begin(), pendingStart_.end(), waits)) break;
    }
    std::erase_if(pendingStart_, [](Component* c) { return c->object_->destroyed_; });
}

void Scene::updateComponents() {
    const size_t count = components_.size();  // components added during updates begin next frame
    for (size_t i = 0; i < count; ++i) {
        // Reached by index, since an update that adds components may reallocate the list.
        Component* c = components_[i];
        if (!c->started_ || !c->enabled || c->object_->destroyed_ || !c->object_->activeInHierarchy()) continue;
        c->update();
    }
}

void Scene::endOfFrame(double scaledTime) {
    for (ObjectId id : removeAtEnd_)
        if (auto* o = findById(id)) markDestroyed(*o);
    removeAtEnd_.clear();
    for (auto it = delayed_.begin(); it != delayed_.end();) {
        // The tolerance lets a clock summed from frame times fall a hair short: at 0.99999995 a
        // removal due at 1 already happens.
        if (scaledTime + 1e-7 >= it->at) {
            if (auto* o = findById(it->id)) markDestroyed(*o);
            it = delayed_.erase(it);
        } else {
            ++it;
        }
    }
    freeDestroyed();
}

void Scene::freeDestroyed() {
    if (!anyDestroyed_) return;
    anyDestroyed_ = false;
    // The order matters: these tests read each component's object, so both lists are purged while
    // the objects still exist.
    std::erase_if(components_, [](Component* c) { return c->object_->destroyed_; });
    std::erase_if(pendingStart_, [](Component* c) { return c->object_->destroyed_; });
    // Only a surviving parent needs its child list mended; a destroyed one is freed along with it.
    for (auto& o : objects_)
        if (o->destroyed_ && o->parent_ && !o->parent_->destroyed_) std::erase(o->parent_->children_, o.get());
    for (auto& o : objects_)
        if (o->destroyed_) byId_.erase(o->id());
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
}

void Scene::notifyApplicationQuit() {
    // Hidden, disabled and not yet started components are told too.
    for (Component* c : components_)
        if (!c->object_->destroyed_) c->onApplicationQuit();
}

void Scene::destroyAll() {
    // Starting from the roots lets each tree go children first; the second pass takes whatever is
    // still unmarked.
    for (auto& o : objects_)
        if (!o->destroyed_ && !o->parent_) markDestroyed(*o);
    for (auto& o : objects_)
        if (!o->destroyed_) markDestroyed(*o);
    components_.clear();
    pendingStart_.clear();
    byId_.clear();
    objects_.clear();
}

void Scene::transferTo(GameObject& object, Scene& other) {
    std::vector<GameObject*> moving;
    std::function<void(GameObject&)> gather = [&](GameObject& o) {
        moving.push_back(&o);
        for (auto* c : o.children_) gather(*c);
    };
    // The whole subtree is listed before anything moves, and the object is then detached so that
    // it does not stay a child of something in the old scene.
    gather(object);
    object.setParent(nullptr, true);
    for (GameObject* o : moving) {
        auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == o; });
        if (it == objects_.end()) continue;
        other.objects_.push_back(std::move(*it));
        objects_.erase(it);
        byId_.erase(o->id());
        other.byId_[o->id()] = o;
        o->scene_ = &other;
        for (auto& c : o->components_) {
            std::erase(components_, c.get());
            // Whether it still waits to start must be noted before it is erased, so that a started
            // component is not started again and a waiting one is not forgotten.
            bool pending = std::find(pendingStart_.begin(), pendingStart_.end(), c.get()) != pendingStart_.end();
            std::erase(pendingStart_, c.get());
            other.components_.push_back(c.get());
            if (pending) other.pendingStart_.push_back(c.get());
        }
    }
}

}  // namespace pimbo::engine
