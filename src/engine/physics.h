#pragma once
// 2D physics on Box2D: rigid bodies and contact areas as components, stepped in fixed steps of
// scaled time. Contacts are gathered during a step and handed to components after it, never
// from inside Box2D's callbacks.
//
// Who meets whom: any two enabled colliders of shown objects that overlap, bodies or not, except
// colliders of one object and colliders of an object and its parents or children (a hand never
// touches the pet it is part of). A collider on an object without a Rigidbody is an area of its
// own that follows its object's transform (a child's too, carried along by its parent's body):
// its contacts are its own object's. A trigger in the pair makes it a trigger contact.
#include <memory>
#include <map>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"

class b2Body;
class b2Fixture;
class b2World;

namespace pimbo::engine {

class Collider;
class Scene;

enum class BodyType { Static, Kinematic, Dynamic };

class Rigidbody : public Component {
public:
    explicit Rigidbody(BodyType t = BodyType::Dynamic) : type(t) {}
    BodyType type;
    float gravityScale = 1.0f;
    bool fixedRotation = false;
    float linearDamping = 0.0f;

    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    float angularVelocity() const;  // degrees per second
    void setAngularVelocity(float degreesPerSecond);
    void addImpulse(Vec2 impulse);
    void setGravityScale(float g);

    void onDestroy() override;

private:
    friend class PhysicsWorld;
    b2Body* body_ = nullptr;
    Vec2 pendingVelocity_;
    float pendingAngular_ = 0;
    Vec2 pendingImpulse_;
    bool hasPendingVelocity_ = false, hasPendingAngular_ = false;
};

enum class ColliderShape { Box, Circle, Capsule };

class Collider : public Component {
public:
    Collider() = default;
    static Collider box(Vec2 size, bool trigger = false);
    static Collider circle(float radius, bool trigger = false);
    static Collider capsule(Vec2 size, bool trigger = false);  // upright: size.x wide, size.y tall

    ColliderShape shape = ColliderShape::Box;
    Vec2 size{1, 1};
    float radius = 0.5f;
    Vec2 offset;
    bool isTrigger = false;
    float friction = 0.4f;
    float bounciness = 0.0f;
    float density = 1.0f;

    // Whether the world point lies inside this contact area (as it stands after the last step).
    bool overlapPoint(Vec2 world) const;

    void onDestroy() override;

private:
    friend class PhysicsWorld;
    b2Body* body_ = nullptr;    // its own static body when the object has no Rigidbody
    std::vector<b2Fixture*> fixtures_;
    bool builtEnabled_ = false;
    Vec2 builtScale_{1, 1};
    // Its place in the world's last overlap search (valid while the stamp matches the world's).
    uint32_t searchStamp_ = 0;
    size_t searchIndex_ = 0, searchSeenBy_ = 0;
};

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vec2 gravity() const;
    void setGravity(Vec2 g);

    // One fixed step over the given scenes' objects, then contacts delivered.
    void step(const std::vector<Scene*>& scenes, float dt);
    // The enabled contact area at a world point among the scenes' shown objects, or null.
    Collider* overlapPoint(const std::vector<Scene*>& scenes, Vec2 world) const;

    void forget(Collider& c);
    void forget(Rigidbody& rb);

private:
    void sync(const std::vector<Scene*>& scenes);
    void deliverContacts(const std::vector<Scene*>& scenes);
    void findOverlaps(const std::vector<Scene*>& scenes);
    class Listener;

    std::unique_ptr<b2World> world_;
    std::unique_ptr<Listener> listener_;
    // Pairs found touching at the last step (a < b), and whether the contact is a trigger's.
    using TouchingPair = std::pair<std::pair<ObjectId, ObjectId>, bool>;
    std::vector<TouchingPair> touching_, nextTouching_;  // sorted by pair
    // Scratch lists kept between steps.
    struct AreaEntry {
        Collider* c;
        bool dynamic;  // on a moving Rigidbody: Box2D reports its solid contacts
    };
    std::vector<AreaEntry> areas_;
    std::vector<size_t> candidates_;
    uint32_t searchStamp_ = 0;
    std::vector<Collider*> colliders_;
};

}  // namespace pimbo::engine
