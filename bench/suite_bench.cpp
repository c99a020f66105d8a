// The in-process part of the benchmark suite (bench/suite.py prints the table): for every scene,
// the cost of a frame's update and, apart from it, of its software render; game 1 while playing
// with 100, 400 and 800 items alive and overlapping; the latency of a save.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "../tests/support/test_game.h"
#include "data/datas.h"
#include "engine/physics.h"
#include "engine/renderer.h"
#include "games/game1/game1.h"
#include "scenes/scenes.h"

namespace {

using namespace pimbo;
using Clock = std::chrono::steady_clock;

// A scene past its first frames; a mini-game after the touch that starts it.
void settle(pimbo::testing::TestGame& t, const std::string& name) {
    scenes::registerScenes(t.engine());
    t.engine().loadScene(name);
    t.frames(2);
    if (name.rfind("game", 0) == 0 && name != "gamesscene") {
        t.engine().input().pointerDown({270, 700});
        t.frames(1);
        t.engine().input().pointerUp({270, 700});
    }
    t.frames(120);
}

void sceneUpdate(benchmark::State& state, const char* name) {
    pimbo::testing::TestGame t;
    settle(t, name);
    for (auto _ : state) t.engine().runFrame();
}

// Only the drawing: the frame's update runs untimed, then the software renderer draws it.
void sceneRender(benchmark::State& state, const char* name) {
    pimbo::testing::TestGame t(pimbo::testing::TestGameOptions{.render = true});
    settle(t, name);
    t.engine().renderEachFrame = false;
    for (auto _ : state) {
        t.engine().runFrame();
        auto from = Clock::now();
        t.engine().render();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - from).count());
    }
    state.counters["textures"] = static_cast<double>(t.engine().renderer()->cachedTextures());
    state.counters["draws"] = static_cast<double>(t.engine().renderer()->drawsInFrame());
    state.counters["from_still"] = static_cast<double>(t.engine().renderer()->drawsFromStill());
}

#define SCENE_BENCH(label, scene)                                                                      \
    BENCHMARK_CAPTURE(sceneUpdate, label, scene)->Unit(benchmark::kMicrosecond);                        \
    BENCHMARK_CAPTURE(sceneRender, label, scene)->Unit(benchmark::kMicrosecond)->UseManualTime()

SCENE_BENCH(home, "homescene");
SCENE_BENCH(hub, "gamesscene");
SCENE_BENCH(shop, "shopscene");
SCENE_BENCH(game1, "game1");
SCENE_BENCH(game2, "game2");
SCENE_BENCH(game3, "game3");
SCENE_BENCH(game4, "game4");
SCENE_BENCH(game5, "game5");
SCENE_BENCH(game6, "game6");
SCENE_BENCH(demo, "demo");

games::game1* game1Of(engine::Scene& scene) {
    for (auto& o : scene.objects())
        if (auto* g = o->get<games::game1>()) return g;
    return nullptr;
}

// Game 1 while playing with N falling items in a lattice of seven columns rising from above the
// pet, each overlapping the four next to it (the lattice falls as one, so it keeps its contacts);
// they are put back (untimed) every half second so they stay alive.
void BM_Game1Items(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    pimbo::testing::TestGame t;
    settle(t, "game1");
    engine::Scene& scene = *t.engine().activeScene();
    games::game1* game = game1Of(scene);
    if (!game || game->foodtemplates.empty()) {
        state.SkipWithError("no game 1 found");
        return;
    }
    std::vector<engine::ObjectId> items;
    auto place = [&](int i) -> engine::Vec3 {
        return {-2.25f + 0.75f * static_cast<float>(i % 7), 2.0f + 0.75f * static_cast<float>(i / 7), 0};
    };
    for (int i = 0; i < n; ++i)
        items.push_back(scene.instantiate(game->foodtemplates[i % game->foodtemplates.size()], place(i)).id());
    int frames = 0;
    for (auto _ : state) {
        if (++frames % 30 == 0) {
            state.PauseTiming();
            for (int i = 0; i < n; ++i)
                if (engine::GameObject* o = scene.findById(items[i])) {
                    o->setWorldPosition(place(i));
                    if (auto* rb = o->get<engine::Rigidbody>()) rb->setVelocity({0, 0});
                }
            state.ResumeTiming();
        }
        t.engine().runFrame();
    }
    int alive = 0;
    for (engine::ObjectId id : items) alive += scene.findById(id) != nullptr;
    state.counters["alive"] = alive;
}
BENCHMARK(BM_Game1Items)->Arg(100)->Arg(400)->Arg(800)->Unit(benchmark::kMicrosecond);

// One save of the player's record, through the save folder (temporary file, flush, rename, flush
// of the folder); the median and the 99th percentile.
void BM_SaveLatency(benchmark::State& state) {
    pimbo::testing::TestGame t;
    settle(t, "homescene");
    data::datas* keeper = data::datas::of(*t.engine().activeScene());
    if (!keeper) {
        state.SkipWithError("no data keeper");
        return;
    }
    std::vector<double> us;
    for (auto _ : state) {
        auto from = Clock::now();
        keeper->saveInfosToJson();
        double s = std::chrono::duration<double>(Clock::now() - from).count();
        state.SetIterationTime(s);
        us.push_back(s * 1e6);
    }
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        state.counters["p50_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    }
}
BENCHMARK(BM_SaveLatency)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(400);

}  // namespace
