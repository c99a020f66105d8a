#pragma once
// The base of everything that gives an object behaviour. A component overrides only what it needs.
#include "engine/math.h"
#include "engine/sequence.h"

namespace pimbo::engine {

class Engine;
class GameObject;
class Scene;

// A press, drag or release on a world object.
struct PointerEvent {
    Vec2 screen;  // 540x960 screen pixels, y down
    Vec3 world;   // the point on the camera's plane
};

// A contact between two objects' contact areas, delivered after the physics step.
struct Contact {
    GameObject* other = nullptr;
    bool trigger = false;
    Vec2 relativeVelocity;  // solid contacts only
};

// Start order values: a scene's keeper of player data starts before every other component.
namespace start_order {
inline constexpr int kDataKeeper = -1000;
inline constexpr int kLookKeeper = -900;  // reads the keeper's item matrix
inline constexpr int kDefault = 0;
}  // namespace start_order

class Component {
public:
    virtual ~Component() = default;

    GameObject& gameObject() const { return *object_; }
    Scene& scene() const;
    Engine& engine() const;

    // Lower values start first; equal values start in creation order.
    virtual int startOrder() const { return start_order::kDefault; }
    virtual void start() {}
    virtual void update() {}
    // Presses from the world reach components that say they take them.
    virtual bool takesPointer() const { return false; }
    virtual void onPress(const PointerEvent&) {}
    virtual void onDrag(const PointerEvent&) {}
    virtual void onRelease(const PointerEvent&) {}
    virtual void onTriggerEnter(const Contact&) {}
    virtual void onTriggerStay(const Contact&) {}
    virtual void onTriggerExit(const Contact&) {}
    virtual void onCollisionEnter(const Contact&) {}
    virtual void onCollisionStay(const Contact&) {}
    virtual void onCollisionExit(const Contact&) {}
    virtual void onDestroy() {}
    virtual void onApplicationQuit() {}

    bool enabled = true;

    // Runs a timed sequence owned by this component's object.
    SequenceId startSequence(Sequence s);
    void stopSequence(SequenceId id);

    bool started() const { return started_; }

private:
    friend class GameObject;
    friend class Scene;
    GameObject* object_ = nullptr;
    bool started_ = false;
    uint64_t order_ = 0;  // creation order within the scene
};

}  // namespace pimbo::engine
