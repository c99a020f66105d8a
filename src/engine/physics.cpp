/*
 * Runs game objects through a Box2D world. A step copies transforms and collider settings into
 * bodies and fixtures, simulates, writes moving bodies back to their objects and then tells
 * components what touched. Solid contacts that involve a dynamic body come from Box2D's listener;
 * other touches come from a shape search, whose result is kept so the next step can tell enter,
 * stay and exit apart. A collider puts its fixtures on its object's Rigidbody, or on a static body
 * of its own if there is none. Fixtures point straight at their Collider, so a component must be
 * forgotten here before it goes away.
 */
#include "engine/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace pimbo::engine {

namespace {
// Reads back the address that sync() stored in the fixture. It is valid only while the collider
// lives, which is why Collider::onDestroy() removes the fixtures.
Collider* colliderOf(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
Vec2 fromB2(b2Vec2 v) { return {v.x, v.y}; }

GameObject* findObject(const std::vector<Scene*>& scenes, ObjectId id) {
    for (Scene* s : scenes)
        if (auto* o = s->findById(id)) return o;
    return nullptr;
}

// Whether one of the two is the other or one of its parents: such colliders never meet.
bool sameFamily(const GameObject& a, const GameObject& b) {
    // Starts at a itself, so an object is family to itself; the second walk can then start at b's
    // parent. Siblings are not family and may meet.
    for (const GameObject* o = &a; o; o = o->parent())
        if (o == &b) return true;
    for (const GameObject* o = b.parent(); o; o = o->parent())
        if (o == &a) return true;
    return false;
}

// Distance from p to the segment a-b.
float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a, ap = p - a;
    float len2 = ab.x * ab.x + ab.y * ab.y;
    // Clamping keeps the nearest point on the segment. For p (3, 6) and a segment from (0, 0) to
    // (0, 2), t is 12 / 4 = 3, cut to 1, so the distance is measured to (0, 2) and is 5. A segment
    // of no length uses its one point instead of dividing by zero.
    float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
    return (p - (a + ab * t)).length();
}
}  // namespace

// ---- Rigidbody ----

Vec2 Rigidbody::velocity() const {
    // Before sync() has made the body, the getter answers with the value last set, so a caller
    // reads back what it wrote.
    if (hasPendingVelocity_ || !body_) return pendingVelocity_;
    return fromB2(body_->GetLinearVelocity());
}
void Rigidbody::setVelocity(Vec2 v) {
    pendingVelocity_ = v;
    hasPendingVelocity_ = true;
    if (body_) {
        body_->SetLinearVelocity(toB2(v));
        body_->SetAwake(true);
        hasPendingVelocity_ = false;
    }
}
float Rigidbody::angularVelocity() const {
    if (hasPendingAngular_ || !body_) return pendingAngular_;
    // Angular speed is in degrees a second here and in radians inside Box2D, so both accessors
    // convert.
    return body_->GetAngularVelocity() / kDegToRad;
}
void Rigidbody::setAngularVelocity(float d) {
    pendingAngular_ = d;
    hasPendingAngular_ = true;
    if (body_) {
        body_->SetAngularVelocity(d * kDegToRad);
        hasPendingAngular_ = false;
    }
}
void Rigidbody::addImpulse(Vec2 impulse) {
    if (body_) {
        body_->ApplyLinearImpulseToCenter(toB2(impulse), true);
    } else {
        // Impulses given before the body exists add up, whereas a pending velocity is replaced by
        // the latest one.
        pendingImpulse_ = pendingImpulse_ + impulse;
    }
}
void Rigidbody::setGravityScale(float g) {
    // The field must be stored as well as the body's value, because sync() copies it to the body
    // at every step.
    gravityScale = g;
    if (body_) {
        body_->SetGravityScale(g);
        body_->SetAwake(true);  // a resting body would otherwise hang in the air
    }
}
void Rigidbody::onDestroy() { engine().physics().forget(*this); }

// ---- Collider ----

Collider Collider::box(Vec2 size, bool trigger) {
    Collider c;
    c.shape = ColliderShape::Box;
    c.size = size;
    c.isTrigger = trigger;
    return c;
}
Collider Collider::circle(float radius, bool trigger) {
    Collider c;
    c.shape = ColliderShape::Circle;
    c.radius = radius;
    c.isTrigger = trigger;
    return c;
}
// The size is the whole capsule: x is the width, twice the cap radius, and y is the full height
// with both caps.
Collider Collider::capsule(Vec2 size, bool trigger) {
    Collider c;
    c.shape = ColliderShape::Capsule;
    c.size = size;
    c.isTrigger = trigger;
    return c;
}

bool Collider::overlapPoint(Vec2 world) const {
    // Worked out from the object's transform as it stands now (so a point test right after a move
    // sees the new place), with the shapes the body is built from: scaled sizes, round caps.
    Affine m = gameObject().worldMatrix();
    Vec2 s = m.scale();
    float sx = std::fabs(s.x), sy = std::fabs(s.y);
    // The negative angle turns the world offset back onto the object's own axes. Scale is not
    // divided out; the shape's sizes are multiplied by it instead, so a scale of zero causes no
    // division.
    float angle = -m.rotationDegrees() * kDegToRad;
    Vec2 d{world.x - m.tx, world.y - m.ty};
    Vec2 p{d.x * std::cos(angle) - d.y * std::sin(angle), d.x * std::sin(angle) + d.y * std::cos(angle)};
    p = p - Vec2{offset.x * sx, offset.y * sy};
    switch (shape) {
        case ColliderShape::Box: return std::fabs(p.x) <= size.x * sx / 2 && std::fabs(p.y) <= size.y * sy / 2;
        // A circle stays a circle under uneven scale and takes the larger factor: radius 0.5 at
        // scale (2, 1) reaches 1. The fixture in sync() follows the same rule, and the two must
        // agree.
        case ColliderShape::Circle: return p.length() <= radius * std::max(sx, sy);
        case ColliderShape::Capsule: {
            float r = size.x * sx / 2;
            float half = std::max(0.0f, size.y * sy / 2 - r);
            return segmentDistance(p, {0, -half}, {0, half}) <= r;
        }
    }
    return false;
}

void Collider::onDestroy() { engine().physics().forget(*this); }

// ---- World ----

class PhysicsWorld::Listener : public b2ContactListener, public b2ContactFilter {
public:
    // A child's collider has a body of its own: it must not push against its parent's body.
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        Collider* ca = colliderOf(fa);
        Collider* cb = colliderOf(fb);
        if (ca && cb && sameFamily(ca->gameObject(), cb->gameObject())) return false;
        // The default filter compares the mask bits, through which sync() switches colliders off,
        // so this call must stay.
        return b2ContactFilter::ShouldCollide(fa, fb);
    }

    // Holds ids, not pointers, because handlers run later and may remove either object before its
    // turn.
    struct Hit {
        ObjectId a, b;
        Vec2 relativeVelocity;
    };
    std::vector<Hit> hits;
    // Box2D locks its world while it calls this, so bodies cannot be created or destroyed here.
    // The hit is only noted, and deliverContacts() calls the handlers after the step.
    void BeginContact(b2Contact* contact) override {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        if (fa->IsSensor() || fb->IsSensor()) return;  // trigger overlaps are found separately
        Collider* ca = colliderOf(fa);
        Collider* cb = colliderOf(fb);
        if (!ca || !cb) return;
        // The velocity of A as seen from B, taken before the solver answers this contact, so it
        // still shows how hard the two met.
        Vec2 rv = fromB2(fa->GetBody()->GetLinearVelocity()) - fromB2(fb->GetBody()->GetLinearVelocity());
        hits.push_back({ca->gameObject().id(), cb->gameObject().id(), rv});
    }
};

PhysicsWorld::PhysicsWorld()
    : world_(std::make_unique<b2World>(b2Vec2(0.0f, -9.81f))), listener_(std::make_unique<Listener>()) {
    // Box2D keeps these as plain pointers and does not own them; listener_ must outlive the
    // world's use of it.
    world_->SetContactListener(listener_.get());
    world_->SetContactFilter(listener_.get());
}

PhysicsWorld::~PhysicsWorld() = default;

Vec2 PhysicsWorld::gravity() const { return fromB2(world_->GetGravity()); }
void PhysicsWorld::setGravity(Vec2 g) { world_->SetGravity(toB2(g)); }

void PhysicsWorld::forget(Collider& c) {
    // Destroying the collider's own body takes its fixtures along. On a shared Rigidbody body they
    // must go one by one, so that the other colliders keep theirs. If the Rigidbody was forgotten
    // first, its body is null and nothing is left to destroy.
    if (c.body_) {
        world_->DestroyBody(c.body_);
        c.body_ = nullptr;
    } else if (auto* rb = c.gameObject().get<Rigidbody>(); rb && rb->body_) {
        for (b2Fixture* f : c.fixtures_) rb->body_->DestroyFixture(f);
    }
    c.fixtures_.clear();
}

void PhysicsWorld::forget(Rigidbody& rb) {
    if (!rb.body_) return;
    // Destroying the body frees every fixture on it, so the colliders must drop their pointers. An
    // empty list also makes the next sync() build new shapes.
    for (auto& comp : rb.gameObject().components())
        if (auto* c = dynamic_cast<Collider*>(comp.get())) c->fixtures_.clear();
    world_->DestroyBody(rb.body_);
    rb.body_ = nullptr;
}

void PhysicsWorld::sync(const std::vector<Scene*>& scenes) {
    for (Scene* scene : scenes) {
        for (auto& object : scene->objects()) {
            // Bodies are made here and not when a component is added, so a new component enters
            // the physics world at the next step.
            if (object->destroyed() || object->isUI()) continue;
            auto* rb = object->get<Rigidbody>();
            std::vector<Collider*>& colliders = colliders_;  // reused: a step allocates nothing
            colliders.clear();
            for (auto& comp : object->components())
                if (auto* c = dynamic_cast<Collider*>(comp.get())) colliders.push_back(c);
            if (!rb && colliders.empty()) continue;

            bool live = object->activeInHierarchy();
            Affine m = object->worldMatrix();
            Vec2 pos{m.tx, m.ty};
            float angle = m.rotationDegrees() * kDegToRad;
            Vec2 scale = m.scale();

            b2Body* body = nullptr;
            if (rb) {
                if (!rb->body_) {
                    b2BodyDef def;
                    def.type = rb->type == BodyType::Dynamic     ? b2_dynamicBody
                               : rb->type == BodyType::Kinematic ? b2_kinematicBody
                                                                 : b2_staticBody;
                    def.position = toB2(pos);
                    def.angle = angle;
                    def.gravityScale = rb->gravityScale;
                    def.fixedRotation = rb->fixedRotation;
                    def.linearDamping = rb->linearDamping;
                    // The body carries its object's id, by which step() finds the object again.
                    // The static bodies made for lone colliders carry none, and step() passes over
                    // them.
                    def.userData.pointer = static_cast<uintptr_t>(object->id());
                    rb->body_ = world_->CreateBody(&def);
                    // Velocities need no mass and can be set before there are fixtures; the
                    // pending impulse has to wait until after them.
                    if (rb->hasPendingVelocity_) rb->body_->SetLinearVelocity(toB2(rb->pendingVelocity_));
                    if (rb->hasPendingAngular_) rb->body_->SetAngularVelocity(rb->pendingAngular_ * kDegToRad);
                    rb->hasPendingVelocity_ = rb->hasPendingAngular_ = false;
                }
                body = rb->body_;
                // Copied at every step, so writing the field directly works too. The type, damping
                // and fixedRotation are read in this function only when the body is made.
                body->SetGravityScale(rb->gravityScale);
            }
            // A body follows its object wherever the object was put since the last step.
            auto follow = [&](b2Body* b) {
                b2Vec2 bp = b->GetPosition();
                // Angles are compared a whole turn apart or not at all: a matrix reads them back
                // within half a turn, while a rolling body counts on.
                float turn = std::remainder(b->GetAngle() - angle, 2.0f * 3.14159265f);
                // The small tolerances ignore the rounding between write-back and re-read, so an
                // object nobody moved leaves the simulation's pose alone. With the body at 370
                // degrees and the object at 15, turn is -5 and the body goes to 375, keeping its
                // full turns.
                if (std::fabs(bp.x - pos.x) > 1e-5f || std::fabs(bp.y - pos.y) > 1e-5f || std::fabs(turn) > 1e-4f)
                    b->SetTransform(toB2(pos), b->GetAngle() - turn);
                // Called only on a change, since enabling or disabling a body rebuilds its entries
                // in the broad phase and drops its contacts.
                if (b->IsEnabled() != (live && (!rb || rb->enabled))) b->SetEnabled(live && (!rb || rb->enabled));
            };
            if (body) follow(body);

            for (Collider* c : colliders) {
                bool enabled = c->enabled && live;
                b2Body* target = body;
                if (!target) {
                    // A collider without a Rigidbody gets a static body, kept from step to step
                    // and moved along by follow().
                    if (!c->body_) {
                        b2BodyDef def;
                        def.type = b2_staticBody;
                        def.position = toB2(pos);
                        def.angle = angle;
                        c->body_ = world_->CreateBody(&def);
                    }
                    target = c->body_;
                    follow(target);
                }
                // A turning object's scale wobbles in the last digits: only a real change rebuilds.
                bool rebuild = c->fixtures_.empty() || std::fabs(c->builtScale_.x - scale.x) > 1e-4f ||
                               std::fabs(c->builtScale_.y - scale.y) > 1e-4f;
                if (!rebuild) {
                    // All fixtures of a collider are built from one definition, so the first
                    // speaks for the rest. The list cannot be empty here, as an empty one has
                    // already asked for a rebuild.
                    bool sensor = c->fixtures_.front()->IsSensor();
                    if (sensor != c->isTrigger) rebuild = true;
                }
                if (rebuild) {
                    // Old fixtures go first, or the collider would end up with both sets. Size,
                    // offset and material are read at this point, when shapes are built.
                    for (b2Fixture* f : c->fixtures_) target->DestroyFixture(f);
                    c->fixtures_.clear();
                    b2FixtureDef fd;
                    fd.isSensor = c->isTrigger;
                    fd.friction = c->friction;
                    fd.restitution = c->bounciness;
                    fd.density = c->density;
                    fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
                    // Absolute values keep the sizes positive should an object be mirrored by a
                    // negative scale; the offset is not mirrored.
                    float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
                    Vec2 off{c->offset.x * sx, c->offset.y * sy};
                    auto addCircle = [&](Vec2 center, float r) {
                        b2CircleShape shape;
                        shape.m_p = toB2(center);
                        // The lower limit keeps an object scaled down to nothing from producing a
                        // shape without area.
                        shape.m_radius = std::max(0.005f, r);
                        // CreateFixture() clones the shape, so pointing fd at a local is enough.
                        // The rest of fd is shared by all the collider's fixtures.
                        fd.shape = &shape;
                        c->fixtures_.push_back(target->CreateFixture(&fd));
                    };
                    auto addBox = [&](Vec2 center, Vec2 half) {
                        b2PolygonShape shape;
                        shape.SetAsBox(std::max(0.005f, half.x), std::max(0.005f, half.y), toB2(center), 0);
                        fd.shape = &shape;
                        c->fixtures_.push_back(target->CreateFixture(&fd));
                    };
                    switch (c->shape) {
                        case ColliderShape::Box: addBox(off, {c->size.x * sx / 2, c->size.y * sy / 2}); break;
                        case ColliderShape::Circle: addCircle(off, c->radius * std::max(sx, sy)); break;
                        case ColliderShape::Capsule: {
                            // Box2D has no capsule, so it is put together from two circles and a
                            // box. Size (1, 3) at scale 1 gives r 0.5 and half 1: circles at y -1
                            // and 1, and a box 1 wide and 2 high between them. If the height does
                            // not exceed the width, half is 0 and the circles coincide without a
                            // box.
                            float r = c->size.x * sx / 2;
                            float half = std::max(0.0f, c->size.y * sy / 2 - r);
                            addCircle({off.x, off.y - half}, r);
                            addCircle({off.x, off.y + half}, r);
                            if (half > 0) addBox(off, {r, half});
                            break;
                        }
                    }
                    c->builtScale_ = scale;
                }
                // A switched-off contact area keeps its shapes but touches nothing.
                for (b2Fixture* f : c->fixtures_) {
                    // With the mask at 0 the default filter refuses every partner. New fixtures
                    // start with a full mask, so this loop must follow the rebuild. Setting the
                    // filter makes Box2D check existing contacts again, hence the comparison
                    // first.
                    b2Filter filter = f->GetFilterData();
                    uint16 mask = enabled ? 0xFFFF : 0;
                    if (filter.maskBits != mask) {
                        filter.maskBits = mask;
                        f->SetFilterData(filter);
                    }
                }
                c->builtEnabled_ = enabled;
            }
            // An impulse given before the body existed is applied once its shapes give it its mass.
            if (rb && rb->body_ && rb->pendingImpulse_ != Vec2{}) {
                rb->body_->ApplyLinearImpulseToCenter(toB2(rb->pendingImpulse_), true);
                rb->pendingImpulse_ = {};
            }
        }
    }
}

void PhysicsWorld::step(const std::vector<Scene*>& scenes, float dt) {
    sync(scenes);
    listener_->hits.clear();
    // The 8 and 3 are Box2D's velocity and position iterations: more make stacks firmer but cost
    // time.
    world_->Step(dt, 8, 3);
    // Moving bodies carry their objects.
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() == b2_staticBody || !b->IsEnabled()) continue;
        GameObject* object = findObject(scenes, static_cast<ObjectId>(b->GetUserData().pointer));
        if (!object || object->destroyed()) continue;
        Vec2 p = fromB2(b->GetPosition());
        // Box2D knows no depth, so the object's own z is passed back in unchanged.
        object->setWorldPosition({p.x, p.y, object->worldPosition().z});
        if (auto* rb = object->get<Rigidbody>(); rb && !rb->fixedRotation) {
            float parentAngle = object->parent() ? object->parent()->worldMatrix().rotationDegrees() : 0.0f;
            // The body's angle is in world terms and the transform's is local: a body at 90
            // degrees under a parent at 30 gives 60.
            object->transform.rotation.z = b->GetAngle() / kDegToRad - parentAngle;
        }
    }
    // Handlers run only from here on, after the write-back loop, so they see objects where the
    // step left them. Overlap events come before the solid hits of the same step.
    findOverlaps(scenes);
    deliverContacts(scenes);
}

void PhysicsWorld::findOverlaps(const std::vector<Scene*>& scenes) {
    // Box2D reports solid contacts only where a moving body takes part; everything else that
    // touches - triggers, solid areas moved by their transforms (a dragged soap on the pet), and
    // areas without bodies meeting each other - is found here by testing the shapes against each
    // other after the step.
    std::vector<AreaEntry>& all = areas_;
    all.clear();
    for (Scene* s : scenes)
        for (auto& o : s->objects()) {
            // An object that was switched off is left out of the list, so its pairs from the last
            // step turn into exits below.
            if (o->destroyed() || !o->activeInHierarchy()) continue;
            auto* rb = o->get<Rigidbody>();
            for (auto& comp : o->components())
                // A switched-off Rigidbody takes its colliders out of the world with its body.
                if (auto* c = dynamic_cast<Collider*>(comp.get());
                    c && c->enabled && !c->fixtures_.empty() && c->fixtures_.front()->GetBody()->IsEnabled())
                    all.push_back({c, rb && rb->enabled && rb->type == BodyType::Dynamic});
        }
    // Pairs found (a < b) and whether the contact is a trigger's, in the order they were found.
    std::vector<TouchingPair>& now = nextTouching_;
    now.clear();
    // Each pair is tested once, from its first entry; the candidates come from Box2D's broad phase
    // (the dynamic tree of every shape's box), so the search grows as N log N, not N squared.
    ++searchStamp_;
    for (size_t i = 0; i < all.size(); ++i) {
        // The stamp marks colliders that belong to this search. Those left out keep an older stamp
        // and are ignored by the query, with no marks to reset.
        all[i].c->searchStamp_ = searchStamp_;
        all[i].c->searchIndex_ = i;
        // No entry has this index, so the collider starts as seen by nobody.
        all[i].c->searchSeenBy_ = SIZE_MAX;
    }
    auto test = [&](size_t i, size_t j) {
        Collider* a = all[i].c;
        Collider* b = all[j].c;
        if (&a->gameObject() == &b->gameObject()) return;
        bool trigger = a->isTrigger || b->isTrigger;
        if (!trigger && (all[i].dynamic || all[j].dynamic)) return;  // Box2D's own contact
        bool overlap = false;
        for (b2Fixture* fa : a->fixtures_) {
            for (b2Fixture* fb : b->fixtures_) {
                // The cheap box test spares most exact shape tests. A fixture has boxes only while
                // its body is enabled, which the list above ensures; circles and polygons have a
                // single child shape, hence index 0.
                if (!b2TestOverlap(fa->GetAABB(0), fb->GetAABB(0))) continue;
                if (b2TestOverlap(fa->GetShape(), 0, fb->GetShape(), 0, fa->GetBody()->GetTransform(),
                                  fb->GetBody()->GetTransform())) {
                    overlap = true;
                    break;
                }
            }
            if (overlap) break;
        }
        // The family check walks up the parents, so it is left until a pair really overlaps.
        if (overlap && !sameFamily(a->gameObject(), b->gameObject())) {
            ObjectId x = a->gameObject().id(), y = b->gameObject().id();
            // The smaller id goes first, so objects 7 and 3 give the pair (3, 7) whichever was met
            // first, and steps can be compared.
            now.push_back({{std::min(x, y), std::max(x, y)}, trigger});
        }
    };
    // The later entries whose boxes touch the entry's, each once.
    struct Query final : b2QueryCallback {
        uint32_t stamp = 0;
        size_t self = 0;
        std::vector<size_t>* found = nullptr;
        bool ReportFixture(b2Fixture* f) override {
            Collider* c = colliderOf(f);
            // Entries 2 and 5 are paired while self is 2; when self is 5, index 2 is not greater
            // and is dropped. The seen mark stops a capsule's several fixtures from reporting it
            // again.
            if (c && c->searchStamp_ == stamp && c->searchIndex_ > self && c->searchSeenBy_ != self) {
                c->searchSeenBy_ = self;
                found->push_back(c->searchIndex_);
            }
            // Returning false would end the query at the first fixture.
            return true;
        }
    };
    std::vector<size_t>& candidates = candidates_;
    Query query;
    query.stamp = searchStamp_;
    query.found = &candidates;
    for (size_t i = 0; i < all.size(); ++i) {
        candidates.clear();
        query.self = i;
        for (b2Fixture* fa : all[i].c->fixtures_) world_->QueryAABB(&query, fa->GetAABB(0));
        std::sort(candidates.begin(), candidates.end());  // in the order of the entries, as pairs always were
        for (size_t j : candidates) test(i, j);
    }
    // One entry a pair, the last one found (two colliders of the same two objects), in pair order.
    std::stable_sort(now.begin(), now.end(), [](const TouchingPair& x, const TouchingPair& y) { return x.first < y.first; });
    size_t kept = 0;
    for (size_t k = 0; k < now.size(); ++k) {
        // Skips an entry when the next has the same pair, so the last of a run stays. kept never
        // passes k, so only entries already read are overwritten.
        if (k + 1 < now.size() && now[k + 1].first == now[k].first) continue;
        now[kept++] = now[k];
    }
    now.resize(kept);
    auto touchingBefore = [&](const std::pair<ObjectId, ObjectId>& p, const std::vector<TouchingPair>& list) {
        // The binary search needs a list sorted by pair. Both are: now was sorted above, and
        // touching_ is the list of an earlier step.
        auto it = std::lower_bound(list.begin(), list.end(), p,
                                   [](const TouchingPair& x, const std::pair<ObjectId, ObjectId>& y) { return x.first < y; });
        return it != list.end() && it->first == p;
    };
    // Enter and stay, then exit; objects are looked up again by id, as a handler may remove one.
    enum Kind { Enter, Stay, Exit };
    auto tell = [&](ObjectId self, ObjectId other, Kind kind, bool trigger) {
        GameObject* so = findObject(scenes, self);
        GameObject* oo = findObject(scenes, other);
        // If either object can no longer be found, the event is dropped, exits included.
        if (!so || !oo) return;
        Contact contact{oo, trigger, {}};
        // Goes by index and asks for the size each time, because a handler may add a component and
        // move the vector's storage.
        for (size_t k = 0; k < so->components().size(); ++k) {
            Component* comp = so->components()[k].get();
            if (!comp->enabled || !comp->started()) continue;
            if (trigger) {
                if (kind == Enter) comp->onTriggerEnter(contact);
                else if (kind == Stay) comp->onTriggerStay(contact);
                else comp->onTriggerExit(contact);
            } else {
                if (kind == Enter) comp->onCollisionEnter(contact);
                else if (kind == Stay) comp->onCollisionStay(contact);
                else comp->onCollisionExit(contact);
            }
            if (so->destroyed()) return;
        }
    };
    for (auto& [p, trigger] : now) {
        // A pair gets Enter in the first step it is found, Stay in each later one, and Exit in the
        // first step it is missing.
        Kind kind = touchingBefore(p, touching_) ? Stay : Enter;
        tell(p.first, p.second, kind, trigger);
        tell(p.second, p.first, kind, trigger);
    }
    for (auto& [p, trigger] : touching_)
        if (!touchingBefore(p, now)) {
            // The trigger flag is the one stored with the pair in the last step, as the pair is no
            // longer in the new list.
            tell(p.first, p.second, Exit, trigger);
            tell(p.second, p.first, Exit, trigger);
        }
    // The new pairs become the ones to compare with next time, and the old vector's storage is
    // reused.
    touching_.swap(now);
}

void PhysicsWorld::deliverContacts(const std::vector<Scene*>& scenes) {
    // Taken out of the listener first, so the loop works on a list that nothing else touches while
    // handlers run.
    auto hits = std::move(listener_->hits);
    listener_->hits.clear();
    for (auto& h : hits) {
        for (int side = 0; side < 2; ++side) {
            // Looked up again by id: an earlier handler of this delivery may have removed one.
            GameObject* so = findObject(scenes, side == 0 ? h.a : h.b);
            GameObject* oo = findObject(scenes, side == 0 ? h.b : h.a);
            if (!so || !oo) continue;
            // Each side gets its own velocity minus the other's. If a moves at (2, 0) and b rests,
            // a is told (2, 0) and b (-2, 0).
            Contact contact{oo, false, side == 0 ? h.relativeVelocity : h.relativeVelocity * -1.0f};
            for (size_t k = 0; k < so->components().size(); ++k) {
                Component* comp = so->components()[k].get();
                if (comp->enabled && comp->started()) comp->onCollisionEnter(contact);
                if (so->destroyed()) break;
            }
        }
    }
}

Collider* PhysicsWorld::overlapPoint(const std::vector<Scene*>& scenes, Vec2 world) const {
    // Returns the first match in scene and object order, not the nearest or topmost. The test
    // reads transforms, not bodies, so it also finds colliders that no step has seen yet.
    for (Scene* s : scenes)
        for (auto& o : s->objects()) {
            if (o->destroyed() || !o->activeInHierarchy()) continue;
            for (auto& comp : o->components())
                if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->enabled && c->overlapPoint(world))
                    return c;
        }
    return nullptr;
}

}  // namespace pimbo::engine
