// Frame costs of the game's own scenes, headless: update only (components, sequences, tweens,
// physics), and with the software render, once the first frames have rasterised what they draw.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "../tests/support/test_game.h"
#include "engine/renderer.h"
#include "scenes/scenes.h"

namespace {

using namespace pimbo;

void sceneFrame(benchmark::State& state, const std::string& name, bool render, bool touch) {
    pimbo::testing::TestGame t(pimbo::testing::TestGameOptions{.render = render});
    scenes::registerScenes(t.engine());
    t.engine().loadScene(name);
    t.frames(2);
    if (touch) {  // a mini-game runs only after the first touch
        t.engine().input().pointerDown({270, 700});
        t.frames(1);
        t.engine().input().pointerUp({270, 700});
    }
    t.frames(120);
    size_t before = t.engine().renderer() ? t.engine().renderer()->cachedTextures() : 0;
    for (auto _ : state) t.engine().runFrame();
    if (t.engine().renderer())
        state.counters["newTextures"] = static_cast<double>(t.engine().renderer()->cachedTextures() - before);
    state.counters["objects"] = static_cast<double>(t.engine().activeScene()->objects().size());
}

void BM_HomeFrameUpdateOnly(benchmark::State& s) { sceneFrame(s, "homescene", false, false); }
void BM_HomeFrameWithRender(benchmark::State& s) { sceneFrame(s, "homescene", true, false); }
void BM_Game1FrameUpdateOnly(benchmark::State& s) { sceneFrame(s, "game1", false, true); }
void BM_Game1FrameWithRender(benchmark::State& s) { sceneFrame(s, "game1", true, true); }
void BM_HubFrameUpdateOnly(benchmark::State& s) { sceneFrame(s, "gamesscene", false, false); }
BENCHMARK(BM_HomeFrameUpdateOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HomeFrameWithRender)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Game1FrameUpdateOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Game1FrameWithRender)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HubFrameUpdateOnly)->Unit(benchmark::kMicrosecond);

// A round of each mini-game as a restless player plays it: the first touch, then a finger that
// sweeps from side to side and taps twice a second, for a minute of game time. Each frame's work
// (update and software render) is timed; the counters give its distribution and the frames over
// the 16.7 ms a 60 Hz screen allows, so a rare slow frame (an explosion, a new picture) shows.
void gameRound(benchmark::State& state, const std::string& name) {
    for (auto _ : state) {
        pimbo::testing::TestGame t(pimbo::testing::TestGameOptions{.render = true});
        scenes::registerScenes(t.engine());
        t.engine().loadScene(name);
        t.frames(2);
        std::vector<double> ms;
        ms.reserve(3600);
        engine::Input& input = t.engine().input();
        for (int frame = 0; frame < 3600; ++frame) {
            const float x = 270.0f + 200.0f * std::sin(static_cast<float>(frame) * 0.035f);
            const engine::Vec2 at{x, 700.0f};
            if (frame % 30 == 0) input.pointerDown(at);
            else if (frame % 30 == 6) input.pointerUp(at);
            else input.pointerMove(at);
            const auto start = std::chrono::steady_clock::now();
            t.engine().runFrame();
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(ms.begin(), ms.end());
        state.counters["p50_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
        state.counters["max_ms"] = ms.back();
        state.counters["over16ms"] = static_cast<double>(ms.end() - std::upper_bound(ms.begin(), ms.end(), 1000.0 / 60.0));
    }
}
void BM_Game1Round(benchmark::State& s) { gameRound(s, "game1"); }
void BM_Game2Round(benchmark::State& s) { gameRound(s, "game2"); }
void BM_Game3Round(benchmark::State& s) { gameRound(s, "game3"); }
void BM_Game4Round(benchmark::State& s) { gameRound(s, "game4"); }
void BM_Game5Round(benchmark::State& s) { gameRound(s, "game5"); }
void BM_Game6Round(benchmark::State& s) { gameRound(s, "game6"); }
BENCHMARK(BM_Game1Round)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Game2Round)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Game3Round)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Game4Round)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Game5Round)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Game6Round)->Unit(benchmark::kMillisecond)->Iterations(1);

// Building and starting the home scene: authoring, the keeper's and the look's file reads.
void BM_HomeSceneLoad(benchmark::State& state) {
    pimbo::testing::TestGame t;
    scenes::registerScenes(t.engine());
    t.engine().loadScene("homescene");
    t.frames(2);
    for (auto _ : state) {
        t.engine().loadScene("homescene");
        t.frames(2);
    }
}
BENCHMARK(BM_HomeSceneLoad)->Unit(benchmark::kMillisecond);

}  // namespace
