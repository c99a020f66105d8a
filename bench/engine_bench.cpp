// Frame costs of the runtime, headless: a frame of the demo scene (update only, and update plus the
// software render), physics with a few dozen bodies (40 circles falling into a walled floor past
// trigger zones), as a whole frame and as the bare fixed step, and the fixed step over areas
// without bodies moved by their transforms (clouds drifting past removers).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../tests/support/test_game.h"
#include "engine/physics.h"
#include "scenes/scenes.h"

namespace {

using namespace pimbo;
using namespace pimbo::engine;

void demoFrame(benchmark::State& state, bool render) {
    pimbo::testing::TestGame t(pimbo::testing::TestGameOptions{.render = render});
    scenes::registerScenes(t.engine());
    t.engine().loadScene("demo");
    t.frames(120);  // past the first frame's rasterising, the burger landed
    for (auto _ : state) t.engine().runFrame();
    state.counters["objects"] = static_cast<double>(t.engine().activeScene()->objects().size());
}

void BM_DemoFrameUpdateOnly(benchmark::State& state) { demoFrame(state, false); }
BENCHMARK(BM_DemoFrameUpdateOnly)->Unit(benchmark::kMicrosecond);

void BM_DemoFrameUpdateAndSoftwareRender(benchmark::State& state) { demoFrame(state, true); }
BENCHMARK(BM_DemoFrameUpdateAndSoftwareRender)->Unit(benchmark::kMicrosecond);

// Counts trigger entries, so the contact path is part of what is measured.
class zone : public Component {
public:
    int entered = 0;
    void onTriggerEnter(const Contact&) override { ++entered; }
};

constexpr int kBalls = 40;
constexpr int kStepsPerDrop = 240;  // four seconds: falling, landing, settling

struct Pile {
    pimbo::testing::TestGame t;
    std::vector<Rigidbody*> balls;
    std::vector<zone*> zones;

    Pile() {
        t.load("pile", [this](Scene& s) {
            auto solid = [&](const char* name, Vec2 at, Vec2 size) {
                GameObject& o = s.create(name);
                o.transform.position = {at.x, at.y, 0};
                o.add<Collider>(Collider::box(size));
            };
            solid("floor", {0, -4.5f}, {5.6f, 0.4f});
            solid("leftWall", {-2.7f, 0}, {0.2f, 9});
            solid("rightWall", {2.7f, 0}, {0.2f, 9});
            for (int i = 0; i < 4; ++i) {
                GameObject& o = s.create("zone" + std::to_string(i));
                o.transform.position = {-1.8f + 1.2f * i, -1.0f, 0};
                o.add<Collider>(Collider::box({1.0f, 0.6f}, true));
                zones.push_back(&o.add<zone>());
            }
            for (int i = 0; i < kBalls; ++i) {
                GameObject& o = s.create("ball" + std::to_string(i));
                o.tag = "food";
                o.add<Collider>(Collider::circle(0.22f)).bounciness = 0.2f;
                balls.push_back(&o.add<Rigidbody>(BodyType::Dynamic));
            }
            drop();
        });
    }
    // Back to the top in rows of eight, at rest and awake.
    void drop() {
        for (int i = 0; i < kBalls; ++i) {
            GameObject& o = balls[i]->gameObject();
            o.transform.position = {-2.1f + 0.6f * (i % 8) + 0.05f * (i / 8), 1.0f + 0.6f * (i / 8), 0};
            balls[i]->setVelocity({0, 0});
        }
    }
    std::vector<Scene*> scenes() { return {&t.engine().persistentScene(), t.engine().activeScene()}; }
};

void BM_PhysicsFrame40Bodies(benchmark::State& state) {
    Pile pile;
    int steps = 0;
    for (auto _ : state) {
        if (++steps % kStepsPerDrop == 0) {
            state.PauseTiming();
            pile.drop();
            state.ResumeTiming();
        }
        pile.t.engine().runFrame();
    }
    int entered = 0;
    for (zone* z : pile.zones) entered += z->entered;
    state.counters["triggerEntries"] = benchmark::Counter(entered, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsFrame40Bodies)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStep40Bodies(benchmark::State& state) {
    Pile pile;
    auto scenes = pile.scenes();
    PhysicsWorld& world = pile.t.engine().physics();
    int steps = 0;
    for (auto _ : state) {
        if (++steps % kStepsPerDrop == 0) {
            state.PauseTiming();
            pile.drop();
            state.ResumeTiming();
        }
        world.step(scenes, FrameTime::kFixedStep);
    }
}
BENCHMARK(BM_PhysicsStep40Bodies)->Unit(benchmark::kMicrosecond);

// 60 clouds (trigger areas, no bodies) in six rows drifting sideways over four removers, and the
// ground: every pair of areas is tested after each step.
void BM_PhysicsStep60DriftingAreas(benchmark::State& state) {
    constexpr int kClouds = 60;
    pimbo::testing::TestGame t;
    std::vector<GameObject*> clouds;
    std::vector<zone*> removers;
    t.load("sky", [&](Scene& s) {
        for (int i = 0; i < kClouds; ++i) {
            GameObject& o = s.create("cloud" + std::to_string(i));
            o.transform.position = {-3.0f + 0.6f * (i % 10), -3.0f + 1.2f * (i / 10), 0};
            o.add<Collider>(Collider::box({0.5f, 0.3f}, true));
            clouds.push_back(&o);
        }
        for (int i = 0; i < 4; ++i) {
            GameObject& o = s.create("remover" + std::to_string(i));
            o.transform.position = {-2.0f + 1.4f * i, 0, 0};
            o.add<Collider>(Collider::box({0.2f, 8}, true));
            removers.push_back(&o.add<zone>());
        }
        s.create("ground").add<Collider>(Collider::box({8, 0.5f})).offset = {0, -4.5f};
    });
    auto scenes = std::vector<Scene*>{&t.engine().persistentScene(), t.engine().activeScene()};
    PhysicsWorld& world = t.engine().physics();
    float drift = 0;
    for (auto _ : state) {
        drift += 0.02f;
        if (drift > 0.6f) drift -= 0.6f;
        for (int i = 0; i < kClouds; ++i) clouds[i]->transform.position.x = -3.0f + 0.6f * (i % 10) + drift;
        world.step(scenes, FrameTime::kFixedStep);
    }
    int entered = 0;
    for (zone* z : removers) entered += z->entered;
    state.counters["removerEntries"] = benchmark::Counter(entered, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsStep60DriftingAreas)->Unit(benchmark::kMicrosecond);

}  // namespace
