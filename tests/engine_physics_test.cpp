// Physics: trigger and solid contacts with the other object's name and tag, which pairs meet
// (bodies, areas without bodies, children), gravity scale and impulses, the point test, bodies
// following their objects, and time scale 0 stopping it all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

using namespace engine;

// One contact as one of the two objects saw it. Names and tags are copied into strings, so a
// record can still be compared after a handler has destroyed the object it names.
struct Event {
    std::string self, kind, other, otherTag;
    Vec2 relativeVelocity;
};
using Events = std::vector<Event>;

// Writes every contact its object gets into a shared list.
class contactlog : public Component {
public:
    // The list is borrowed, not owned. Several loggers in a test push into the same one, so
    // records of different objects are mixed in arrival order and `of` is needed to pick out one
    // object's share.
    explicit contactlog(Events* e) : events(e) {}
    Events* events;
    // Besides recording, it checks that the contact's trigger flag agrees with the callback it
    // came through: `rfind("trigger", 0) == 0` is a prefix test, true for "triggerEnter" and false
    // for "collisionEnter". Stays and collision exits are not overridden here, so event counts in
    // the tests leave them out.
    void add(const char* kind, const Contact& c) {
        events->push_back({gameObject().name(), kind, c.other->name(), c.other->tag, c.relativeVelocity});
        EXPECT_EQ(c.trigger, std::string(kind).rfind("trigger", 0) == 0) << kind;
    }
    void onTriggerEnter(const Contact& c) override { add("triggerEnter", c); }
    void onTriggerExit(const Contact& c) override { add("triggerExit", c); }
    void onCollisionEnter(const Contact& c) override { add("collisionEnter", c); }
};

// Makes a root object with a Rigidbody and a collider. Without a log the object still takes part
// in physics but leaves no records. The reference goes back to the authoring lambda, which keeps
// its address for use after the load.
GameObject& body(Scene& s, const std::string& name, const std::string& tag, Vec2 at, Collider shape,
                 BodyType type = BodyType::Dynamic, Events* log = nullptr) {
    GameObject& o = s.create(name);
    o.tag = tag;
    o.transform.position = {at.x, at.y, 0};
    o.add<Rigidbody>(type);
    o.add<Collider>(shape);
    if (log) o.add<contactlog>(log);
    return o;
}

// Like `body` but without a Rigidbody, which is the difference many tests here turn on. With a
// parent, `at` is relative to that parent, since it is written to the object's own transform.
GameObject& area(Scene& s, const std::string& name, const std::string& tag, Vec2 at, Collider shape,
                 Events* log = nullptr, GameObject* parent = nullptr) {
    GameObject& o = s.create(name, parent);
    o.tag = tag;
    o.transform.position = {at.x, at.y, 0};
    o.add<Collider>(shape);
    if (log) o.add<contactlog>(log);
    return o;
}

// Keeps the order of arrival, so index 0 of the result is the object's first contact and index 1
// its second. The tests rely on that to tell enter from exit.
Events of(const Events& all, const std::string& self) {
    Events out;
    for (const Event& e : all)
        if (e.self == self) out.push_back(e);
    return out;
}

// Two drops side by side, 4 units apart so they cannot mix: one onto a trigger pad, one onto a
// solid floor. Both sides of both pairs log into the same list.
TEST(Physics, TriggerAndSolidContactsCarryTheOtherObjectsNameAndTag) {
    testing::TestGame t;
    Events events;
    GameObject *ball = nullptr, *rock = nullptr;
    t.load("s", [&](Scene& s) {
        ball = &body(s, "ball", "food", {-2, 1}, Collider::circle(0.25f), BodyType::Dynamic, &events);
        area(s, "pad", "plate", {-2, 0}, Collider::box({1, 0.2f}, true), &events);
        rock = &body(s, "rock", "stone", {2, 1}, Collider::circle(0.25f), BodyType::Dynamic, &events);
        area(s, "floor", "ground", {2, 0}, Collider::box({2, 0.2f}), &events);
    });
    // 90 steps of 1/60 s are 1.5 s, while the 0.65 units from the ball's underside at 0.75 to the
    // pad's top at 0.1 take under 0.4 s. That leaves time to pass through the pad and for the rock
    // to settle.
    t.frames(90);

    Events b = of(events, "ball"), p = of(events, "pad"), r = of(events, "rock"), f = of(events, "floor");
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].kind, "triggerEnter");
    EXPECT_EQ(b[0].other, "pad");
    EXPECT_EQ(b[0].otherTag, "plate");
    EXPECT_EQ(b[1].kind, "triggerExit");  // it fell through
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].kind, "triggerEnter");
    EXPECT_EQ(p[0].other, "ball");
    EXPECT_EQ(p[0].otherTag, "food");
    EXPECT_LT(ball->worldPosition().y, -1.0f);

    // Exactly one record: a rock that bounced clear and landed again would add a second
    // collisionEnter.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, "collisionEnter");
    EXPECT_EQ(r[0].other, "floor");
    EXPECT_EQ(r[0].otherTag, "ground");
    // It hit the floor after falling about 0.65 units: sqrt(2 g h) is about 3.6 units a second.
    EXPECT_NEAR(r[0].relativeVelocity.y, -3.6f, 0.4f);
    EXPECT_NEAR(r[0].relativeVelocity.x, 0.0f, 1e-3);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].other, "rock");
    EXPECT_EQ(f[0].otherTag, "stone");
    // The velocity is relative to the receiver, so the two sides get opposite signs: about -3.6
    // for the rock and +3.6 for the floor.
    EXPECT_FLOAT_EQ(f[0].relativeVelocity.y, -r[0].relativeVelocity.y);
    // Half the floor's height plus the radius: 0.1 + 0.25 = 0.35.
    EXPECT_NEAR(rock->worldPosition().y, 0.35f, 0.02f) << "resting on the floor";
}

TEST(Physics, BodyRollingAlongTheFloorTouchesItOnce) {
    testing::TestGame t;
    Events events;
    Rigidbody* rb = nullptr;
    t.load("s", [&](Scene& s) {
        // Starts 0.01 above the resting height of 0.35, so it lands almost at once and then rolls.
        // At 2 units a second or less for 2 s it gets from x = -2 to at most about 2, well within
        // a floor that ends at 4.
        rb = body(s, "ball", "", {-2, 0.36f}, Collider::circle(0.25f), BodyType::Dynamic, &events).get<Rigidbody>();
        rb->setVelocity({2, 0});
        area(s, "floor", "", {0, 0}, Collider::box({8, 0.2f}));
    });
    t.frames(120);
    // Rolling to the right turns clockwise, which makes the angle negative, hence `fabs`. Passing
    // 180 also needs an angle that adds up instead of wrapping at half a turn.
    EXPECT_GT(std::fabs(rb->gameObject().transform.rotation.z), 180.0f) << "it rolled more than half a turn";
    EXPECT_EQ(of(events, "ball").size(), 1u);
}

// Covers two ways of taking an area out: disabling just the collider of a solid floor, and
// deactivating the whole object of a trigger pad. Both are done while authoring, before the first
// step.
TEST(Physics, SwitchedOffOrHiddenAreasTouchNothing) {
    testing::TestGame t;
    Events events;
    Collider* floor = nullptr;
    GameObject* pad = nullptr;
    t.load("s", [&](Scene& s) {
        body(s, "a", "", {-2, 1}, Collider::circle(0.25f), BodyType::Dynamic, &events);
        floor = area(s, "floor", "", {-2, 0}, Collider::box({2, 0.2f}), &events).get<Collider>();
        floor->enabled = false;
        body(s, "b", "", {2, 1}, Collider::circle(0.25f), BodyType::Dynamic, &events);
        pad = &area(s, "pad", "", {2, 0}, Collider::box({2, 0.2f}, true), &events);
        pad->setActive(false);
    });
    t.frames(90);
    // All four objects share this list, so it being empty speaks for the balls as well as for the
    // areas. The heights below then show that both balls really passed the places where the areas
    // are.
    EXPECT_TRUE(events.empty());
    EXPECT_LT(t.engine().find("a")->worldPosition().y, -1.0f);
    EXPECT_LT(t.engine().find("b")->worldPosition().y, -1.0f);
}

TEST(Physics, HandlerThatRemovesTheOtherObjectIsSafe) {
    // A pad that eats what lands on it, as food does on a plate.
    class eater : public Component {
    public:
        int eaten = 0;
        // Destroys the other object in the middle of contact delivery, while the world is still
        // reporting the pair. `c.other` must not be used after the destroy, so the count comes
        // first.
        void onTriggerEnter(const Contact& c) override {
            ++eaten;
            scene().destroyNow(*c.other);
        }
    };
    testing::TestGame t;
    Events events;
    eater* e = nullptr;
    t.load("s", [&](Scene& s) {
        // Staggered heights make the balls land in different steps: they have 0.7, 1.0 and 1.3
        // units to fall to the plate's top at 0.1. The plate spans x from -2 to 2 and so catches
        // the balls at -1, 0 and 1.
        for (int i = 0; i < 3; ++i)
            body(s, "food" + std::to_string(i), "", {-1.0f + i, 1.0f + 0.3f * i}, Collider::circle(0.2f),
                 BodyType::Dynamic, &events);
        e = &area(s, "plate", "", {0, 0}, Collider::box({4, 0.2f}, true)).add<eater>();
    });
    t.frames(90);
    // One enter per ball: a destroyed ball must not be reported a second time.
    EXPECT_EQ(e->eaten, 3);
    EXPECT_EQ(t.engine().find("food0"), nullptr);
    EXPECT_EQ(t.engine().find("food2"), nullptr);
}

TEST(Physics, GravityScaleZeroFloatsAndTwoFallsTwiceAsFar) {
    testing::TestGame t;
    GameObject* ball[3] = {};
    t.load("s", [&](Scene& s) {
        // The index doubles as the gravity scale, 0, 1 and 2. Balls stand 3 units apart so that
        // they cannot touch and disturb each other's fall.
        for (int i = 0; i < 3; ++i) {
            ball[i] = &body(s, "ball" + std::to_string(i), "", {3.0f * i, 0}, Collider::circle(0.25f));
            ball[i]->get<Rigidbody>()->gravityScale = static_cast<float>(i);
        }
    });
    // One step has run. Steps of 1/60 s, velocity first: after n steps a body has fallen
    // g dt^2 n (n + 1) / 2; from step 1 to step 11 that is g dt^2 (66 - 1).
    float y[3];
    // Heights are taken after the load's own step, so the drop below covers exactly the next ten.
    for (int i = 0; i < 3; ++i) y[i] = ball[i]->worldPosition().y;
    t.frames(10);
    const float drop1 = y[1] - ball[1]->worldPosition().y;
    // Compared exactly: with no gravity and no velocity nothing may move the ball, not even by a
    // rounding error.
    EXPECT_EQ(ball[0]->worldPosition().y, 0.0f);
    // 9.81 / 3600 * 65 is about 0.177 units.
    EXPECT_NEAR(drop1, 9.81f / 3600 * 65, 2e-3f);
    EXPECT_NEAR(y[2] - ball[2]->worldPosition().y, 2 * drop1, 1e-4f);
    // Switched on, the floating one starts to fall.
    ball[0]->get<Rigidbody>()->setGravityScale(1);
    // Starting from rest, ten steps give 9.81 / 3600 * 55, about 0.15 units, comfortably past the
    // 0.05 asked for.
    t.frames(10);
    EXPECT_LT(ball[0]->worldPosition().y, -0.05f);
}

TEST(Physics, GravitySwitchedOnAfterALongRestWakesTheBody) {
    testing::TestGame t;
    Rigidbody* rb = nullptr;
    t.load("s", [&](Scene& s) {
        rb = body(s, "ball", "", {0, 0}, Collider::circle(0.25f)).get<Rigidbody>();
        rb->gravityScale = 0;
    });
    // A full second without motion gives the body time to go to rest before gravity returns.
    t.frames(60);
    // Goes through the setter, not the plain field. In these tests the field is written while
    // authoring and the setter is used once the body is in the world.
    rb->setGravityScale(1);
    t.frames(10);
    EXPECT_LT(rb->gameObject().worldPosition().y, -0.05f);
}

TEST(Physics, SwitchingOffTheFloorUnderARestingBodyLetsItFall) {
    testing::TestGame t;
    Collider* floor = nullptr;
    Rigidbody* rb = nullptr;
    t.load("s", [&](Scene& s) {
        rb = body(s, "ball", "", {0, 0.5f}, Collider::circle(0.25f)).get<Rigidbody>();
        floor = area(s, "floor", "", {0, 0}, Collider::box({2, 0.2f})).get<Collider>();
    });
    t.frames(120);  // landed and asleep
    const float rest = rb->gameObject().worldPosition().y;
    // Floor half height 0.1 plus radius 0.25. Checking it first makes sure the ball really lay on
    // the floor before the floor is switched off.
    EXPECT_NEAR(rest, 0.35f, 0.02f);
    // A plain field write with no call to the world, and nothing touches the ball itself. The
    // coming steps have to notice the change and let a sleeping body fall.
    floor->enabled = false;
    // Twenty steps of free fall are about 0.57 units, so the 0.1 asked for leaves room for a slow
    // start.
    t.frames(20);
    EXPECT_LT(rb->gameObject().worldPosition().y, rest - 0.1f);
}

// An impulse J on a mass m changes the velocity by J / m: a circle of radius 0.5 and density 1
// weighs pi / 4.
void expectImpulseTakesEffect(bool beforeFirstStep) {
    testing::TestGame t;
    Rigidbody* rb = nullptr;
    // Area pi * 0.5 * 0.5 with density 1, about 0.785. The impulse (2 * mass, -mass) must then
    // give a velocity of exactly (2, -1), whatever the mass.
    const float mass = 3.14159265f * 0.25f;
    t.load("s", [&](Scene& s) {
        GameObject& o = body(s, "ball", "", {0, 0}, Collider::circle(0.5f));
        rb = o.get<Rigidbody>();
        rb->gravityScale = 0;
        // Applied while the scene is still being authored. The load runs the first step itself, so
        // in this case the velocity can be checked without another frame.
        if (beforeFirstStep) rb->addImpulse({2 * mass, -mass});
    });
    if (!beforeFirstStep) {
        rb->addImpulse({2 * mass, -mass});
        t.frames(1);
    }
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-3);
    EXPECT_NEAR(rb->velocity().y, -1.0f, 1e-3);
    // Read after the impulse has taken effect, so the 60 steps that follow cover 2 units a second
    // for one second, in both variants.
    const float x = rb->gameObject().worldPosition().x;
    t.frames(60);
    EXPECT_NEAR(rb->gameObject().worldPosition().x - x, 2.0f, 1e-2);
}

TEST(Physics, ImpulseChangesTheVelocityByImpulseOverMass) { expectImpulseTakesEffect(false); }

// Given in the authoring, before the body exists (as a thrown template is), it must not be lost.
TEST(Physics, ImpulseGivenBeforeTheFirstStepIsNotLost) { expectImpulseTakesEffect(true); }

TEST(Physics, VelocitySetBeforeTheFirstStepIsKept) {
    testing::TestGame t;
    Rigidbody* rb = nullptr;
    t.load("s", [&](Scene& s) {
        rb = body(s, "ball", "", {0, 0}, Collider::circle(0.5f)).get<Rigidbody>();
        rb->gravityScale = 0;
        rb->setVelocity({0, 3});
        rb->setAngularVelocity(90);
    });
    t.frames(60);
    // The load's step counts too: 61 steps at 3 units a second are 3 + 3 / 60 = 3.05.
    EXPECT_NEAR(rb->gameObject().worldPosition().y, 3.0f + 3.0f / 60, 0.06f);
    EXPECT_NEAR(rb->angularVelocity(), 90.0f, 1e-2);
}

// One row of the point test table. `name` becomes part of the test's name, so it must be unique
// and made of letters and digits.
struct Probe {
    std::string name;
    Collider shape;
    Vec3 scale;
    float rotation;
    // Measured along the world's axes: it is not turned or scaled with the object.
    Vec2 point;  // relative to the object at (1, -2)
    bool inside;
};

// Takes the collider by value and changes that copy, so a shape fresh from a factory can get an
// offset inside the table below.
Collider withOffset(Collider c, Vec2 offset) {
    c.offset = offset;
    return c;
}

class PointTest : public ::testing::TestWithParam<Probe> {};

// Asks the same question in two ways, of the collider directly and of the world searching a list
// of scenes, so that the two cannot drift apart. The object stands at (1, -2) so that a test
// ignoring its position would fail.
TEST_P(PointTest, CollidersAndTheWorldAgree) {
    const Probe& p = GetParam();
    testing::TestGame t;
    Collider* c = nullptr;
    t.load("s", [&](Scene& s) {
        GameObject& o = s.create("thing");
        o.transform.position = {1, -2, 0};
        o.transform.scale = p.scale;
        o.transform.rotation.z = p.rotation;
        c = &o.add<Collider>(p.shape);
    });
    const Vec2 world{1 + p.point.x, -2 + p.point.y};
    EXPECT_EQ(c->overlapPoint(world), p.inside);
    std::vector<Scene*> scenes{&t.engine().persistentScene(), t.engine().activeScene()};
    // The world query returns the collider it found, not just yes or no, and null for a miss.
    EXPECT_EQ(t.engine().physics().overlapPoint(scenes, world), p.inside ? c : nullptr);
}

// Box and capsule sizes are full extents: `box({2, 1})` reaches 1 and 0.5 from its centre. Offsets
// scale too: offset 1 at scale 2 puts a unit box at x from 1 to 3, holding 2.9 but not 0. A circle
// takes the larger scale: radius 0.5 at {2, 1} becomes 1, and (0.72, 0.72) lies 1.02 away.
// `capsule({1, 3})` has radius 0.5 and cap centres at y = 1 and -1, so (0.4, 1.4), 0.57 from the
// upper one, is out while (0.3, 1.3), 0.42 away, is in.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PointTest,
    ::testing::Values(
        Probe{"boxInsideCorner", Collider::box({2, 1}), {1, 1, 1}, 0, {0.99f, 0.49f}, true},
        Probe{"boxPastRightEdge", Collider::box({2, 1}), {1, 1, 1}, 0, {1.01f, 0}, false},
        Probe{"boxPastTopEdge", Collider::box({2, 1}), {1, 1, 1}, 0, {0, 0.51f}, false},
        Probe{"boxTurnedStandsUp", Collider::box({2, 1}), {1, 1, 1}, 90, {0, 0.99f}, true},
        Probe{"boxTurnedIsNarrow", Collider::box({2, 1}), {1, 1, 1}, 90, {0.9f, 0}, false},
        Probe{"boxScaledIsWider", Collider::box({1, 1}), {2, 1, 1}, 0, {0.99f, 0}, true},
        Probe{"boxScaledKeepsItsHeight", Collider::box({1, 1}), {2, 1, 1}, 0, {0, 0.51f}, false},
        Probe{"boxOffsetScales", withOffset(Collider::box({1, 1}), {1, 0}), {2, 2, 1}, 0, {2.9f, 0}, true},
        Probe{"boxOffsetLeavesTheCentre", withOffset(Collider::box({1, 1}), {1, 0}), {2, 2, 1}, 0, {0, 0}, false},
        Probe{"circleInside", Collider::circle(0.5f), {1, 1, 1}, 0, {0.35f, 0.35f}, true},
        Probe{"circleOutsideDiagonal", Collider::circle(0.5f), {1, 1, 1}, 0, {0.36f, 0.36f}, false},
        Probe{"circleGrowsWithTheLargerScaleX", Collider::circle(0.5f), {2, 1, 1}, 0, {0.99f, 0}, true},
        Probe{"circleGrowsWithTheLargerScaleY", Collider::circle(0.5f), {2, 1, 1}, 0, {0, 0.99f}, true},
        Probe{"circleScaledStaysRound", Collider::circle(0.5f), {2, 1, 1}, 0, {0.72f, 0.72f}, false},
        Probe{"capsuleTopCap", Collider::capsule({1, 3}), {1, 1, 1}, 0, {0, 1.49f}, true},
        Probe{"capsuleAboveTop", Collider::capsule({1, 3}), {1, 1, 1}, 0, {0, 1.51f}, false},
        Probe{"capsuleSide", Collider::capsule({1, 3}), {1, 1, 1}, 0, {0.49f, 0}, true},
        Probe{"capsulePastSide", Collider::capsule({1, 3}), {1, 1, 1}, 0, {0.51f, 0}, false},
        Probe{"capsuleRoundedCornerOut", Collider::capsule({1, 3}), {1, 1, 1}, 0, {0.4f, 1.4f}, false},
        Probe{"capsuleRoundedCornerIn", Collider::capsule({1, 3}), {1, 1, 1}, 0, {0.3f, 1.3f}, true},
        Probe{"capsuleDoubled", Collider::capsule({1, 3}), {2, 2, 1}, 0, {0, 2.95f}, true},
        Probe{"capsuleLaidDown", Collider::capsule({1, 3}), {1, 1, 1}, 90, {1.45f, 0}, true}),
    [](const auto& i) { return i.param.name; });

// Scaled, the capsule is 2 wide and 3 high: radius 1, cap centres at y = 0.5 and -0.5. The point
// is 1.14 from the upper centre, so outside. Scaling the point back instead gives (0.45, 1.2),
// only 0.49 from the unscaled cap centre at y = 1 with radius 0.5, which would wrongly count as
// inside. That is why this point was picked.
TEST(Physics, PointTestOnUnevenlyScaledCapsuleMatchesTheBody) {
    testing::TestGame t;
    Collider* c = nullptr;
    t.load("s", [&](Scene& s) {
        GameObject& o = s.create("thing");
        o.transform.scale = {2, 1, 1};
        c = &o.add<Collider>(Collider::capsule({1, 3}));
    });
    EXPECT_FALSE(c->overlapPoint({0.9f, 1.2f}));
}

TEST(Physics, PointTestSkipsHiddenAndSwitchedOffAreasAndSeesAMoveAtOnce) {
    testing::TestGame t;
    Collider *low = nullptr, *high = nullptr;
    t.load("s", [&](Scene& s) {
        low = area(s, "low", "", {0, 0}, Collider::box({1, 1})).get<Collider>();
        high = area(s, "high", "", {0, 0}, Collider::circle(0.5f, true)).get<Collider>();
    });
    std::vector<Scene*> scenes{&t.engine().persistentScene(), t.engine().activeScene()};
    PhysicsWorld& w = t.engine().physics();
    // Both areas cover the origin, and which one is returned is left open, so the check asks for
    // some hit only.
    EXPECT_NE(w.overlapPoint(scenes, {0, 0}), nullptr);
    low->gameObject().setActive(false);
    // `high` is a trigger, so this also shows that the point test finds triggers as well as solid
    // areas.
    EXPECT_EQ(w.overlapPoint(scenes, {0, 0}), high);
    high->enabled = false;
    EXPECT_EQ(w.overlapPoint(scenes, {0, 0}), nullptr);
    high->enabled = true;
    high->gameObject().transform.position = {5, 5, 0};  // moved, no step since
    EXPECT_EQ(w.overlapPoint(scenes, {0, 0}), nullptr);
    // (5.2, 5.2) is 0.28 from the new centre, inside the radius of 0.5. No frame runs between the
    // changes in this test, so the query has to read the current transforms and switches.
    EXPECT_EQ(w.overlapPoint(scenes, {5.2f, 5.2f}), high);
}

TEST(Physics, DynamicBodyFollowsItsObjectWhenTheTransformMovesIt) {
    testing::TestGame t;
    Rigidbody* rb = nullptr;
    t.load("s", [&](Scene& s) {
        rb = body(s, "ball", "", {0, 0}, Collider::circle(0.25f)).get<Rigidbody>();
        rb->gravityScale = 0;
        rb->setVelocity({1, 0});
    });
    t.frames(10);
    // Writes the transform of an object whose body is simulated. The next step must start from
    // this place and still keep the velocity of 1, which adds 1 / 60 to x.
    rb->gameObject().transform.position = {3, 4, 0};
    t.frames(1);
    EXPECT_NEAR(rb->gameObject().worldPosition().x, 3 + 1 / 60.0f, 1e-4) << "not pulled back to its old place";
    EXPECT_NEAR(rb->gameObject().worldPosition().y, 4, 1e-4);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-4);
}

TEST(Physics, AreaMovedByItsParentsTransformMeetsWhatIsThere) {
    testing::TestGame t;
    Events events;
    GameObject* tray = nullptr;
    t.load("s", [&](Scene& s) {
        GameObject& ball = body(s, "ball", "food", {0, 0}, Collider::circle(0.25f), BodyType::Dynamic, &events);
        ball.get<Rigidbody>()->gravityScale = 0;
        tray = &s.create("tray");
        // The pad's own x is 1 under the tray, so it starts at -5 in the world, far from the ball
        // at the origin. At tray x = -1 it sits at 0, right on the ball.
        tray->transform.position = {-6, 0, 0};
        area(s, "pad", "plate", {1, 0}, Collider::box({1, 1}, true), &events, tray);
    });
    t.frames(10);
    EXPECT_TRUE(events.empty());
    tray->transform.position = {-1, 0, 0};  // the pad is now on the ball
    // One frame has to be enough to move the pad's shape and report the contact, although the
    // pad's own transform was never written, only its parent's.
    t.frames(1);
    ASSERT_EQ(of(events, "pad").size(), 1u);
    EXPECT_EQ(of(events, "pad")[0].kind, "triggerEnter");
    EXPECT_EQ(of(events, "pad")[0].other, "ball");
    tray->transform.position = {-6, 0, 0};
    t.frames(1);
    // The stay contacts are not logged by `contactlog`, so the second record must be the exit.
    ASSERT_EQ(of(events, "pad").size(), 2u);
    EXPECT_EQ(of(events, "pad")[1].kind, "triggerExit");
}

// ---- Who meets whom ----

// Every contact of every kind its object gets, as "kind other".
class pairlog : public Component {
public:
    // Unlike `contactlog` it records stays and collision exits too, and each object gets its own
    // list, so no filtering by receiver is needed.
    explicit pairlog(std::vector<std::string>* e) : events(e) {}
    std::vector<std::string>* events;
    // Gives entries such as "triggerEnter b", which the tests compare as whole strings or split at
    // the first space.
    void note(const char* kind, const Contact& c) { events->push_back(std::string(kind) + " " + c.other->name()); }
    void onTriggerEnter(const Contact& c) override { note("triggerEnter", c); }
    void onTriggerStay(const Contact& c) override { note("triggerStay", c); }
    void onTriggerExit(const Contact& c) override { note("triggerExit", c); }
    void onCollisionEnter(const Contact& c) override { note("collisionEnter", c); }
    void onCollisionStay(const Contact& c) override { note("collisionStay", c); }
    void onCollisionExit(const Contact& c) override { note("collisionExit", c); }
};

// Two objects "a" and "b" (each logging what it meets) that overlap unless said otherwise.
struct Pair {
    const char* name;
    // Builds the case into the scene; the first list belongs to "a", the second to "b".
    std::function<void(Scene&, std::vector<std::string>*, std::vector<std::string>*)> author;
    // Holds just the kind, such as "triggerEnter". The test appends the other object's name, so
    // one value serves both sides.
    const char* expected;  // the first contact each of the two gets, or "" for none
};

// Leaves the collider to the caller, which adds it to the returned object. `at` is relative to the
// parent if there is one.
GameObject& logged(Scene& s, const std::string& name, Vec2 at, std::vector<std::string>* log,
                   GameObject* parent = nullptr) {
    GameObject& o = s.create(name, parent);
    o.transform.position = {at.x, at.y, 0};
    o.add<pairlog>(log);
    return o;
}

// Gravity off keeps a dynamic body where the case put it, so that falling neither breaks nor
// creates an overlap during the few frames of the test.
Rigidbody& floating(GameObject& o, BodyType type = BodyType::Dynamic) {
    auto& rb = o.add<Rigidbody>(type);
    rb.gravityScale = 0;
    return rb;
}

using Logs = std::vector<std::string>*;

// The table covers bodies against areas, areas against areas, and relatives. A pair meets if it
// overlaps, is switched on, and neither object is an ancestor of the other; one trigger in the
// pair is enough to make it a trigger contact for both sides.
std::vector<Pair> pairs() {
    return {
        {"bodyAndTriggerArea",
         [](Scene& s, Logs la, Logs lb) {
             GameObject& a = logged(s, "a", {0, 0}, la);
             floating(a);
             a.add<Collider>(Collider::circle(0.5f));
             logged(s, "b", {0.5f, 0}, lb).add<Collider>(Collider::box({1, 1}, true));
         },
         "triggerEnter"},
        {"kinematicBodyAndSolidArea",
         [](Scene& s, Logs la, Logs lb) {
             GameObject& a = logged(s, "a", {0, 0}, la);
             floating(a, BodyType::Kinematic);
             a.add<Collider>(Collider::box({1, 1}));
             logged(s, "b", {0.5f, 0}, lb).add<Collider>(Collider::box({1, 1}));
         },
         "collisionEnter"},
        {"twoTriggerAreas",
         [](Scene& s, Logs la, Logs lb) {
             logged(s, "a", {0, 0}, la).add<Collider>(Collider::circle(0.5f, true));
             logged(s, "b", {0.5f, 0}, lb).add<Collider>(Collider::box({1, 1}, true));
         },
         "triggerEnter"},
        {"triggerAreaAndSolidArea",
         [](Scene& s, Logs la, Logs lb) {
             logged(s, "a", {0, 0}, la).add<Collider>(Collider::capsule({1, 2}, true));
             logged(s, "b", {0.5f, 0}, lb).add<Collider>(Collider::box({1, 1}));
         },
         "triggerEnter"},
        {"twoSolidAreas",
         [](Scene& s, Logs la, Logs lb) {
             logged(s, "a", {0, 0}, la).add<Collider>(Collider::box({1, 1}));
             logged(s, "b", {0.5f, 0.5f}, lb).add<Collider>(Collider::circle(0.5f));
         },
         "collisionEnter"},
        {"twoAreasApart",
         [](Scene& s, Logs la, Logs lb) {
             logged(s, "a", {0, 0}, la).add<Collider>(Collider::box({1, 1}, true));
             // Two boxes 1 wide with centres 1.1 apart leave a gap of 0.1.
             logged(s, "b", {1.1f, 0}, lb).add<Collider>(Collider::box({1, 1}, true));
         },
         ""},
        // A hand on a pet with a body, meeting an area (a remover) beside the pet.
        {"childOfABodyAndAnArea",
         [](Scene& s, Logs la, Logs lb) {
             GameObject& pet = s.create("pet");
             floating(pet);
             pet.add<Collider>(Collider::box({1, 1}));
             // The child covers x from 1.7 to 2.3 and the area from 1.95 to 2.45, while the pet's
             // own box ends at 0.5. So the contact can come from the child's collider alone and
             // must name "a", not "pet".
             logged(s, "a", {2, 0}, la, &pet).add<Collider>(Collider::circle(0.3f, true));
             logged(s, "b", {2.2f, 0}, lb).add<Collider>(Collider::box({0.5f, 0.5f}, true));
         },
         "triggerEnter"},
        {"childOfAPlainObjectAndAnArea",
         [](Scene& s, Logs la, Logs lb) {
             GameObject& strip = s.create("strip");
             // -3 plus the child's own 3 puts "a" at the world's origin. Ignoring the parent would
             // leave it at 3, clear of "b".
             strip.transform.position = {-3, 0, 0};
             logged(s, "a", {3, 0}, la, &strip).add<Collider>(Collider::box({1, 1}));
             logged(s, "b", {0.5f, 0}, lb).add<Collider>(Collider::box({1, 1}));
         },
         "collisionEnter"},
        {"twoChildrenOfOneObject",
         [](Scene& s, Logs la, Logs lb) {
             GameObject& strip = s.create("strip");
             // Siblings do meet: sharing a parent does not exclude a pair, being parent and child
             // does.
             logged(s, "a", {0, 0}, la, &strip).add<Collider>(Collider::box({1, 1}, true));
             logged(s, "b", {0.5f, 0}, lb, &strip).add<Collider>(Collider::box({1, 1}, true));
         },
         "triggerEnter"},
        // One object's parts never meet each other, bodies or not.
        {"parentWithABodyAndItsChild",
         [](Scene& s, Logs la, Logs lb) {
             GameObject& a = logged(s, "a", {0, 0}, la);
             floating(a);
             a.add<Collider>(Collider::box({1, 1}));
             logged(s, "b", {0.3f, 0}, lb, &a).add<Collider>(Collider::circle(0.4f));
         },
         ""},
        {"parentWithABodyAndItsChildTrigger",
         [](Scene& s, Logs la, Logs lb) {
             GameObject& a = logged(s, "a", {0, 0}, la);
             floating(a);
             a.add<Collider>(Collider::box({1, 1}));
             logged(s, "b", {0.3f, 0}, lb, &a).add<Collider>(Collider::circle(0.4f, true));
         },
         ""},
        {"areaAndItsGrandchild",
         [](Scene& s, Logs la, Logs lb) {
             GameObject& a = logged(s, "a", {0, 0}, la);
             a.add<Collider>(Collider::box({1, 1}, true));
             // "arm" has no collider of its own, so the relation between "a" and "b" has to be
             // found by climbing more than one level.
             GameObject& arm = s.create("arm", &a);
             logged(s, "b", {0.3f, 0}, lb, &arm).add<Collider>(Collider::box({1, 1}, true));
         },
         ""},
        {"switchedOffArea",
         [](Scene& s, Logs la, Logs lb) {
             logged(s, "a", {0, 0}, la).add<Collider>(Collider::box({1, 1}, true));
             logged(s, "b", {0.5f, 0}, lb).add<Collider>(Collider::box({1, 1}, true)).enabled = false;
         },
         ""},
    };
}

class PairMeets : public ::testing::TestWithParam<Pair> {};

// Compares just the first entry of each list, because the extra frames add stays after it. A pair
// expected not to meet must leave both lists empty.
TEST_P(PairMeets, ReportedToBothOrToNeither) {
    testing::TestGame t;
    std::vector<std::string> a, b;
    t.load("s", [&](Scene& s) { GetParam().author(s, &a, &b); });
    t.frames(3);
    const std::string expected = GetParam().expected;
    if (expected.empty()) {
        // The message after `<<` is evaluated only when the check fails, so `front()` is not
        // called on an empty list.
        EXPECT_TRUE(a.empty()) << a.front();
        EXPECT_TRUE(b.empty()) << b.front();
        return;
    }
    // These must be ASSERTs: going on with an empty list would make `front()` below undefined.
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(a.front(), expected + " b");
    EXPECT_EQ(b.front(), expected + " a");
}

INSTANTIATE_TEST_SUITE_P(Pairs, PairMeets, ::testing::ValuesIn(pairs()),
                         [](const auto& i) { return std::string(i.param.name); });

// Two areas without bodies, one moved onto the other and away by its transform: enter, stay while
// they overlap, exit; solid ones as collisions, a trigger among them as trigger contacts.
class AreasMeet : public ::testing::TestWithParam<bool> {};

TEST_P(AreasMeet, EnterStayAndExitLikeAnyOtherPair) {
    const bool trigger = GetParam();
    const std::string kind = trigger ? "trigger" : "collision";
    testing::TestGame t;
    std::vector<std::string> cloud, remover;
    GameObject* moving = nullptr;
    t.load("s", [&](Scene& s) {
        moving = &logged(s, "cloud", {-5, 0}, &cloud);
        // The moving circle is solid in both variants; the parameter makes only the other area a
        // trigger. So the trigger case also shows that one trigger decides the kind for both.
        moving->add<Collider>(Collider::circle(0.5f));
        logged(s, "remover", {0, 0}, &remover).add<Collider>(Collider::box({1, 3}, trigger));
    });
    t.frames(5);
    EXPECT_TRUE(cloud.empty());
    // The box reaches 0.5 sideways and 1.5 up, so a centre at (0.4, 1) is inside it.
    moving->transform.position = {0.4f, 1, 0};
    t.frames(3);
    moving->transform.position = {5, 0, 0};
    t.frames(3);
    // Three frames on the box give one enter and two stays, the next three one exit and then
    // silence. A stay in the step of the enter or of the exit would break this count.
    const std::vector<std::string> expected{kind + "Enter remover", kind + "Stay remover", kind + "Stay remover",
                                            kind + "Exit remover"};
    EXPECT_EQ(cloud, expected);
    ASSERT_EQ(remover.size(), 4u);
    EXPECT_EQ(remover.front(), kind + "Enter cloud");
    EXPECT_EQ(remover.back(), kind + "Exit cloud");
}

INSTANTIATE_TEST_SUITE_P(SolidOrTrigger, AreasMeet, ::testing::Bool());

// A hand carried by a falling pet's body reaches an area below; the pet's own body is never pushed
// by the hand it carries.
TEST(Physics, ChildCarriedByABodyMeetsAnAreaAndNeverPushesItsParent) {
    testing::TestGame t;
    std::vector<std::string> hand, remover;
    GameObject* pet = nullptr;
    t.load("s", [&](Scene& s) {
        pet = &s.create("pet");
        pet->transform.position = {0, 2, 0};
        auto& rb = pet->add<Rigidbody>(BodyType::Dynamic);
        // Without this the pet could turn, and the hand, half a unit below its centre, would swing
        // away from its place above the remover.
        rb.fixedRotation = true;
        pet->add<Collider>(Collider::box({1, 1}));
        // Solid, half inside the pet and reaching below it.
        logged(s, "hand", {0.4f, -0.5f}, &hand, pet).add<Collider>(Collider::circle(0.3f));
        // The hand's lowest point starts at 2 - 0.5 - 0.3 = 1.2 and the remover's top is at -0.9.
        // The hand gets there after 2.1 units, before the pet's box, whose underside starts at
        // 1.5.
        logged(s, "remover", {0.4f, -1.0f}, &remover).add<Collider>(Collider::box({2, 0.2f}, true));
    });
    t.frames(5);
    EXPECT_LT(pet->worldPosition().y, 2.0f) << "held up by its own hand";
    t.engine().runUntil([&] { return !hand.empty(); }, 120);
    ASSERT_FALSE(hand.empty());
    ASSERT_FALSE(remover.empty());
    EXPECT_EQ(hand.front(), "triggerEnter remover");
    EXPECT_EQ(remover.front(), "triggerEnter hand");
    for (const std::string& e : hand) EXPECT_EQ(e.find("pet"), std::string::npos) << e;
    // The hand sits 0.4 off centre, so a push between it and the pet would also show as a sideways
    // shift.
    EXPECT_NEAR(pet->worldPosition().x, 0.0f, 1e-4);
}

// A crowd: a chain of trigger areas where each overlaps only its neighbours, and on its first one
// an area whose Rigidbody is switched off. Every pair that overlaps meets, once; nothing else does
// (the switched-off body touches nothing); the chain moved as a whole by its transforms keeps the same pairs, and an area moved
// far across it meets the ones where it lands.
TEST(Physics, CrowdOfAreasMeetsExactlyTheOverlappingPairs) {
    constexpr int kChain = 40;
    testing::TestGame t;
    // Sized once and not grown later, because the loggers keep pointers to its elements. The two
    // extra slots belong to "off" and "jumper".
    std::vector<std::vector<std::string>> logs(kChain + 2);
    std::vector<GameObject*> chain;
    GameObject* jumper = nullptr;
    t.load("s", [&](Scene& s) {
        for (int i = 0; i < kChain; ++i) {
            // Centres are 0.4 apart and radii add up to 0.5, so neighbours overlap by 0.1, while
            // areas two places apart are 0.8 away and stay clear.
            GameObject& o = logged(s, "c" + std::to_string(i), {-8.0f + 0.4f * i, 0}, &logs[i]);
            o.add<Collider>(Collider::circle(0.25f, true));
            chain.push_back(&o);
        }
        // On the chain's first area; switched off, its body has left the world.
        GameObject& off = logged(s, "off", {-8.0f, 0}, &logs[kChain]);
        off.add<Rigidbody>(BodyType::Dynamic).enabled = false;
        off.add<Collider>(Collider::circle(0.1f, true));
        jumper = &logged(s, "jumper", {0, 20}, &logs[kChain + 1]);
        jumper->add<Collider>(Collider::box({0.2f, 0.2f}, true));
    });
    t.frames(2);
    // The other objects' names from an object's enter records; 13 is the length of "triggerEnter "
    // with its space. Sorted because the order in which pairs are reported is not part of the
    // test. Repeats are kept, so a pair entering twice fails.
    auto entered = [&](int i) {
        std::vector<std::string> out;
        for (const auto& e : logs[i])
            if (e.rfind("triggerEnter", 0) == 0) out.push_back(e.substr(13));
        std::sort(out.begin(), out.end());
        return out;
    };
    for (int i = 0; i < kChain; ++i) {
        std::vector<std::string> expected;
        if (i > 0) expected.push_back("c" + std::to_string(i - 1));
        if (i + 1 < kChain) expected.push_back("c" + std::to_string(i + 1));
        // Sorted as text like the result of `entered`: for area 10 the order is "c11", "c9".
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(entered(i), expected) << "c" << i;
    }
    EXPECT_TRUE(logs[kChain].empty()) << logs[kChain].front();
    // Empties the lists in place, so the loggers' pointers stay valid and the checks below see
    // just what happens from here on.
    for (auto& l : logs) l.clear();
    for (int step = 1; step <= 5; ++step) {
        // Each step lifts the chain by 1, twice an area's diameter, so every area leaves its old
        // place entirely. Neighbours keep their distance, so the world must report stays, not an
        // exit and a new enter.
        for (int i = 0; i < kChain; ++i) chain[i]->transform.position = {-8.0f + 0.4f * i + 0.3f * step, 1.0f * step, 0};
        t.frames(1);
    }
    for (int i = 0; i < kChain; ++i) {
        for (const auto& e : logs[i]) {
            // At the ends this also builds "c-1" and "c40", which no object is called, so they
            // cannot match by accident.
            const bool withNeighbour = e == "triggerStay c" + std::to_string(i - 1) ||
                                       e == "triggerStay c" + std::to_string(i + 1);
            EXPECT_TRUE(withNeighbour) << "c" << i << ": " << e;
        }
    }
    // The jumper's box covers 0.1 to 0.3 to the right of c20's centre. c20 reaches 0.25 and c21,
    // centred at 0.4, starts at 0.15, so both overlap it; c19 ends at -0.15 and c22 starts at
    // 0.55.
    jumper->transform.position = chain[20]->worldPosition() + Vec3{0.2f, 0, 0};
    t.frames(1);
    EXPECT_EQ(entered(kChain + 1), (std::vector<std::string>{"c20", "c21"}));
}

TEST(Physics, TimeScaleZeroStopsIt) {
    testing::TestGame t;
    Events events;
    Rigidbody* rb = nullptr;
    t.load("s", [&](Scene& s) {
        rb = body(s, "ball", "", {0, 1}, Collider::circle(0.25f), BodyType::Dynamic, &events).get<Rigidbody>();
        area(s, "floor", "", {0, 0}, Collider::box({2, 0.2f}));
    });
    // With the load's step that makes 11 steps and a fall of about 0.18 of the 0.65 units to the
    // floor, so the ball is stopped in mid-air with a speed to keep.
    t.frames(10);
    const float y = rb->gameObject().worldPosition().y;
    const Vec2 v = rb->velocity();
    t.engine().time().timeScale = 0;
    t.frames(120);
    // Exact comparisons: at time scale 0 nothing may drift in 120 frames, and the velocity must
    // survive the pause so that the fall goes on from there.
    EXPECT_EQ(rb->gameObject().worldPosition().y, y);
    EXPECT_EQ(rb->velocity(), v);
    EXPECT_TRUE(events.empty());
    t.engine().time().timeScale = 1;
    t.frames(60);
    EXPECT_LT(rb->gameObject().worldPosition().y, y);
    EXPECT_EQ(events.size(), 1u) << "lands once time runs again";
}

}  // namespace
}  // namespace pimbo
